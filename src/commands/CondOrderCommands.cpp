#include "commands/CondOrderCommands.h"

#include <limits>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "cache/stores/TSCache.h"
#include "commands/ClientResolution.h"
#include "commands/CommandValues.h"
#include "commands/InstrumentResolver.h"
#include "common/Log.h"
#include "dispatcher/CommandContext.h"
#include "model/TradeCodes.h"

namespace qxa {

namespace {

constexpr uint8_t kFlagMarket = 4;
constexpr uint8_t kFlagNoSplit = 8;
constexpr uint8_t kFlagUseCredit = 16;
constexpr uint8_t kFlagAlternativeAccount = 32;
constexpr uint8_t kClientNoAlternativeAccount = 0x02;
constexpr uint8_t kSecurityAlternativeAccount = 0x80;
constexpr uint8_t kTypeAlternativeAccount = 0x20;
constexpr int32_t kNoEnd = -1;

struct ConditionWord {
    std::string_view word;
    uint8_t code;
};

// Compared exactly, case included.
constexpr ConditionWord kConditions[] = {
    {"Bid", COND_BID},
    {"BidOrLast", COND_BID_OR_LAST},
    {"Ask", COND_ASK},
    {"AskOrLast", COND_ASK_OR_LAST},
    {"Time", COND_TIME},
    {"CovDown", COND_COV_DOWN},
    {"CovUp", COND_COV_UP},
    {"LastUp", COND_LAST_UP},
    {"LastDown", COND_LAST_DOWN},
};

bool IsCover(uint8_t condition) { return condition == COND_COV_DOWN || condition == COND_COV_UP; }

// The condition's value: a time, a cover level in tenths, or a price of the
// board without the step check (the order's own price has it).
bool ReadConditionValue(const OrderCommandEnv& env, const char* text, const ResolvedInstrument& instrument,
                        COrderBody& body, std::string& output) {
    if (body.condition == COND_TIME)
        return ReadOrderDateTime(env, text, true, "Invalid cond_value.", body.conditionValue, output);

    const CSecurityData& security = instrument.security;
    const bool sign = security.IsSignPriceSecurity() && !IsCover(body.condition);
    if (!IsNumber(text, sign)) {
        output = "cond_value have to be a number.";
        return false;
    }
    try {
        body.conditionValue = IsCover(body.condition)
                                  ? ParseValue(text, 1, nullptr, 0, false, false)
                                  : ParseBoardValue(&security, text, instrument.board.Value(), false, sign);
        return true;
    } catch (const std::invalid_argument& e) {
        output = std::string("Cond_value: ") + e.what();
    } catch (const std::runtime_error& e) {
        output += std::string("Cond_value parsing internal error: ") + e.what() + ".";
        xclog::LogQuietly(xclog::error, output);
    }
    return false;
}

// validafter and validbefore: "0" is no bound; validbefore also takes
// "till_canceled".
bool ReadValidity(const OrderCommandEnv& env, const TiXmlElement& command, const char* name, const char* missing,
                  bool tillCancelled, int32_t& value, std::string& output) {
    const char* text = ChildText(command, name);
    if (!text) {
        output = missing;
        return false;
    }
    const std::string_view v(text);
    if (tillCancelled && v == "till_canceled") {
        value = kNoEnd;
        return true;
    }
    if (v == "0") {
        value = 0;
        return true;
    }
    return ReadOrderDateTime(env, text, true, (std::string("Invalid ") + name + ".").c_str(), value, output);
}

// The client, the security and the security's type must each allow the
// alternative account.
bool CheckAlternativeAccount(const CTSCache& cache, const CSecurityData& security, uint32_t client,
                             std::string& output) {
    std::string refusal = cache.Read([&](const CacheStores& s) -> std::string {
        const std::optional<CClient> record = s.clients.GetClient(client);
        if (record && (record->m_secondFlag & kClientNoAlternativeAccount))
            return "Specified client cannot use alternative account.";
        const std::vector<CSecType>& types = s.lists.SecTypes();
        if (types.empty()) return "Internal error: cannot load sectypes vector";
        const CSecType* type = nullptr;
        for (const CSecType& t : types)
            if (t.id == security.m_bySecType) type = &t;
        if (!type) return "Internal error: cannot find sectype for specifiled security";
        if (!(security.m_extraFlags & kSecurityAlternativeAccount) || !(type->orderOptions & kTypeAlternativeAccount))
            return "Cannot use alternative account for specified security";
        return {};
    });
    if (refusal.empty()) return true;
    output = std::move(refusal);
    return false;
}

}  // namespace

std::optional<uint32_t> NewCondOrder(const TiXmlElement& command, const OrderCommandEnv& env, std::string& output) {
    CTransaction transaction;
    transaction.kind = TRN_NEWORDER;
    COrderBody& body = transaction.order;

    const std::unique_ptr<ResolvedInstrument> instrument = ResolveOrderInstrument(env, command, output);
    if (!instrument) return std::nullopt;
    const CSecurityData& security = instrument->security;
    const uint16_t board = instrument->board.Value();
    body.secId = instrument->GetSecId().Value();
    body.boardId = board;

    // A packet id the server cannot carry is refused, not sent as 0.
    if (!ReadPacketId(command, body.packetId, output)) return std::nullopt;

    try {
        body.client = static_cast<int32_t>(
            ResolveClientUnion(env.cache, ChildText(command, "client"), ChildText(command, "union"), security));
    } catch (const cache::ClientResolveError& e) {
        output = e.what();
        return std::nullopt;
    }
    const uint32_t client = static_cast<uint32_t>(body.client);

    const char* refText = ChildText(command, "brokerref");
    const std::string brokerRef = refText ? refText : "";
    if (!brokerRef.empty() && !env.notesOn &&
        !ApplyBrokerRef(env, brokerRef, AllowedRefLength(env.cache, security, client), body, output,
                        "Specified broker ref is too long."))
        return std::nullopt;

    if (HasChild(command, "bymarket")) {
        body.flags |= kFlagMarket;
    } else {
        const bool sign = security.IsSignPriceBoard(board);
        const char* price = ChildText(command, "price");
        if (!price) {
            output = "Price not found.";
            return std::nullopt;
        }
        if (!IsNumber(price, sign)) {
            output = "Price have to be a number.";
            return std::nullopt;
        }
        if (!ParseOrderAmount([&] { return ParseBoardValue(&security, price, board, true, sign); }, "Price", body.price,
                              output))
            return std::nullopt;
    }

    if (!ReadOrderLots(command, security, body, output)) return std::nullopt;

    const char* type = ChildText(command, "cond_type");
    if (!type) {
        output = "You have to specify condition type.";
        return std::nullopt;
    }
    for (const ConditionWord& c : kConditions)
        if (c.word == type) body.condition = c.code;
    if (body.condition == COND_NONE) {
        output = "Incorrect condition type.";
        return std::nullopt;
    }
    const char* value = ChildText(command, "cond_value");
    if (!value) {
        output = "You have to specify cond_value";
        return std::nullopt;
    }
    if (!ReadConditionValue(env, value, *instrument, body, output)) return std::nullopt;

    if (!ReadValidity(env, command, "validafter", "Cannot find validafter param.", false, body.validAfter, output) ||
        !ReadValidity(env, command, "validbefore", "Cannot find validbefore param.", true, body.validBefore, output))
        return std::nullopt;

    if (HasChild(command, "usecredit")) body.flags |= kFlagUseCredit;
    if (HasChild(command, "usealteracc")) {
        if (!CheckAlternativeAccount(env.cache, security, client, output)) return std::nullopt;
        body.flags |= kFlagAlternativeAccount;
    }
    if (HasChild(command, "nosplit")) body.flags |= kFlagNoSplit;
    if (HasChild(command, "within_pos")) body.withinPos = 1;

    if (!ReadExpiry(command, env, security, true, body.expDate, output)) return std::nullopt;

    const int64_t total = body.quantity + body.hidden;
    const std::optional<TransactionReply> reply =
        SendTransaction(env, transaction, &total, security.GetLotSize(board, true), output);
    if (!reply) return std::nullopt;

    // The trade client stored the accepted order as a watched one under the
    // session's lock. In notes mode the reference is noted under what the order
    // shows until the exchange gives it a number.
    if (env.notesOn && !brokerRef.empty() && env.addKeyedNote) {
        OrderNoteKey key;
        key.seccode = std::string(security.DisplayCode());
        key.market = security.m_byMarket;
        key.clientId = client;
        key.time = reply->acceptTime;
        key.buySell = body.buySell;
        key.price =
            (body.flags & kFlagMarket) ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(body.price);
        key.conditionPrice = static_cast<uint32_t>(body.conditionValue);
        env.addKeyedNote(brokerRef, key);
    }
    return reply->TransactionId();
}

bool NewCondOrderCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    return RunInOrderFrame(context, "newcondorder", output, [&](const OrderCommandEnv& env, std::string& out) {
        return NewCondOrder(command, env, out);
    });
}

}  // namespace qxa
