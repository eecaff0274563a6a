/*
 * Checks a session's gates, sends a transaction and reduces the result to a status or a result
 * code with a text. CancelMoveOrder copies what the cache knows of the order, refuses bad
 * arguments before anything is sent, builds a CTransaction and hands it to Transact. Transact runs
 * TransactRequest inside GatedRun and maps its outcome to a TransactAnswer, from which
 * CancelMoveOrder picks the code and the error text. MakeCondOrderOwn goes through GatedRun too,
 * but with its own rule and its own exchange on the session's stream.
 */
#include "tradeclient/transactions/TransactionOps.h"

#include <cmath>
#include <exception>

#include "cache/events/ClientOrderRecords.h"
#include "cache/queries/ClientRights.h"
#include "common/ErrorTexts.h"
#include "common/ProcessSwitches.h"
#include "model/TradeCodes.h"
#include "platform/Cp1251Literal.h"
#include "tradeclient/session/GatedRun.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

using namespace platform::literals;

namespace {

struct ResultText {
    int32_t code;
    std::string_view text;
};

// ClientResultText depends on this order: the first row is the fallback for unknown codes, the
// negative codes come next, and the row for 0 is last because the search stops at the first code
// that is not negative. The texts are handed out as bare pointers, so each must end in a zero
// byte.
const ResultText kResultTexts[] = {
    {-2000, u8"Ошибка."_w1251},
    {-2001, u8"Недостаточно памяти."_w1251},
    {-2002, u8"Лог-файл не создан."_w1251},
    {-2003, u8"Неверное значение параметра 'Badge'"_w1251},
    {-2004, u8"Неверное значение параметра 'ClientList'"_w1251},
    {-2005, u8"Неверное значение параметра "_w1251},
    {-2006, u8"Ошибка криптопровайдера."_w1251},
    {-2007, u8"Нет соединения с сервером Quarvel."_w1251},
    {-2008, u8"Список клиентов некорректен."_w1251},
    {-2009, u8"Соединение с сервером Quarvel потеряно."_w1251},
    {-2010, u8"Соединение с сервером Quarvel восстановлено."_w1251},
    {-2011, u8"Идет загрузка данных от сервера Quarvel."_w1251},
    {-2012, u8"Превышена частота запросов."_w1251},
    {-2013, u8"Несовместимая версия протокола."_w1251},
    {-2014, u8"Нет данных."_w1251},
    {-2015, u8"Запрос устарел, не используется."_w1251},
    {0, u8"Операция выполнена успешно."_w1251},
};

// CancelMoveOrder and Transact both test the gates named here, so a change to this rule moves both
// checks together.
constexpr RequestRule kTransactRule{kGateSession | kGateReferenceData, OnRequestError::EndSession, 1};
constexpr RequestRule kCondOwnRule{kGateSession | kGateSnapshot, OnRequestError::EndSession, 1};

// The last index of kPowersOfTen, which has entries 0 to 9; raise it only along with the table.
constexpr uint8_t kMaxScaledDecimals = 9;
constexpr int64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

int32_t LanguageMode() { return static_cast<int32_t>(LanguageSwitch.load()); }

// What the cache says about the order a cancel or a move acts on.
struct Target {
    // These are copies, so they stay usable after the cache read has ended.
    std::optional<CTradeOrder> order;
    bool stopHeld = false;
    std::optional<CSecurityData> security;
    // Filled for a move whose security is cached; otherwise it stays 0, which grants nothing.
    uint32_t rights = 0;
};

// The move's new price in the board's units, or the error text's code and argument.
struct ScaledPrice {
    // Meaningful only while error is 0.
    int32_t value = 0;
    uint32_t error = 0;
    const char* argument = "dPrice";
};

// Rounds the price at six decimals or more, then drops the digits the board does not use, provided
// they are zero. With 2 decimals, 12.34 becomes 12340000, divides evenly by 10000 and gives 1234;
// 12.345 becomes 12345000, leaves 5000 over and is refused with 24.
ScaledPrice ScalePrice(const CSecurityData& security, uint16_t board, double price) {
    ScaledPrice out;
    const CPit* pit = security.FindPit(board);
    // An unknown board is still scaled, with the security's default decimals, so errors 8 and 24
    // can be reported first; a price that passes them ends in 25 below.
    const uint8_t decimals = pit ? pit->decimals : security.m_defaultDecimals;
    // A board with more decimals than the table holds takes no price from here.
    if (decimals > kMaxScaledDecimals) {
        out.error = 8;
        return out;
    }
    const double scaled = price * double(kPowersOfTen[std::max<uint8_t>(decimals, 6)]);
    // Written as a negation so that NaN is refused too. The bound lies just under the int64_t
    // maximum, which keeps the cast below defined.
    if (!(std::fabs(scaled) < 9.2e18)) {
        out.error = 8;
        return out;
    }
    // The cast cuts toward zero, so half is added away from zero first. This also absorbs binary
    // error: a product just under 12340000 still gives 12340000.
    int64_t v = static_cast<int64_t>(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
    if (decimals < 6) {
        const int64_t unit = kPowersOfTen[6 - decimals];
        if (v % unit != 0) {
            out.error = 24;
            return out;
        }
        v /= unit;
    }
    // Must come before the casts to int32_t below, which would otherwise change the value.
    // INT32_MIN itself is refused as well.
    if (v <= INT32_MIN || v > INT32_MAX) {
        out.error = 8;
        return out;
    }
    if (!pit || !pit->IsPriceOnStep(static_cast<int32_t>(v))) {
        // 26 marks a board whose minimum step is 0; 25 covers both an unknown board and a price
        // off the step.
        out.error = (pit && pit->minStep == 0) ? 26 : 25;
        return out;
    }
    out.value = static_cast<int32_t>(v);
    return out;
}

int32_t Refuse(std::string& errorText, uint32_t code, const char* argument) {
    errorText = ErrorCodeText(code, {argument});
    return kTsResultBadArgument;
}

}  // namespace

const char* ClientResultText(int32_t code) {
    for (const ResultText& row : kResultTexts) {
        if (row.code == code) return row.text.data();
        if (row.code >= 0) break;
    }
    return kResultTexts[0].text.data();
}

TransactAnswer Transact(CTSClient& session, const CTransaction& transaction) {
    TransactAnswer failed;
    failed.status = TransactAnswer::Status::Failed;
    // Tested ahead of GatedRun so that closed gates come back as NotSent; the fallback answer
    // given to GatedRun says Failed.
    if (!GatesOpen(session, kTransactRule.gates)) {
        failed.status = TransactAnswer::Status::NotSent;
        return failed;
    }
    return GatedRun(session, kTransactRule, failed, [&] {
        TransactOutcome outcome = TransactRequest(session, transaction);
        TransactAnswer answer;
        switch (outcome.status) {
            case TransactOutcome::Status::Answered: answer.status = TransactAnswer::Status::Answered; break;
            case TransactOutcome::Status::Aborted: answer.status = TransactAnswer::Status::NotSent; break;
            case TransactOutcome::Status::Refused: answer.status = TransactAnswer::Status::Refused; break;
            case TransactOutcome::Status::SigningFailed: answer.status = TransactAnswer::Status::CryptoError; break;
        }
        answer.result = std::move(outcome.result);
        answer.text = std::move(outcome.text);
        return answer;
    });
}

int32_t CancelMoveOrder(CTSClient& session, uint8_t kind, uint32_t transactionId, std::string& errorText, int32_t tag,
                        double price, int32_t quantity, uint8_t moveFlag, uint32_t* newTransactionId) {
    // Comes before the cache lookup, so that a missing connection is reported as such and not as
    // an unknown TransactionID.
    if (!GatesOpen(session, kTransactRule.gates)) {
        errorText = ClientResultText(kTsResultNoConnection);
        return kTsResultNoConnection;
    }
    CTransaction t;
    t.kind = kind;
    // One read collects the order, its security and the rights together; the checks and the
    // request then work on the copies.
    const Target target = session.GetCache().Read([&](const CacheStores& s) {
        Target found;
        if (kind == TRN_CANCELSTOP) {
            found.stopHeld = s.stops.Has(transactionId);
            return found;
        }
        found.order = s.orders.GetOrder(transactionId);
        if (found.order && kind == TRN_MOVE_ORDER) {
            if (const CSecurity* security = s.securities.Get(found.order->body.secId)) {
                found.security = static_cast<const CSecurityData&>(*security);
                found.rights = GetSecurityRights(s, found.order->body.client, found.order->body.secId);
            }
        }
        return found;
    });
    if (kind == TRN_CANCELSTOP) {
        if (!target.stopHeld) return Refuse(errorText, 8, "TransactionID");
        t.targetTransactionId = transactionId;
        if (tag != -1) t.stop.stopTag = tag;
    } else {
        if (!target.order) return Refuse(errorText, 8, "TransactionID");
        const CTradeOrder& order = *target.order;
        if (kind == TRN_CANCELORDER || kind == TRN_CANCELRPSORDER) {
            const uint8_t entered = order.kind;
            const bool negotiated = entered == TRN_NEWRPSORDER || entered == TRN_NEWRPSREPO ||
                                    entered == TRN_NEWEXTREPO || entered == TRN_NEWEXTCREPO;
            // Negotiated deals and repo orders are cancelled only as such.
            if (negotiated && kind != TRN_CANCELRPSORDER) return Refuse(errorText, 8, "TransactionID");
            // A cancel names the order by its transaction id, while a move below names it by the
            // exchange's order number.
            t.targetTransactionId = transactionId;
            if (tag != -1) t.order.orderTag = tag;
        } else if (kind == TRN_MOVE_ORDER) {
            // Only securities with m_byMarket 4 or 5 can be moved; one that is not in the cache
            // gets the same refusal.
            if (!target.security || (target.security->m_byMarket != 4 && target.security->m_byMarket != 5))
                return Refuse(errorText, 32, "TransactionID");
            if (!(target.rights & kRightTradeable)) return Refuse(errorText, 22, nullptr);
            t.order.secId = target.security->m_wSymbol;
            t.order.orderNo = static_cast<uint64_t>(order.orderNo);
            // The board comes from the cached order, not from the caller, so its decimals and
            // price step decide what is accepted.
            const ScaledPrice scaled = ScalePrice(*target.security, order.body.boardId, price);
            if (scaled.error != 0) return Refuse(errorText, scaled.error, scaled.argument);
            t.order.price = scaled.value;
            t.order.moveFlag = moveFlag;
            t.order.quantity = quantity;
        }
    }

    const TransactAnswer answer = Transact(session, t);
    switch (answer.status) {
        case TransactAnswer::Status::Refused: errorText = answer.text; return kTsResultBadArgument;
        case TransactAnswer::Status::CryptoError:
            // The text is the one for -2006, but the returned code is the general -2000.
            errorText = ClientResultText(kTsResultCryptoError);
            return kTsResultError;
        case TransactAnswer::Status::NotSent:
        case TransactAnswer::Status::Failed: errorText = ClientResultText(kTsResultError); return kTsResultError;
        case TransactAnswer::Status::Answered: break;
    }
    const CTransactionResult& r = answer.result;
    // The exchange worked but the server turned the transaction down: the reason is reduced to the
    // session language's part and cut to kCancelMoveTextMax.
    if (r.resumeCode != RSM_OK) {
        errorText = ExtractLangPart(RejectReasonText(r.resumeCode, r.message.c_str()), LanguageMode());
        if (errorText.size() > kCancelMoveTextMax) errorText.resize(kCancelMoveTextMax);
        return kTsResultError;
    }
    // Id 0 is an id like any other: the server took the transaction.
    if (newTransactionId) *newTransactionId = r.TransactionId();
    return kTsResultOk;
}

// True means that the exchange ended without an exception, which includes a reply without a body.
// A caller that must tell the two apart has to clear the answer first.
bool MakeCondOrderOwn(CTSClient& session, CondOrderOwn& record) {
    return GatedRun(session, kCondOwnRule, false, [&] {
        MakeCondOwnRequest(session, record);
        return true;
    });
}

void MakeCondOwnRequest(CTSClient& session, CondOrderOwn& record) {
    // Held for the whole exchange, since the request is written to and the reply read from the one
    // stream of the session.
    CWriteGuard guard(session.GetLock());
    CSocketStream& stream = session.Stream();
    stream.Reset(true);
    if (!stream.WritePacked32(static_cast<int32_t>(record.transactionId)))
        session.Fail("RQ_MAKE_COND_OWN send failed", true);
    stream.ResetWrite();
    if (!IsAnswer(kCondOwnRule, session.ExecuteRequest(RQ_MAKE_COND_OWN, "RQ_MAKE_COND_OWN", kSessionTimeout))) return;
    // One byte longer than the longest text and zeroed, so that a text of the full 512 characters
    // is still terminated.
    char text[kCancelMoveTextMax + 1] = {};
    if (!stream.ReadString(kCancelMoveTextMax, text)) session.Fail("RQ_MAKE_COND_OWN invalid buffer", true);
    record.answer = text;
}

}  // namespace qxa
