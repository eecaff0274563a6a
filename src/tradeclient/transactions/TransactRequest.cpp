/*
 * Sends one trade transaction to the server and, when it is accepted, brings the client's cache
 * into line with the answer. TransactRequest takes the session lock and holds it throughout,
 * because the stream, the text counter and the record of covered amounts are shared by the steps.
 * The path is fixed: gather facts from the cache, check the values, write the body, add signed
 * texts if the session signs, exchange, read the answer, then apply what that kind of transaction
 * changes. Steps before the exchange can end it with nothing sent, and a server refusal ends it
 * before the cache is touched.
 */
#include "tradeclient/transactions/TransactRequest.h"

#include <string_view>

#include "cache/ops/MultilegOps.h"
#include "cache/ops/OrderOps.h"
#include "cache/ops/RoutingOps.h"
#include "model/TradeCodes.h"
#include "tradeclient/dumps/TradeDumps.h"
#include "tradeclient/records/OrderBodyReader.h"
#include "tradeclient/session/TSClient.h"
#include "tradeclient/transactions/TransactionBodies.h"
#include "tradeclient/transactions/TransactionKinds.h"
#include "tradeclient/transactions/TransactionText.h"

namespace qxa {

namespace {

constexpr uint8_t kMarketShares = 1;
// Handed to MarkOrdersPending: this one after an accepted move or cancel, the next one after a new
// order has been stored.
constexpr uint8_t kPendingWait = 0;
constexpr uint8_t kPendingAnswered = 2;
// Bits of a group cancel's groupFlags. They combine freely: 0x060 looks up both the security and
// the client, and leaves the market name empty.
constexpr uint16_t kGroupSecurity = 0x020;
constexpr uint16_t kGroupClient = 0x040;
constexpr uint16_t kGroupMarket = 0x080;

// A fixed field may be filled to its last byte with no terminator, so the scan is bounded by N.
// Four bytes "ABCD" give all four characters; "AB" followed by a zero gives two.
template <std::size_t N>
std::string Text(const std::array<char, N>& field) {
    std::size_t n = 0;
    while (n < N && field[n] != 0) ++n;
    return std::string(field.data(), n);
}

// An unknown security leaves f.security unset, so later steps can tell "not in the cache" from a
// security with empty names. A known security whose market is not listed is still set, with its
// market name left at the default.
void Security(const CacheStores& s, uint16_t secid, uint16_t board, TransactionFacts& f) {
    const CSecurity* security = s.securities.Get(secid);
    if (!security) return;
    TransactionSecurity t;
    t.code = Text(security->m_code);
    t.marketId = security->m_byMarket;
    for (const CMarket& m : s.lists.Markets())
        if (m.id == t.marketId) t.marketName = Text(m.name);
    // The decimals depend on the board, so callers pass the board of the order or trade; a group
    // cancel has none and passes 0.
    t.decimals = security->GetBoardDecimals(board);
    f.security = t;
}

// An unknown client is no error here: the client code stays as it was.
void Client(const CacheStores& s, int32_t client, TransactionFacts& f) {
    if (const CClient* c = s.clients.Find(static_cast<uint32_t>(client))) f.clientCode = Text(c->m_code);
}

void Placed(const CacheStores& s, uint16_t secid, uint16_t board, int32_t client, TransactionFacts& f) {
    Security(s, secid, board, f);
    f.boardCode = s.lists.GetBoardCode(board);
    Client(s, client, f);
}

// Reports and clearing name the trades they act on.
bool IsReportKind(uint8_t kind) {
    return kind == TRN_NEWREPORT4 || kind == TRN_COMPLEX_REPORT || kind == TRN_CANCEL_TRADES ||
           kind == TRN_SIMPLECLEARING;
}

// A trade number is not enough to find a trade: the key pairs it with the trade's kind. The two
// arrays run in parallel, so the index must be valid in both.
CTradeKey ReportedTrade(const COrderBody& o, std::size_t i) {
    return CTradeKey{static_cast<int64_t>(o.tradeNo[i]), o.tradeKind[i]};
}

CTradeKey FirstReportedTrade(const COrderBody& o) { return ReportedTrade(o, 0); }

// Its cancel was sent: the order waits for the server's word.
constexpr uint8_t kMultilegCancelSent = 3;

// The multileg order the server took: the transaction's head and legs, the
// rest as a new record has it.
CMultilegOrder MultilegOrderOf(const CTransactionLegs& m) {
    CMultilegOrder order;
    order.secId = m.secId;
    order.client = m.client;
    order.buySell = m.buySell;
    order.optionByte = m.multilegByte;
    order.price = static_cast<int64_t>(m.multilegNumber);
    order.balance = static_cast<int32_t>(m.multilegWord);
    for (std::size_t i = 0; i < kMultilegLegs && i < m.legs.size(); ++i) {
        const CTransactionLeg& leg = m.legs[i];
        // The security id 65535 ends the list, even if legs follow it. Ids 12, 40, 65535 copy two
        // legs, and the rest of order.legs keeps its defaults.
        if (leg.secId == 65535) break;
        order.legs[i] = CMultilegLeg{leg.secId, leg.buySell, static_cast<int32_t>(leg.quantity), leg.price};
    }
    return order;
}

// The routing text of the client's venue; empty when it is unknown.
void Venue(const CacheStores& s, int32_t client, uint8_t venue, TransactionFacts& f) {
    // Venue 0 means none was named, so no lookup is made.
    if (venue != 0) f.venueText = GetRoutingText(s, static_cast<uint32_t>(client), venue).value_or(std::string());
}

// The kinds that take security, board, client and venue from t.order. Stops are left out because
// their fields are in t.stop, and TRN_SMALL_ETS because only its client is looked up.
bool IsPlacingKind(uint8_t kind) {
    switch (kind) {
        case TRN_NEWORDER:
        case TRN_NEWRPSORDER:
        case TRN_NEWRPSREPO:
        case TRN_AUCTION_MKT_ORDER:
        case TRN_NEW_EXPIRATION:
        case TRN_UPDATE_EXPIRATION:
        case TRN_NEWEXTREPO:
        case TRN_NEWEXTCREPO:
        case TRN_NEWOTCORDER:
        case TRN_CCP_REPO_ORDER:
        case TRN_CCP_REPOM: return true;
        default: return false;
    }
}

// The kinds whose refusal carries the sub-broker byte.
bool RefusalHasSubBroker(uint8_t kind) {
    // Not the same set as IsPlacingKind: stops and TRN_SMALL_ETS are added, TRN_NEWOTCORDER and
    // TRN_CCP_REPOM are absent. A new kind has to be considered for each list separately.
    switch (kind) {
        case TRN_NEWORDER:
        case TRN_NEWRPSORDER:
        case TRN_NEWRPSREPO:
        case TRN_AUCTION_MKT_ORDER:
        case TRN_NEW_EXPIRATION:
        case TRN_UPDATE_EXPIRATION:
        case TRN_NEWEXTREPO:
        case TRN_NEWEXTCREPO:
        case TRN_STOP:
        case TRN_CCP_REPO_ORDER:
        case TRN_SMALL_ETS: return true;
        default: return false;
    }
}

std::string AcceptedText(std::string_view name) {
    return "RQ_TRANSACT " + std::string(name) + " RSM_OK return incorrect buffer";
}

// The failure text for an acceptance whose figures cannot be read. Some kinds share one text, so a
// failed TRN_SMALL_ETS is reported as TRN_AUCTION_MKT_ORDER; the kinds not listed use their wire
// name.
std::string AcceptedFailure(uint8_t kind) {
    switch (kind) {
        case TRN_NEWORDER:
        case TRN_CCP_REPO_ORDER: return AcceptedText("TRN_NEWORDER/CCP_REPO_ORDER");
        case TRN_AUCTION_MKT_ORDER:
        case TRN_SMALL_ETS: return AcceptedText("TRN_AUCTION_MKT_ORDER");
        case TRN_NEWEXTREPO:
        case TRN_CCP_REPOM: return AcceptedText("TRN_NEWEXTREPO/CCP_REPOM");
        case TRN_NEW_EXPIRATION:
        case TRN_UPDATE_EXPIRATION: return AcceptedText("TRN_..._EXPIRATION");
        case TRN_ZAP: return AcceptedText("TRN_ZAP");
        default: return AcceptedText(TransactionWireName(kind));
    }
}

// A new order record from the transaction's order body, as the server took it.
CTradeOrder NewOrder(const CTransaction& t, const CTransactionResult& r, bool withPacketId) {
    CTradeOrder order;
    order.body = t.order;
    // Only some acceptances carry a packet id. For the others the id already in the transaction's
    // body stays, rather than being overwritten by a figure that was not read.
    if (withPacketId) order.body.packetId = r.packetId;
    order.kind = t.kind;
    order.transactionId = r.TransactionId();
    order.acceptTime = static_cast<int32_t>(r.acceptTime);
    // Nothing is filled yet, so the balance is the whole order, shown and hidden: 100 shown and 50
    // hidden give 150.
    order.balance = t.order.quantity + t.order.hidden;
    // An order with a condition starts as watched, with the same status and flags TakeStop gives a
    // stop; an order without one starts as being forwarded.
    const bool conditional = t.order.condition != COND_NONE;
    order.status = conditional ? OS_WATCHING : OS_FORWARDING;
    order.stateFlags = conditional ? 8 : 1;
    return order;
}

// Tags from 0x80000000 up are not stored.
void SetTag(CacheStores& s, uint32_t id, int32_t tag) {
    // Seen as a signed number, a tag from 0x80000000 up is negative, so the sign test is the range
    // test. Tag 0 passes and is stored.
    if (tag >= 0) SetOrderRefs(s, id, -1, tag);
}

// The signature of the text. False when the provider could not sign it (its
// error is logged); a signature that does not fit the request fails it.
bool WriteSigned(CTSClient& session, const std::string& bytes) QXA_REQUIRES(session.GetLock()) {
    CSocketStream& stream = session.Stream();
    if (stream.WriteSignature(nullptr, bytes.data(), static_cast<uint32_t>(bytes.size()))) return true;
    // Two failures are told apart here. Without a crypto error the stream itself could not take
    // the signature, and Fail throws; only a provider's error reaches the log line and the false
    // return.
    if (!stream.HasCryptoError()) session.Fail("RQ_TRANSACT write failed", true);
    session.LogLine() << stream.GetContextErrorText();
    return false;
}

}  // namespace

// False means the refusal could not be read; the two figures in r then keep their old values.
bool ReadRefusal(CSocketStream& stream, uint8_t code, bool subBroker, bool sessionHasSubBroker, bool stop,
                 CTransactionResult& r) {
    // The first figure on the wire is the reason's figure A (an amount, or the
    // lots allowed) and goes to the second value; the second, figure B (a count,
    // or the one figure of statuses 23 and 24), to the first value.
    int64_t first = 0, second = 0;
    if (!GetResume(stream, code, subBroker ? &r.subBroker : nullptr, sessionHasSubBroker, first, second, &r.message,
                   stop))
        return false;
    // The figures cross over: 500 followed by 3 on the wire gives secondValue 500 and orderId 3.
    // For a refusal orderId is therefore a figure, not an order's id.
    r.secondValue = static_cast<uint64_t>(first);
    r.orderId = static_cast<uint64_t>(second);
    return true;
}

// No value means the cover rule does not apply to this transaction; 0 means it applies but needs
// no new text. For example, 5 lots of 10 make 50, plus 20 sold today, less 30 held at the opening,
// gives 40. With 25 recorded the result is 40; with 40 recorded it is 0.
std::optional<int64_t> CoverAmount(const CacheStores& s, const CTransaction& t, int64_t recorded) {
    const COrderBody& o = t.order;
    if (t.kind != TRN_NEWORDER || o.buySell != kSideSell) return std::nullopt;
    const CSecurity* security = s.securities.Get(o.secId);
    if (!security || security->m_byMarket != kMarketShares || security->m_bySecType > 1) return std::nullopt;
    int64_t q = o.quantity + o.hidden;
    // Lots become units only when the security is known on that board; otherwise the quantity is
    // counted as it stands. The holdings below are added to this figure, so the conversion has to
    // come first.
    if (o.boardId < 65535 && security->FindPit(o.boardId)) q *= security->GetLotSize(o.boardId, true);
    // What the client holds covers part of the sale: what it sold today adds to
    // the sale, what it opened the day with takes off it.
    if (const std::optional<CAsset> held =
            s.assets.GetAsset(static_cast<uint32_t>(o.client), CAssetId::Security(o.secId)))
        q += held->GetSoldFigure(kRegisterT0) - held->GetOpeningBalance(kRegisterT0);
    // The full amount is returned, not its excess over the recorded one, and an equal amount
    // counts as already covered.
    return q > recorded ? q : 0;
}

// Call it inside a cache read. A record that is not found leaves its facts unset instead of
// failing. movedKey is nonzero only for a move whose order was found, and TakeMove relies on 0
// meaning there is no order to mark.
TransactionFacts LookUpTransactionFacts(const CacheStores& s, const CTransaction& t, uint32_t& movedKey) {
    TransactionFacts f;
    f.serverVersion = s.session.serverProtocol;
    f.serverModeM = s.session.IsServerModeM();
    movedKey = 0;
    const uint8_t kind = t.kind;
    if (kind == TRN_CANCELORDER || kind == TRN_CANCELRPSORDER || kind == TRN_CANCELOTCORDER) {
        if (const std::optional<CTradeOrder> o = s.orders.GetOrder(t.targetTransactionId)) {
            f.target = TransactionTarget{o->transactionId, o->orderNo};
            // Every status other than active or waiting counts as conditional, which includes the
            // watching status that NewOrder gives an order with a condition.
            f.conditionalCancel = o->status != OS_ACTIVE && o->status != OS_WAIT;
            Placed(s, o->body.secId, o->body.boardId, o->body.client, f);
        }
    } else if (kind == TRN_CANCELSTOP) {
        if (const std::optional<CTradeStop> st = s.stops.GetStopOrder(t.targetTransactionId)) {
            f.target = TransactionTarget{st->transactionId, st->activeOrderNo};
            f.conditionalCancel = true;
            Placed(s, st->body.secId, st->body.boardId, st->body.client, f);
        }
    } else if (kind == TRN_MOVE_ORDER) {
        // A move names its order by order number, while the cache updates need the transaction id.
        // It is resolved here, before the exchange, and carried to TakeMove in movedKey.
        if (const std::optional<CTradeOrder> o = s.orders.FindOrderForTransaction(int64_t(t.order.orderNo), 0)) {
            movedKey = o->transactionId;
            f.target = TransactionTarget{o->transactionId, o->orderNo};
            Placed(s, o->body.secId, o->body.boardId, o->body.client, f);
        }
    } else if (IsPlacingKind(kind)) {
        Placed(s, t.order.secId, t.order.boardId, t.order.client, f);
        Venue(s, t.order.client, t.order.venue, f);
    } else if (kind == TRN_STOP) {
        Placed(s, t.stop.secId, t.stop.boardId, t.stop.client, f);
        Venue(s, t.stop.client, t.stop.venue, f);
    } else if (kind == TRN_ZAP) {
        // The three selectors are tested one by one, not as alternatives, because one group cancel
        // may combine them.
        if (t.groupFlags & kGroupSecurity) Security(s, t.groupSecId, 0, f);
        if (t.groupFlags & kGroupClient) Client(s, t.groupClient, f);
        if (t.groupFlags & kGroupMarket)
            for (const CMarket& m : s.lists.Markets())
                if (m.id == t.groupMarket) f.groupMarketName = Text(m.name);
    } else if (kind == TRN_SMALL_ETS) {
        Client(s, t.order.client, f);
    } else if (IsReportKind(kind)) {
        // The reported trade's security: the first trade the report names.
        if (const std::optional<CUSTrade> us = s.usTrades.Get(FirstReportedTrade(t.order)))
            Security(s, us->trade.secId, us->trade.boardId, f);
    } else if (kind == TRN_CANCELREPORT4) {
        if (const std::optional<CTradeReport> report = s.reports.GetReport(t.targetTransactionId)) {
            f.target = TransactionTarget{report->transactionId, report->reportNo};
            Security(s, report->secId, report->boardId, f);
        }
    }
    // Kept apart from the chain above: this kind is also a placing kind, so as one more "else if"
    // it would never be reached.
    if (kind == TRN_NEWEXTCREPO) {
        if (const CClient* c = s.clients.Find(static_cast<uint32_t>(t.order.cpClient)))
            f.counterpartyClientCode = Text(c->m_code);
    }
    return f;
}

namespace {

// The trade log's dump of a transaction and its reply (none: unreadable).
void DumpTransactionLine(CTSClient& session, const CTransaction& t, const CTransactionResult* reply)
    QXA_REQUIRES(session.GetLock()) {
    // Tested first, so that with dumps off no cache read is made and no text is built.
    if (!DumpsOn()) return;
    std::string text;
    const std::string login = session.Settings().login.data();
    session.GetCache().Read([&](const CacheStores& s) { DumpTransaction(s, login.c_str(), t, reply, text, false); });
    WriteDump(session.LogLine(), "Dump Transaction:", text);
}

// The steps of one transaction's exchange. A step that ends the exchange early
// (nothing sent, or the server refused) returns false with the outcome set; a
// failed exchange throws from session.Fail.

// What the body and the text need from the cache, with the short-sale cover
// amount when the session signs and the setting asks for cover texts.
TransactionFacts LookUpFacts(CTSClient& session, const CTransaction& t, uint32_t& movedKey)
    QXA_REQUIRES(session.GetLock()) {
    // Both conditions are needed: cover texts are themselves signed, so a session that does not
    // sign has no use for the amount.
    const bool coverAsked = session.Owner().cryptoKind != 0 && session.Transactions().ShortSaleCover();
    const auto& covers = session.Transactions().CoverAmounts();
    return session.GetCache().Read([&](const CacheStores& s) {
        TransactionFacts f = LookUpTransactionFacts(s, t, movedKey);
        if (coverAsked) {
            // The record is kept per client and security; a pair with no entry counts as 0, so any
            // positive amount asks for cover.
            const auto at = covers.find({static_cast<uint32_t>(t.order.client), t.order.secId});
            f.coverAmount = CoverAmount(s, t, at == covers.end() ? 0 : at->second);
        }
        return f;
    });
}

// The false result lets a step set the outcome and stop the exchange in a single return statement.
bool Refuse(TransactOutcome& out, std::string text) {
    out.status = TransactOutcome::Status::Refused;
    out.text = std::move(text);
    return false;
}

// A value that does not fit its field is refused before anything is built:
// the text's counter steps only for a text that goes out.
bool CheckValues(const CTransaction& t, const TransactionFacts& facts, TransactOutcome& out) {
    if (std::string refusal = CheckTransactionValues(t, facts); !refusal.empty())
        return Refuse(out, std::move(refusal));
    return true;
}

// The signed text's header and its moment; none when the session does not sign.
// The moment is read for a signed request only: the clock's conversion costs
// more than the rest of an unsigned body.
struct SignedText {
    // Kept beside the text because the same moment is used three times: in the text's header, as
    // the clock written to the request, and in the cover texts.
    TextMoment moment;
    TransactionText text;
};

std::optional<SignedText> StartText(CTSClient& session, const CTransaction& t, const TransactionFacts& facts,
                                    const std::string& trader) QXA_REQUIRES(session.GetLock()) {
    CConnectionData& owner = session.Owner();
    // No value here makes TransactExchange skip WriteTexts, so an unsigned request ends with its
    // body.
    if (owner.cryptoKind == 0) return std::nullopt;
    const TextMoment moment = session.Transactions().TextNow();
    return SignedText{moment, TransactionText(t, facts, trader, moment, owner.textCounter)};
}

bool WriteBody(CTSClient& session, const CTransaction& t, const TransactionFacts& facts, TransactOutcome& out)
    QXA_REQUIRES(session.GetLock()) {
    const BodyOutcome body = WriteTransactionBody(session.Stream(), t, facts);
    // A refused body is an outcome for the caller and leaves the session usable; any other failure
    // to write goes to Fail and throws.
    if (body.status == BodyOutcome::Status::Refused) return Refuse(out, body.text);
    if (!body.Ok()) session.Fail(body.text.c_str(), true);
    return true;
}

bool SigningFailed(TransactOutcome& out) {
    out.status = TransactOutcome::Status::SigningFailed;
    return false;
}

// The text with the kind's keys, its clock and id, and its signature; then the
// short sale's cover texts, each with its id and signature.
bool WriteTexts(CTSClient& session, const CTransaction& t, const TransactionFacts& facts, SignedText& signedText,
                const std::string& trader, TransactOutcome& out) QXA_REQUIRES(session.GetLock()) {
    CSocketStream& stream = session.Stream();
    CConnectionData& owner = session.Owner();
    TransactionText& text = signedText.text;
    const TextMoment& moment = signedText.moment;
    // The kind's part must be in the text before Bytes() is signed. On the stream the clock and
    // the id come first, then the signature.
    text.AppendKindPart(t, facts);
    if (!stream.WritePacked32(static_cast<int32_t>(moment.SecondsOfDay())) ||
        !stream.WritePacked32(static_cast<int32_t>(text.Id())))
        session.Fail("RQ_TRANSACT send failed", true);
    if (!WriteSigned(session, text.Bytes())) return SigningFailed(out);
    const int64_t cover = facts.coverAmount.value_or(0);
    // The buy text goes first, then the sell text, both for the full amount: a cover of 40 signs a
    // buy of 40 and a sale of 40. With no amount, or 0, the loop stops before the first text.
    for (const bool buy : {true, false}) {
        if (cover < 1) break;
        const std::optional<std::string> coverText =
            ShortSaleCoverText(buy, cover, facts, trader, moment, owner.textCounter);
        // The id written is the counter as it stands once the cover text has been built, so the
        // text has to be built before this write.
        if (!coverText || !stream.WritePacked32(static_cast<int32_t>(owner.textCounter)))
            session.Fail("RQ_TRANSACT send failed 2", true);
        if (!WriteSigned(session, *coverText)) return SigningFailed(out);
        session.LogLine() << "Short-sale cover text signed: " << (buy ? "BUY" : "SELL") << " " << cover
                          << " of security " << t.order.secId << " for client " << t.order.client
                          << ", ID=" << owner.textCounter;
    }
    return true;
}

// The request must be complete in the stream by now; after this call the same stream is read for
// the answer.
void Exchange(CTSClient& session) QXA_REQUIRES(session.GetLock()) {
    session.Stream().ResetWrite();
    // Below 1 no reply came: the stream holds the request, not an answer.
    if (session.ExecuteRequest(RQ_TRANSACT, "RQ_TRANSACT", kSessionTimeout) < 1)
        session.Fail("RQ_TRANSACT no reply", true);
}

// The answer's resume code; a refusal's figures and text end the exchange.
bool ReadAnswer(CTSClient& session, const CTransaction& t, TransactOutcome& out) QXA_REQUIRES(session.GetLock()) {
    CSocketStream& stream = session.Stream();
    CTransactionResult& r = out.result;
    if (!stream.ReadByte(r.resumeCode)) {
        // The dump comes before Fail because Fail throws, and TransactRequest would not get to
        // write its own dump.
        DumpTransactionLine(session, t, nullptr);
        session.Fail("RQ_TRANSACT return incorrect buffer", true);
    }
    r.subBroker = 0;
    // Answered covers a refusal by the server too. A caller has to look at resumeCode to learn
    // whether the transaction was accepted.
    out.status = TransactOutcome::Status::Answered;
    if (r.resumeCode == RSM_OK) return true;
    if (!ReadRefusal(stream, r.resumeCode, RefusalHasSubBroker(t.kind), session.Owner().subBroker != 0,
                     t.kind == TRN_STOP, r))
        session.Fail("RQ_TRANSACT GetResume return incorrect buffer", true);
    return false;
}

// The figures of an acceptance.
bool ReadIdAndTime(CSocketStream& stream, CTransactionResult& r) {
    // Both figures are read into locals first, so a short answer leaves r unchanged.
    int64_t id = 0;
    int32_t time = 0;
    if (!stream.ReadPacked64(id) || !stream.ReadPacked32(time)) return false;
    r.orderId = static_cast<uint64_t>(id);
    r.acceptTime = static_cast<uint32_t>(time);
    return true;
}

// Follows ReadIdAndTime on the wire, so it must be called after it, and only for kinds whose
// acceptance carries a packet id.
bool ReadPacketId(CSocketStream& stream, CTransactionResult& r) {
    int32_t packet = 0;
    if (!stream.ReadPacked32(packet)) return false;
    r.packetId = static_cast<uint32_t>(packet);
    return true;
}

// What each accepted kind does to the cache (and, for a covered short sale, to
// the session's record of the covered amounts).

void TakeNewOrder(CTSClient& session, const CTransaction& t, const TransactionFacts& facts, const std::string& login,
                  CTransactionResult& r) QXA_REQUIRES(session.GetLock()) {
    CSocketStream& stream = session.Stream();
    const bool withPacket = t.kind == TRN_NEWORDER || t.kind == TRN_CCP_REPO_ORDER;
    if (!ReadIdAndTime(stream, r) || (withPacket && !ReadPacketId(stream, r)))
        session.Fail(AcceptedFailure(t.kind).c_str(), true);
    const bool fillAuthor = withPacket || t.kind == TRN_AUCTION_MKT_ORDER;
    // Recorded only now, after the acceptance, so a refused sale leaves no trace. The largest
    // amount is kept: after 40 and then 60 the record is 60, and a later sale that works out at 50
    // gets 0 from CoverAmount and needs no cover text.
    if (t.kind == TRN_NEWORDER && facts.coverAmount.value_or(0) > 0) {
        int64_t& recorded =
            session.Transactions().CoverAmounts()[{static_cast<uint32_t>(t.order.client), t.order.secId}];
        if (*facts.coverAmount > recorded) recorded = *facts.coverAmount;
    }
    const CTradeOrder order = NewOrder(t, r, withPacket);
    session.GetCache().Write([&](CacheStores& s) {
        // The order is stored before it is marked, since the mark refers to it by its transaction
        // id.
        SetOrder(s, order, nullptr, 0, login.c_str(), fillAuthor);
        MarkOrdersPending(s, {order.transactionId}, kPendingAnswered);
    });
}

void TakeExpiration(CTSClient& session, const CTransaction& t, CTransactionResult& r) QXA_REQUIRES(session.GetLock()) {
    // The id and time go to the caller in the result; the cache is not changed for these kinds.
    if (!ReadIdAndTime(session.Stream(), r)) session.Fail(AcceptedFailure(t.kind).c_str(), true);
}

// One report per reported trade the cache holds: the report's id with the
// trade's security, board and firms.
void TakeReports(CTSClient& session, const CTransaction& t, CTransactionResult& r) QXA_REQUIRES(session.GetLock()) {
    if (!ReadIdAndTime(session.Stream(), r)) session.Fail(AcceptedFailure(t.kind).c_str(), true);
    // A simple clearing acts on its first trade alone, whatever the array holds; the other kinds
    // go through every trade number.
    const std::size_t entries = t.kind == TRN_SIMPLECLEARING ? 1 : t.order.tradeNo.size();
    const uint32_t reportId = r.TransactionId();
    session.GetCache().Write([&](CacheStores& s) {
        for (std::size_t i = 0; i < entries; ++i) {
            const std::optional<CUSTrade> us = s.usTrades.Get(ReportedTrade(t.order, i));
            // The security, board and firms come from the cached trade, so without it there is
            // nothing to fill a report with. The entry is skipped and the rest go on.
            if (!us) continue;
            CTradeReport report;
            report.transactionId = reportId;
            report.secId = us->trade.secId;
            report.boardId = us->trade.boardId;
            report.firmCode = us->firmCode;
            report.cpFirmCode = us->cpFirmCode;
            report.thirdFirmCode = us->thirdFirmCode;
            s.reports.PutReport(report);
        }
    });
}

void TakeMultileg(CTSClient& session, const CTransaction& t, CTransactionResult& r) QXA_REQUIRES(session.GetLock()) {
    if (!ReadIdAndTime(session.Stream(), r)) session.Fail(AcceptedFailure(t.kind).c_str(), true);
    CMultilegOrder order = MultilegOrderOf(t.legs);
    order.stateClass = 1;
    order.transactionId = r.TransactionId();
    session.GetCache().Write([&](CacheStores& s) { return SetMultilegOrder(s, order); });
}

void TakeMultilegCancel(CTSClient& session, const CTransaction& t) QXA_REQUIRES(session.GetLock()) {
    // The acceptance has no figures to read here: the order is found by the id the request named,
    // and only its flag changes.
    session.GetCache().Write(
        [&](CacheStores& s) { s.multileg.SetMultilegOrderFlag(t.targetTransactionId, kMultilegCancelSent); });
}

void TakeStop(CTSClient& session, const CTransaction& t, const std::string& login, CTransactionResult& r)
    QXA_REQUIRES(session.GetLock()) {
    CSocketStream& stream = session.Stream();
    // Unlike orders, a stop's acceptance has a packet id in every case, so a missing one fails the
    // exchange.
    if (!ReadIdAndTime(stream, r) || !ReadPacketId(stream, r)) session.Fail(AcceptedFailure(t.kind).c_str(), true);
    CTradeStop stop;
    stop.body = t.stop;
    stop.body.stopPacketId = r.packetId;
    stop.kind = TRN_STOP;
    stop.transactionId = r.TransactionId();
    stop.acceptTime = static_cast<int32_t>(r.acceptTime);
    stop.status = OS_WATCHING;
    stop.stateFlags = 8;
    session.GetCache().Write([&](CacheStores& s) { SetStopOrder(s, stop, 0, login.c_str()); });
}

void TakeMove(CTSClient& session, const CTransaction& t, uint32_t movedKey, CTransactionResult& r)
    QXA_REQUIRES(session.GetLock()) {
    // A move accepted without its new id cannot be reported: it is a failure, not id 0.
    if (!ReadIdAndTime(session.Stream(), r))
        session.Fail("RQ_TRANSACT TRN_MOVE_ORDER RSM_OK return incorrect buffer", true);
    session.GetCache().Write([&](CacheStores& s) {
        // The order was not in the cache when the facts were gathered. The move itself still
        // succeeded, and its id and time are already in the result.
        if (movedKey == 0) return;
        SetTag(s, movedKey, t.order.orderTag);
        MarkOrdersPending(s, {movedKey}, kPendingWait);
    });
}

void TakeCancel(CTSClient& session, const CTransaction& t) QXA_REQUIRES(session.GetLock()) {
    session.GetCache().Write([&](CacheStores& s) {
        // The tag is in a different body for orders and stops. The other cancel kinds carry none
        // and are only marked; a negative tag leaves the stored one as it is.
        if (t.kind == TRN_CANCELORDER) SetTag(s, t.targetTransactionId, t.order.orderTag);
        if (t.kind == TRN_CANCELSTOP) SetTag(s, t.targetTransactionId, t.stop.stopTag);
        MarkOrdersPending(s, {t.targetTransactionId}, kPendingWait);
    });
}

// A group cancel answers the ids it cancelled: a base and the steps from it.
void TakeGroupCancel(CTSClient& session, const CTransaction& t, CTransactionResult& r) QXA_REQUIRES(session.GetLock()) {
    CSocketStream& stream = session.Stream();
    int32_t base = 0;
    if (!stream.ReadPacked32(base)) session.Fail(AcceptedFailure(t.kind).c_str(), true);
    // Each step counts from the base, not from the id before it: base 1000 with steps 0, 3 and 7
    // gives 1000, 1003 and 1007. The base is itself an id only if a step of 0 is sent. There is no
    // count on the wire, so the first failed read ends the list, and an empty list is accepted.
    for (int32_t delta = 0; stream.ReadPacked32(delta);)
        r.ids.push_back(static_cast<uint32_t>(base) + static_cast<uint32_t>(delta));
    session.GetCache().Write([&](CacheStores& s) {
        // A tag of -1 means none was given, which spares the loop; SetTag would drop any other
        // negative tag as well.
        if (t.groupTag != -1)
            for (uint32_t id : r.ids) SetTag(s, id, t.groupTag);
        MarkOrdersPending(s, r.ids, kPendingWait);
    });
}

void TakeAcceptance(CTSClient& session, const CTransaction& t, const TransactionFacts& facts, uint32_t movedKey,
                    const std::string& login, CTransactionResult& r) QXA_REQUIRES(session.GetLock()) {
    switch (t.kind) {
        case TRN_NEWORDER:
        case TRN_CCP_REPO_ORDER:
        case TRN_AUCTION_MKT_ORDER:
        case TRN_SMALL_ETS:
        case TRN_NEWRPSORDER:
        case TRN_NEWRPSREPO:
        case TRN_NEWEXTREPO:
        case TRN_NEWEXTCREPO:
        case TRN_NEWOTCORDER:
        case TRN_CCP_REPOM: return TakeNewOrder(session, t, facts, login, r);
        case TRN_NEW_EXPIRATION:
        case TRN_UPDATE_EXPIRATION: return TakeExpiration(session, t, r);
        case TRN_NEWREPORT4:
        case TRN_COMPLEX_REPORT:
        case TRN_CANCEL_TRADES:
        case TRN_SIMPLECLEARING: return TakeReports(session, t, r);
        case TRN_MULTILEG: return TakeMultileg(session, t, r);
        case TRN_CANCEL_MULTILEG: return TakeMultilegCancel(session, t);
        case TRN_STOP: return TakeStop(session, t, login, r);
        case TRN_MOVE_ORDER: return TakeMove(session, t, movedKey, r);
        case TRN_CANCELORDER:
        case TRN_CANCELSTOP:
        case TRN_CANCELRPSORDER:
        case TRN_CANCELREPORT4:
        case TRN_CANCELOTCORDER: return TakeCancel(session, t);
        case TRN_ZAP: return TakeGroupCancel(session, t, r);
        // An accepted kind not listed above has none of its figures read and leaves the cache
        // alone; the caller still gets the Answered outcome.
        default: return;
    }
}

TransactOutcome TransactExchange(CTSClient& session, const CTransaction& t) QXA_REQUIRES(session.GetLock()) {
    TransactOutcome out;
    // A session being aborted returns the outcome with its default status, before the cache or the
    // stream is used.
    if (session.Owner().abortEvent.IsSet()) return out;
    uint32_t movedKey = 0;
    const TransactionFacts facts = LookUpFacts(session, t, movedKey);
    if (!CheckValues(t, facts, out)) return out;
    // The stream is cleared only after the values have passed, and before the first write. The
    // body goes in next, with the signed texts behind it.
    session.Stream().Reset(true);
    const std::string trader = session.Settings().login.data();
    std::optional<SignedText> text = StartText(session, t, facts, trader);
    if (!WriteBody(session, t, facts, out)) return out;
    if (text && !WriteTexts(session, t, facts, *text, trader, out)) return out;
    Exchange(session);
    if (!ReadAnswer(session, t, out)) return out;
    // Reached only with RSM_OK. movedKey and the facts date from before the exchange, so the
    // updates use what was known when the request was built.
    TakeAcceptance(session, t, facts, movedKey, trader, out.result);
    return out;
}

}  // namespace

TransactOutcome TransactRequest(CTSClient& session, const CTransaction& t) {
    CWriteGuard guard(session.GetLock());
    TransactOutcome out = TransactExchange(session, t);
    // A transaction refused on the client's side, or not signed, got no reply and is not dumped.
    // An unreadable answer is dumped in ReadAnswer instead.
    if (out.status == TransactOutcome::Status::Answered) DumpTransactionLine(session, t, &out.result);
    return out;
}

}  // namespace qxa
