/*
 * Builds one negotiated order from a command's XML elements and sends it, stopping at the first
 * element that is refused. The steps share one NegotiatedDeal: StartDeal resets its transaction
 * and resolves the instrument, the readers fill the order body, and SendDeal submits it. StartDeal
 * has to succeed before the others run, because they reach the security and board through the
 * instrument it stores. A step that refuses returns false with its text in `output`, so
 * NewRpsOrder is a chain of early returns. NewRpsOrderCommand runs that chain inside the order
 * frame, which holds the trade client's lock throughout.
 */
#include "commands/NegotiatedCommands.h"

#include <array>
#include <cstring>
#include <limits>
#include <string_view>

#include "cache/stores/TSCache.h"
#include "commands/CommandValues.h"
#include "commands/InstrumentResolver.h"
#include "model/FixedChars.h"
#include "model/TradeCodes.h"

namespace qxa {

namespace {

// The longest counterparty firm code a command may name: the width of the
// negotiated body's field, which the server reads whole.
constexpr std::size_t kCpFirmIdLimit = 12;
constexpr std::size_t kMatchRefLimit = 10;
constexpr std::size_t kSettleCodeLimit = 12;
constexpr uint8_t kRefundRateDecimals = 2;

// An optional text element into its fixed field: longer than `limit` or than
// the field holds is refused, so the server never sees only its first characters.
template <std::size_t N>
bool ReadDealText(const TiXmlElement& command, const char* name, std::size_t limit, const char* refusal,
                  std::array<char, N>& field, std::string& output) {
    const char* text = ChildText(command, name);
    // An absent element and an empty one both come back as null, and the field then keeps what
    // StartDeal's reset gave it.
    if (!text) return true;
    const std::size_t length = std::strlen(text);
    // Two bounds apply: `limit` is the command's own rule, while N - 1 depends on the array and
    // leaves at least one element of it unused by the text.
    if (length > limit || length > N - 1) {
        output = refusal;
        return false;
    }
    SetFixedChars(field, text);
    return true;
}

}  // namespace

bool StartDeal(const TiXmlElement& command, const OrderCommandEnv& env, uint8_t kind, NegotiatedDeal& deal,
               std::string& output) {
    // A fresh transaction first: optional elements that are absent leave their fields alone, so
    // values of an earlier deal would otherwise be sent with this one.
    deal.transaction = CTransaction{};
    deal.transaction.kind = kind;
    deal.instrument = ResolveOrderInstrument(env, command, output);
    if (!deal.instrument) return false;
    deal.Body().secId = deal.instrument->GetSecId().Value();
    deal.Body().boardId = deal.instrument->board.Value();
    return true;
}

bool ReadDealParties(const TiXmlElement& command, const OrderCommandEnv& env, NegotiatedDeal& deal,
                     std::string& output) {
    COrderBody& body = deal.Body();
    const char* code = ChildText(command, "client");
    // The store matches a code whole: one longer than any client's names none.
    const std::optional<CClient> client =
        code ? env.cache.Read([&](const CacheStores& s) { return s.clients.FindClientByCode(code); })
             : std::optional<CClient>();
    // A missing or empty `client` element and a code that matches nobody end in the same refusal.
    if (!client) {
        output = "Client not found.";
        return false;
    }
    body.client = static_cast<int32_t>(client->m_id);

    if (!ReadSide(command, body.buySell, output)) return false;
    if (!ReadDealText(command, "cpfirmid", kCpFirmIdLimit, "Specified cpfirmid is too long", body.cpFirmId, output))
        return false;
    if (!ReadDealText(command, "matchref", kMatchRefLimit, "Specified matchref is too long", body.matchRef, output))
        return false;

    // In notes mode the reference goes through no length check and the body's own field is not
    // filled; SendDeal attaches the text to the accepted id.
    if (env.notesOn) {
        // Kept whole for the note; never sent.
        const char* ref = ChildText(command, "brokerref");
        deal.brokerRef = ref ? ref : "";
        return true;
    }
    const char* ref = ChildText(command, "brokerref");
    if (!ref) return true;
    deal.brokerRef = ref;
    // This has to follow the client look-up, since the permitted length can depend on how long the
    // client's code is.
    return ApplyBrokerRef(env, deal.brokerRef, AllowedRefLength(env.cache, deal.Security(), client->m_id), body,
                          output);
}

bool ReadDealAmount(const TiXmlElement& command, const DealAmount& amount, uint8_t decimals, int32_t& value,
                    std::string& output) {
    const char* text = ChildText(command, amount.name);
    if (!text) {
        // `value` is not written here, so the caller's default stands for an absent optional
        // amount.
        if (!amount.missing) return true;
        output = amount.missing;
        return false;
    }
    if (!IsNumber(text, false)) {
        output = amount.notNumber;
        return false;
    }
    // The parser reports trouble by throwing; ParseOrderAmount turns that into a refusal beginning
    // with the amount's label.
    return ParseOrderAmount([&] { return ParseValue(text, decimals, nullptr, 0, false, false); }, amount.label, value,
                            output);
}

uint8_t DealBoardDecimals(const NegotiatedDeal& deal) {
    // A security may have no pit for the board, and its default decimals then apply.
    const CPit* pit = deal.Security().FindPit(deal.Board());
    return pit ? pit->decimals : deal.Security().m_defaultDecimals;
}

bool ReadDealPrice(const TiXmlElement& command, NegotiatedDeal& deal, std::string& output) {
    const char* price = ChildText(command, "price");
    if (!price) {
        output = "Price not found.";
        return false;
    }
    if (!IsNumber(price, false)) {
        output = "Price have to be a number.";
        return false;
    }
    // Security and board come from the deal itself, so the price is read by the rules of the
    // instrument the order will carry.
    return ParseOrderAmount([&] { return ParseBoardValue(&deal.Security(), price, deal.Board(), true, false); },
                            "Price", deal.Body().price, output);
}

bool ReadDealQuantity(const TiXmlElement& command, NegotiatedDeal& deal, std::string& output) {
    // The server takes the quantity as 32 bits: a larger one is refused, not cut.
    uint64_t lots = 0;
    if (!ReadWholeNumber(ChildText(command, "quantity"), std::numeric_limits<uint32_t>::max(), kQuantityRefusals, lots,
                         output))
        return false;
    // Zero passes, because only an upper limit is checked: 4294967295 is accepted and 4294967296
    // is refused.
    deal.Body().quantity = static_cast<int64_t>(lots);
    return true;
}

bool ReadDealSettlement(const TiXmlElement& command, NegotiatedDeal& deal, std::string& output) {
    COrderBody& body = deal.Body();
    if (!ReadDealText(command, "settlecode", kSettleCodeLimit, "Specified settlecode is too long", body.settleCode,
                      output))
        return false;
    // The null second member makes the rate optional, so only a rate that is present can be
    // refused.
    return ReadDealAmount(command, {"refundrate", nullptr, "RefundRate have to be a number.", "RefundRate"},
                          kRefundRateDecimals, body.refundRate, output);
}

std::optional<uint32_t> SendDeal(const OrderCommandEnv& env, NegotiatedDeal& deal, std::string& output) {
    // The total is not part of what is sent; SendTransaction uses it to word a refusal.
    const int64_t total = deal.Body().quantity + deal.Body().hidden;
    const std::optional<TransactionReply> reply =
        SendTransaction(env, deal.transaction, &total, deal.Security().GetLotSize(deal.Board(), true), output);
    if (!reply) return std::nullopt;
    // The trade client stored the accepted order under the session's lock.
    const uint32_t id = reply->TransactionId();
    // The note is keyed by the transaction id, so it can be kept only once the order is accepted.
    // Outside notes mode, or with an empty reference, the call does nothing.
    KeepBrokerRefNote(env, deal.brokerRef, id);
    return id;
}

// The order of the steps decides which refusal a command with several errors gets: with both
// client and price missing, the answer is "Client not found."
std::optional<uint32_t> NewRpsOrder(const TiXmlElement& command, const OrderCommandEnv& env, std::string& output) {
    NegotiatedDeal deal;
    if (!StartDeal(command, env, TRN_NEWRPSORDER, deal, output)) return std::nullopt;
    if (!ReadDealParties(command, env, deal, output)) return std::nullopt;
    if (!ReadDealPrice(command, deal, output)) return std::nullopt;
    if (!ReadDealQuantity(command, deal, output)) return std::nullopt;
    if (!ReadDealSettlement(command, deal, output)) return std::nullopt;
    return SendDeal(env, deal, output);
}

bool NewRpsOrderCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    return RunInOrderFrame(context, "newrpsorder", output, [&](const OrderCommandEnv& env, std::string& out) {
        return NewRpsOrder(command, env, out);
    });
}

}  // namespace qxa
