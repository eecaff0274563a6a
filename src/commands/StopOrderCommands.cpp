#include "commands/StopOrderCommands.h"

#include <limits>
#include <memory>
#include <stdexcept>

#include "commands/ClientResolution.h"
#include "commands/CommandValues.h"
#include "commands/InstrumentResolver.h"
#include "commands/OrderCommands.h"
#include "common/RWLock.h"
#include "dispatcher/CommandContext.h"
#include "model/TradeCodes.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

constexpr const char* kTillCancelled = "till_canceled";
constexpr std::size_t kStopRefField = 20;  // characters of a part's reference on the wire
constexpr int32_t kNoEnd = -1;

struct QuantityRefusals {
    const char* missing;
    const char* notNumber;
    const char* outOfRange;
};

// Lots, or with a trailing "%" a percentage kept in hundredths; either must fit
// the 32-bit field.
bool ReadStopQuantity(const char* text, const QuantityRefusals& refusals, int32_t& value, uint8_t& inLots,
                      std::string& output) {
    if (!text) {
        output = refusals.missing;
        return false;
    }
    std::string digits(text);
    const bool percent = digits.back() == '%';
    if (percent) digits.pop_back();
    if (!IsAllDigits(digits.c_str())) {
        output = refusals.notNumber;
        return false;
    }
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    uint64_t number = 0;
    if (!digits.empty() && !DigitsValue(digits.c_str(), uint64_t(percent ? kMax / 100 : kMax), number)) {
        output = refusals.outOfRange;
        return false;
    }
    value = static_cast<int32_t>(percent ? number * 100 : number);
    inLots = percent ? 0 : 1;
    return true;
}

// A non-negative count read as far as it has digits; a text without any number
// ("abc") is refused, "0" and "0abc" are 0.
bool ReadGuardTime(const TiXmlElement& block, const char* refusal, int32_t& value, std::string& output) {
    const char* text = ChildText(block, "guardtime");
    if (!text) return true;
    int32_t read = 0;
    if (!ReadSigned32(text, read) || read < 0 || (read == 0 && text[0] != '0')) {
        output = refusal;
        return false;
    }
    value = read;
    return true;
}

// The part's broker reference. In notes mode it is kept for the note and never
// sent; otherwise it must fit the security type's length (with `belowLimit`, be
// shorter than it) and the wire's field.
bool ReadStopRef(const OrderCommandEnv& env, const TiXmlElement& block, int32_t limit, bool belowLimit,
                 std::string& sent, std::string& noted, std::string& output) {
    const char* text = ChildText(block, "brokerref");
    if (!text) return true;
    const std::string ref(text);
    if (env.notesOn) {
        noted = ref;
        return true;
    }
    const int64_t length = static_cast<int64_t>(ref.size());
    const bool fits = belowLimit ? length < limit : length <= limit;
    if (!fits || ref.size() > kStopRefField) {
        output = kRefLenRefusal;
        return false;
    }
    sent = ref;
    return true;
}

// A take-profit correction or spread: a price in the board's decimals (absolute)
// or, with a trailing "%", a percentage with two decimals; never signed.
bool ReadTakeProfitAmount(const TiXmlElement& block, const char* name, const char* label, const char* notNumber,
                          const ResolvedInstrument& instrument, int32_t& value, uint8_t& absolute,
                          std::string& output) {
    const char* text = ChildText(block, name);
    if (!text) return true;
    std::string number(text);
    const bool percent = number.back() == '%';
    if (percent) number.pop_back();
    absolute = percent ? 0 : 1;
    if (!IsNumber(number.c_str(), false)) {
        output = notNumber;
        return false;
    }
    if (percent)
        return ParseOrderAmount([&] { return ParseValue(number.c_str(), 2, nullptr, 0, false, false); }, label, value,
                                output);
    return ParseOrderAmount(
        [&] { return ParseBoardValue(&instrument.security, number.c_str(), instrument.board.Value(), false, false); },
        label, value, output);
}

