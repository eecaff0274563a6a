/*
 * Reads two kinds of REPO command into a negotiated deal, field by field, and sends it. Each
 * reader returns false with its reason in the output text, so the first bad field ends the command
 * and SendDeal is reached only when all of them passed. StartDeal has to come first, since the
 * readers rely on the deal it set up, for instance for the board's decimals. The handlers run this
 * inside the order frame, which supplies the environment.
 */
#include "commands/RepoCommands.h"

#include <limits>

#include "commands/NegotiatedCommands.h"
#include "model/Pit.h"
#include "model/TradeCodes.h"

namespace qxa {

namespace {

// The deal's value is read with two decimals whatever the board, while the rate and the discounts
// take the board's own number.
constexpr uint8_t kValueDecimals = 2;

bool ReadRepoRate(const TiXmlElement& command, NegotiatedDeal& deal, std::string& output) {
    return ReadDealAmount(command, {"reporate", "RepoRate not found.", "RepoRate have to be a number.", "RepoRate"},
                          DealBoardDecimals(deal), deal.Body().repoRate, output);
}

// Read into a local first, so the body changes only when the whole reading succeeded.
bool ReadRepoValue(const TiXmlElement& command, NegotiatedDeal& deal, std::string& output) {
    int32_t value = 0;
    if (!ReadDealAmount(command, {"value", "Value not found.", "Value have to be a number.", "Value"}, kValueDecimals,
                        value, output))
        return false;
    deal.Body().value = value;
    return true;
}

// The term is optional: without the element the body keeps the value it had. The limit is
// 2147483647, so 2147483648 is refused although the unsigned field could hold it, and the cast
// below loses nothing.
bool ReadRepoTerm(const TiXmlElement& command, NegotiatedDeal& deal, std::string& output) {
    const char* text = ChildText(command, "repoterm");
    if (!text) return true;
    // The server reads the term as a signed 32-bit count: a larger one is
    // refused rather than sent as a negative term.
    uint64_t term = 0;
    if (!ReadWholeNumber(text, std::numeric_limits<int32_t>::max(),
                         {"", "Repoterm have to be a number.", "Repoterm value is out of range."}, term, output))
        return false;
    deal.Body().repoTerm = static_cast<uint32_t>(term);
    return true;
}

// No text is given for a missing discount, unlike the rate and the value. The chain stops at the
// first failure; discounts read before it are already in the body, but the caller then drops the
// deal unsent.
bool ReadDiscounts(const TiXmlElement& command, NegotiatedDeal& deal, std::string& output) {
    const uint8_t decimals = DealBoardDecimals(deal);
    COrderBody& body = deal.Body();
    return ReadDealAmount(command, {"startdiscount", nullptr, "Startdiscount have to be a number.", "Startdiscount"},
                          decimals, body.startDiscount, output) &&
           ReadDealAmount(command, {"lowerdiscount", nullptr, "Lowerdiscount have to be a number.", "Lowerdiscount"},
                          decimals, body.lowerDiscount, output) &&
           ReadDealAmount(command, {"upperdiscount", nullptr, "Upperdiscount have to be a number.", "Upperdiscount"},
                          decimals, body.upperDiscount, output);
}

bool ReadBlockSecurities(const TiXmlElement& command, NegotiatedDeal& deal, std::string& output) {
    const char* text = ChildText(command, "blocksecurities");
    if (text && text[0] != 'Y' && text[0] != 'N') {
        output = "Blocksecurities can be only 'Y' or 'N'.";
        return false;
    }
    // A missing element is sent as an explicit 'N'.
    deal.Body().blockSecurities = text ? text[0] : 'N';
    return true;
}

}  // namespace

// The plain REPO order carries a price and a rate, but no term, value or discounts. The board
// check stands before the field readers, so a security that cannot be traded this way is refused
// before any field is looked at.
std::optional<uint32_t> NewRepoOrder(const TiXmlElement& command, const OrderCommandEnv& env, std::string& output) {
    NegotiatedDeal deal;
    if (!StartDeal(command, env, TRN_NEWRPSREPO, deal, output)) return std::nullopt;
    // Any board of the security that takes REPO orders will do: the order goes
    // to the board the command named.
    if (deal.Security().FindBoardForKind(TRN_NEWRPSREPO, false, false) == kBoardNone) {
        output = "Specified security can't be traded.";
        return std::nullopt;
    }
    if (!ReadDealParties(command, env, deal, output)) return std::nullopt;
    if (!ReadDealPrice(command, deal, output)) return std::nullopt;
    if (!ReadDealQuantity(command, deal, output)) return std::nullopt;
    if (!ReadDealSettlement(command, deal, output)) return std::nullopt;
    if (!ReadRepoRate(command, deal, output)) return std::nullopt;
    return SendDeal(env, deal, output);
}

// Takes a value, a term, discounts and the blocking flag in place of a price. The order of the
// calls decides which refusal the caller sees: with both `repoterm` and `reporate` malformed, the
// text is the one about the term.
std::optional<uint32_t> NewExtRepoOrder(const TiXmlElement& command, const OrderCommandEnv& env, std::string& output) {
    NegotiatedDeal deal;
    if (!StartDeal(command, env, TRN_NEWEXTREPO, deal, output)) return std::nullopt;
    if (!ReadDealParties(command, env, deal, output)) return std::nullopt;
    if (!ReadDealQuantity(command, deal, output)) return std::nullopt;
    if (!ReadDealSettlement(command, deal, output)) return std::nullopt;
    if (!ReadRepoValue(command, deal, output)) return std::nullopt;
    if (!ReadRepoTerm(command, deal, output)) return std::nullopt;
    if (!ReadDiscounts(command, deal, output)) return std::nullopt;
    if (!ReadBlockSecurities(command, deal, output)) return std::nullopt;
    if (!ReadRepoRate(command, deal, output)) return std::nullopt;
    return SendDeal(env, deal, output);
}

bool NewRepoOrderCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    // The lambda writes its reason to the frame's own `out`, not to `output`, which is handed to
    // the frame separately.
    return RunInOrderFrame(context, "newrepoorder", output, [&](const OrderCommandEnv& env, std::string& out) {
        return NewRepoOrder(command, env, out);
    });
}

bool NewExtRepoOrderCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    return RunInOrderFrame(context, "newextrepoorder", output, [&](const OrderCommandEnv& env, std::string& out) {
        return NewExtRepoOrder(command, env, out);
    });
}

}  // namespace qxa
