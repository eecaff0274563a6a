/*
 * Answers list queries in two stages: the text is split and resolved to a set of security ids,
 * then one entry is built for each id from the security store. The set removes duplicates and
 * fixes the output order. Both list queries share the item lookup and stop at the first bad item,
 * before any entry is written. The single-security query skips the list and looks up by market and
 * code, with a rate lookup as its fallback.
 */
#include "cache/SecurityListQueries.h"

#include <optional>
#include <set>

#include "cache/CacheFunctions.h"
#include "cache/EdpRateOps.h"
#include "cache/SecurityOps.h"
#include "common/ErrorTexts.h"
#include "model/DecimalScale.h"
#include "model/FixedChars.h"
#include "model/MarketBits.h"

namespace qxa {

namespace {

constexpr uint32_t kTextBadParameter = 8;
constexpr uint32_t kTextBadParameters = 10;
constexpr uint32_t kTextBadInstrument = 27;
constexpr std::string_view kAllFutures = "FUT:*";
constexpr std::string_view kAllOptions = "OPT:*";

// The list's text starts with the item or has it after a ','.
bool NamesAll(std::string_view text, std::string_view item) {
    // The comma keeps "XFUT:*" from counting as "FUT:*". Only the start of an item is compared, so
    // "FUT:*X" passes here too; the caller's exact comparison then leaves it among the items to
    // look up.
    return text.substr(0, item.size()) == item || text.find(std::string(",") + std::string(item)) != text.npos;
}

void Refuse(std::string* error, uint32_t code, const char* first, const char* second = nullptr) {
    if (error) *error = ErrorCodeText(code, first, second);
}

// The security of a "board:code" item: none for an item not in two parts or a
// security not found (on the market of that name unless it is empty).
std::optional<CSecurityData> FindListed(const CacheStores& stores, std::string_view item, std::string_view marketName) {
    const size_t colon = item.find(':');
    // Exactly one colon is accepted: "A:B:C" is turned away rather than read as board "A" with
    // code "B:C".
    if (colon == item.npos || item.find(':', colon + 1) != item.npos) return std::nullopt;
    const std::string_view board = item.substr(0, colon);
    const std::string_view code = item.substr(colon + 1);
    if (board.empty() || code.empty()) return std::nullopt;
    // The wildcard board is passed on as an empty name.
    return GetSecurityByCode(stores, code, marketName, board == "*" ? std::string_view() : board);
}

// Reads the items into `selected`; false, with text 27, at the first bad one.
bool SelectListed(const CacheStores& stores, const std::vector<std::string_view>& items, std::string_view marketName,
                  std::string* error, std::set<uint16_t>& selected) {
    for (const std::string_view item : items) {
        const auto security = FindListed(stores, item, marketName);
        if (!security) {
            // The item is a slice of the list and has no terminator of its own, so a temporary
            // string supplies one; it lives until the call returns.
            Refuse(error, kTextBadInstrument, "szSecList", std::string(item).c_str());
            return false;
        }
        // An item named twice adds nothing. Ids gathered before a bad item stay in the set, but
        // both callers return without using them.
        selected.insert(security->m_wSymbol);
    }
    return true;
}

template <size_t N>
void PrimaryBoardCode(const CSecurityData& security, std::array<char, N>& out) {
    // When the primary board is not found, the output is left as it was. The array sizes must
    // agree, as the whole array is assigned.
    if (const CPit* pit = security.FindPit(security.GetPrimaryBoardId())) out = pit->boardCode;
}

uint8_t PrimaryDecimals(const CSecurityData& security) {
    const CPit* pit = security.FindPit(security.GetPrimaryBoardId());
    return pit ? pit->decimals : security.m_defaultDecimals;
}

CDepositEntry DepositOf(const CSecurityData& s) {
    CDepositEntry e;
    PrimaryBoardCode(s, e.boardCode);
    e.code = s.m_code;
    if (IsFortsFuture(s)) {
        // Deposits are held in hundredths: 125050 becomes 1250.5. A future's buy deposit comes
        // first, while for an option the sell deposit does, and only an option sets the third
        // value.
        e.firstDeposit = double(s.m_futBuyDeposit) / 100.0;
        e.secondDeposit = double(s.m_futSellDeposit) / 100.0;
    } else {
        e.firstDeposit = double(s.m_optSellDeposit) / 100.0;
        e.secondDeposit = double(s.m_optBuyDeposit) / 100.0;
        e.thirdValue = double(s.m_optBuyerDeposit) / 100.0;
    }
    // Prices are integers counted in the main board's decimals: with two decimals, 12345 becomes
    // 123.45.
    const double scale = Pow10Inverse(s.GetBoardDecimals(s.GetMainBoardId()));
    e.firstPrice = double(s.m_minPrice) * scale;
    e.secondPrice = double(s.m_maxPrice) * scale;
    return e;
}

}  // namespace

// The items are views into the text, so the caller must keep that text alive while using them.
std::vector<std::string_view> SplitSecurityList(std::string_view text) {
    std::vector<std::string_view> items;
    size_t from = 0;
    while (from <= text.size()) {
        size_t comma = text.find(',', from);
        // The last item ends at the text's end, and the next start then lies past it, which ends
        // the loop. For "A:B,,C:D" the starts are 0, 4, 5 and 9; the empty item at 4 is skipped.
        if (comma == text.npos) comma = text.size();
        if (comma > from) items.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    return items;
}

int32_t GetDerivativesDeposits(const CacheStores& stores, const char* secList, std::string* error,
                               std::vector<CDepositEntry>& out) {
    // Cleared before any check, so a refused query leaves no entries from an earlier call.
    out.clear();
    // A null list becomes an empty text and so selects both kinds.
    const std::string_view text = secList ? secList : "";
    const bool allFutures = text.empty() || NamesAll(text, kAllFutures);
    const bool allOptions = text.empty() || NamesAll(text, kAllOptions);
    std::set<uint16_t> selected;
    if (allFutures || allOptions) {
        for (const auto& [secid, security] : stores.securities.BySecid()) {
            if ((allFutures && IsFortsFuture(*security)) || (allOptions && IsFortsOption(*security)))
                selected.insert(secid);
        }
    }
    // With both kinds taken whole, the other items are not read, so a bad one among them is not
    // refused.
    if (!(allFutures && allOptions)) {
        std::vector<std::string_view> items;
        for (const std::string_view item : SplitSecurityList(text)) {
            // A wildcard already served by the scan above is dropped here; it is not a code that
            // the lookup could resolve.
            if ((allFutures && item == kAllFutures) || (allOptions && item == kAllOptions)) continue;
            items.push_back(item);
        }
        if (!SelectListed(stores, items, "FORTS", error, selected)) return kQueryBadParameter;
    }
    // A list of commas alone ends here: it is not empty text, yet it yields no items to refuse.
    if (selected.empty()) return kQueryNothingSelected;
    for (const uint16_t secid : selected) {
        if (const CSecurity* security = stores.securities.Get(secid)) out.push_back(DepositOf(*security));
    }
    return 0;
}

int32_t GetClientSecurityRights(const CacheStores& stores, const char* clientCode, const char* secList,
                                std::string* error, std::vector<CSecurityRightsEntry>& out,
                                const TemplateFlagsFn& templateFlags) {
    out.clear();
    const auto client = stores.clients.FindClientByCode(clientCode ? clientCode : "");
    if (!client) {
        Refuse(error, kTextBadParameter, "szClient");
        return kQueryBadParameter;
    }
    const std::vector<std::string_view> items = SplitSecurityList(secList ? secList : "");
    if (items.empty()) {
        // A null list, an empty one and one of commas alone all arrive here. Unlike the deposits
        // query, this one does not take an empty list as everything.
        Refuse(error, kTextBadInstrument, "szSecList", "");
        return kQueryBadParameter;
    }
    std::set<uint16_t> selected;
    if (!SelectListed(stores, items, "", error, selected)) return kQueryBadParameter;
    if (selected.empty()) return kQueryNothingSelected;
    constexpr uint32_t kFourRights = kRightTradeable | kRightMarketOrders | kRightShortSales | kRightMarginBuys;
    for (const uint16_t secid : selected) {
        const CSecurity* security = stores.securities.Get(secid);
        if (!security) continue;
        CSecurityRightsEntry e;
        PrimaryBoardCode(*security, e.boardCode);
        e.code = security->m_code;
        // The mask keeps any other right bits out of the entry.
        e.rights = GetSecurityRights(stores, static_cast<int32_t>(client->m_id), secid, templateFlags) & kFourRights;
        out.push_back(e);
    }
    return 0;
}

int32_t GetSecurityTradingInfo(const CacheStores& stores, const char* secCode, uint32_t marketBit, std::string* error,
                               CSecurityTradingInfo& out) {
    const uint8_t market = BitToMarket(marketBit);
    // The bit is checked before the lookup, so a bad market is reported by itself and not as an
    // unknown code.
    if (market == kNoMarketForBit) {
        Refuse(error, kTextBadParameter, "Market");
        return kQueryBadParameter;
    }
    const std::string_view code = secCode ? secCode : "";
    if (const auto security = stores.securities.FindSecurity(market, code)) {
        out.decimals = PrimaryDecimals(*security);
        out.firstValue = security->m_priceValue;
        out.secondValue = security->m_rateValue;
        return 0;
    }
    // The dollar's rate stands in for its exchange instrument the cache does not hold.
    if (code == "USD000UTSTOM" && market == 15) {
        // Tried only after the store lookup fails, so a held instrument takes precedence. Without
        // a rate, control falls through to the refusal below.
        if (const auto rate = GetEdpRate(stores, "USD")) {
            out.decimals = rate->decimals;
            out.firstValue = out.secondValue = rate->rate;
            return 0;
        }
    }
    Refuse(error, kTextBadParameters, "szSecCode", "Market");
    return kQueryBadParameter;
}

}  // namespace qxa