// What the command's blocks name beside the stop body: the references to keep
// as notes after acceptance.
struct StopNotes {
    std::string stopLoss;
    std::string takeProfit;
};

bool ReadStopLoss(const OrderCommandEnv& env, const TiXmlElement& block, const ResolvedInstrument& instrument,
                  int32_t refLimit, CStopBody& stop, StopNotes& notes, std::string& output) {
    const CSecurityData& security = instrument.security;
    const uint16_t board = instrument.board.Value();
    const bool sign = security.IsSignPriceBoard(board);
    stop.slPresent = 1;

    const char* activation = ChildText(block, "activationprice");
    if (!activation) {
        output = "Cannot find stop-loss activation price.";
        return false;
    }
    if (!ParseOrderAmount([&] { return ParseBoardValue(&security, activation, board, false, sign); },
                          "Stop-loss activationprice", stop.slActivationPrice, output))
        return false;

    if (HasChild(block, "bymarket")) {
        if (security.m_bySecType == kKindOption) {
            output = "Market orders on options are restricted.";
            return false;
        }
        stop.slByMarket = 1;
    } else {
        const char* price = ChildText(block, "orderprice");
        if (!price) {
            output = "Cannot find stop-loss order price.";
            return false;
        }
        if (!ParseOrderAmount([&] { return ParseBoardValue(&security, price, board, true, sign); },
                              "Stop-loss orderprice", stop.slOrderPrice, output))
            return false;
    }

    if (!ReadStopQuantity(ChildText(block, "quantity"),
                          {"Cannot find stop-loss quantity.", "Stop-loss quantitiy shoud be a number",
                           "Stop-loss quantity value is out of range."},
                          stop.slQuantity, stop.slQuantityInLots, output))
        return false;
    if (HasChild(block, "usecredit")) stop.slUseCredit = 1;
    if (!ReadGuardTime(block, "stoploss guardtime: wrong value", stop.slGuardTime, output)) return false;
    return ReadStopRef(env, block, refLimit, false, stop.slBrokerRef, notes.stopLoss, output);
}

bool ReadTakeProfit(const OrderCommandEnv& env, const TiXmlElement& block, const ResolvedInstrument& instrument,
                    int32_t refLimit, CStopBody& stop, StopNotes& notes, std::string& output) {
    const CSecurityData& security = instrument.security;
    const uint16_t board = instrument.board.Value();
    stop.tpPresent = 1;

    const char* activation = ChildText(block, "activationprice");
    if (!activation) {
        output = "Cannot find Takeprofit activation price.";
        return false;
    }
    const bool sign = security.IsSignPriceBoard(board);
    if (!ParseOrderAmount([&] { return ParseBoardValue(&security, activation, board, false, sign); },
                          "Takeprofit activationprice", stop.tpActivationPrice, output))
        return false;

    if (!ReadStopQuantity(ChildText(block, "quantity"),
                          {"Cannot find Takeprofit quantity.", "Takeprofit quantitiy shoud be a number",
                           "Takeprofit quantity value is out of range."},
                          stop.tpQuantity, stop.tpQuantityInLots, output))
        return false;
    if (HasChild(block, "usecredit")) stop.tpUseCredit = 1;
    if (!ReadGuardTime(block, "Takeprofit guardtime: wrong value", stop.tpGuardTime, output)) return false;
    if (!ReadStopRef(env, block, refLimit, true, stop.tpBrokerRef, notes.takeProfit, output)) return false;

    if (!ReadTakeProfitAmount(block, "correction", "Takeprofit correction", "correction has to be a number", instrument,
                              stop.tpCorrection, stop.tpCorrectionFlag, output))
        return false;
    if (HasChild(block, "bymarket")) {
        stop.tpByMarket = 1;
        return true;
    }
    return ReadTakeProfitAmount(block, "spread", "Takeprofit spread", "spread has to be a number", instrument,
                                stop.tpGuardSpread, stop.tpGuardSpreadFlag, output);
}

}  // namespace

std::optional<uint32_t> NewStopOrder(const TiXmlElement& command, const OrderCommandEnv& env, std::string& output) {
    CTransaction transaction;
    transaction.kind = TRN_STOP;
    CStopBody& stop = transaction.stop;

    const std::unique_ptr<ResolvedInstrument> instrument = ResolveOrderInstrument(env, command, output);
    if (!instrument) return std::nullopt;
    const CSecurityData& security = instrument->security;
    stop.secId = instrument->GetSecId().Value();
    stop.boardId = instrument->board.Value();

    // A packet id the server cannot carry is refused, not sent as 0.
    if (!ReadPacketId(command, stop.stopPacketId, output)) return std::nullopt;

    try {
        stop.client = static_cast<int32_t>(
            ResolveClientUnion(env.cache, ChildText(command, "client"), ChildText(command, "union"), security));
    } catch (const cache::ClientResolveError& e) {
        output = e.what();
        return std::nullopt;
    }

    if (!ReadSide(command, stop.buySell, output)) return std::nullopt;

    if (const char* linked = ChildText(command, "linkedorderno")) {
        uint64_t number = 0;
        if (!ReadWholeNumber(
                linked, uint64_t(std::numeric_limits<int64_t>::max()),
                {"", "Linked order number have to be a number.", "Linked order number value is out of range."}, number,
                output))
            return std::nullopt;
        stop.linkedOrderNo = static_cast<int64_t>(number);
    }

    // A validity or expiry that does not parse refuses the stop: sent as 0 it
    // would be a stop without the end the client meant.
    if (const char* valid = ChildText(command, "validfor")) {
        const std::string_view v(valid);
        if (v == kTillCancelled) {
            stop.validBefore = kNoEnd;
        } else if (v != "0" && !ReadOrderDateTime(env, valid, true, "Invalid validfor.", stop.validBefore, output)) {
            return std::nullopt;
        }
    }
    if (const char* expiry = ChildText(command, "expdate")) {
        if (security.m_byMarket != 4 && security.m_byMarket != 5) {
            output = "expdate can be specified only on FORTS.";
            return std::nullopt;
        }
        if (!ReadOrderDateTime(env, expiry, false, "Invalid expdate.", stop.expDate, output)) return std::nullopt;
    }

    const int32_t refLimit = AllowedRefLength(env.cache, security, static_cast<uint32_t>(stop.client));
    StopNotes notes;
    if (const TiXmlElement* block = command.FirstChildElement("stoploss")) {
        if (!ReadStopLoss(env, *block, *instrument, refLimit, stop, notes, output)) return std::nullopt;
    }
    if (const TiXmlElement* block = command.FirstChildElement("takeprofit")) {
        if (!ReadTakeProfit(env, *block, *instrument, refLimit, stop, notes, output)) return std::nullopt;
    }
    if (!stop.slPresent && !stop.tpPresent) {
        output = "Stop loss and/or take profit should be specified.";
        return std::nullopt;
    }

    const std::optional<TransactionReply> reply = SendTransaction(env, transaction, nullptr, 0, output);
    if (!reply) return std::nullopt;
    // The trade client stored the accepted stop under the session's lock.
    const uint32_t id = reply->TransactionId();
    KeepBrokerRefNote(env, notes.stopLoss, id);
    KeepBrokerRefNote(env, notes.takeProfit, id);
    return id;
}

bool NewStopOrderCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    return RunInOrderFrame(context, "newstoporder", output, [&](const OrderCommandEnv& env, std::string& out) {
        return NewStopOrder(command, env, out);
    });
}

bool CancelStopOrderCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    CTSClient& client = context.TradeClient();
    CWriteGuard guard(client.GetLock());
    return CancelByTransactionId(command, TRN_CANCELSTOP, *MakeOrderSender(client), output);
}

}  // namespace qxa
