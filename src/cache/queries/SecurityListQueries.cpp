/*
 * Turns list texts from a host into securities and reads their deposits, rights or trading values
 * from the stores. A list is split by Items, each item is resolved by FindItem through
 * ListedItems, and the ids are sorted and made unique before any entry is built. SelectDerivatives
 * adds whole classes of futures and options to that path, and GetDerivativesDeposits builds on its
 * selection. Failures come back as a code, with a text in `error` for a bad parameter.
 */
#include "cache/queries/SecurityListQueries.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "cache/ops/SecurityOps.h"
#include "cache/queries/ClientRights.h"
#include "cache/queries/HostQueryRecords.h"
#include "cache/rates/EdpRateOps.h"
#include "cache/stores/CacheFunctions.h"
#include "cache/stores/CacheStores.h"
#include "common/ErrorTexts.h"
#include "model/FixedChars.h"
#include "model/MarketBits.h"

namespace qxa {

namespace {

constexpr int32_t kOk = 0;
constexpr uint32_t kTextBadParameter = 8;
constexpr uint32_t kTextBadParameters = 10;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The list's items; empty ones are passed over, as a tokenizer does.
std::vector<std::string_view> Items(std::string_view list) {
    // The views point into the caller's text and must not outlive it.
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        const std::string_view item =
            Trim(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (!item.empty()) out.push_back(item);
        // Tested after the push so that the last item, which no comma follows, is kept.
        // "A:x,,B:y," gives two items.
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

// The selection is a set: each security once, in security-id order.
void SortUnique(std::vector<uint16_t>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// The item must open the text or directly follow a comma, so "SPBFUT:*" does not count as "FUT:*".
bool Names(std::string_view list, std::string_view item) {
    return list.substr(0, item.size()) == item || list.find(std::string(",") + std::string(item)) != std::string::npos;
}

// The security of a board-and-code item; none for an item that is not exactly two parts.
std::optional<CSecurityData> FindItem(const CacheStores& stores, std::string_view item, std::string_view market) {
    const size_t colon = item.find(':');
    // Exactly one colon is accepted: "x" and "a:b:c" are both refused.
    if (colon == std::string_view::npos || item.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
    const std::string_view board = Trim(item.substr(0, colon));
    const std::string_view code = Trim(item.substr(colon + 1));
    if (board.empty() || code.empty()) return std::nullopt;
    // An empty board stands for the "*" of the list text, which is any board.
    return GetSecurityByCode(stores, code, market, board == "*" ? std::string_view() : board);
}

// The listed securities in order; an item refused ends the list with text 27.
int32_t ListedItems(const CacheStores& stores, std::string_view list, std::string_view market, bool skipAll,
                    std::vector<uint16_t>& out, std::string& error) {
    for (const std::string_view item : Items(list)) {
        // The caller has already added these classes as a whole; looked up as an item, "FUT:*"
        // would mean a security with the code "*".
        if (skipAll && (item == "FUT:*" || item == "OPT:*")) continue;
        const std::optional<CSecurityData> security = FindItem(stores, item, market);
        if (!security) {
            // The view is not null-terminated at the item's end, so a string is made of it for the
            // text; it lives until the call is over.
            error = ErrorCodeText(kTextInvalidInstrument, "szSecList", std::string(item).c_str());
            // Ids found before the refused item remain in `out`, so callers have to go by the
            // result, not by the contents.
            return kQueryBadParameter;
        }
        out.push_back(security->m_wSymbol);
    }
    return kOk;
}

void SetPrimaryBoard(const CSecurityData& security, std::array<char, 8>& board) {
    // Without a primary board the entry's board text stays empty.
    if (const CPit* pit = security.FindPit(kBoardPrimary)) SetFixedChars(board, FixedCharsView(pit->boardCode));
}

// The power is a double, so the division keeps the fraction: 12345 with 2 decimals gives 123.45.
double InPriceUnits(int32_t value, uint8_t decimals) { return value / std::pow(10.0, decimals); }

}  // namespace

int32_t SelectDerivatives(const CacheStores& stores, const char* list, std::vector<uint16_t>& out, std::string& error) {
    const std::string_view text = list ? std::string_view(list) : std::string_view();
    // A null or empty list sets both flags, so the whole selection comes from the loop below.
    const bool allFutures = text.empty() || Names(text, "FUT:*");
    const bool allOptions = text.empty() || Names(text, "OPT:*");
    out.clear();
    if (allFutures || allOptions) {
        for (const auto& [secid, security] : stores.securities.BySecid()) {
            if ((allFutures && IsFortsFuture(*security)) || (allOptions && IsFortsOption(*security)))
                out.push_back(secid);
        }
    }
    // Once both classes are taken the list is not read item by item. With "FUT:*" alone it still
    // is, so single options can be named beside it.
    if (!(allFutures && allOptions)) {
        const int32_t listed = ListedItems(stores, text, "FORTS", true, out, error);
        if (listed != kOk) return listed;
    }
    // A future named in the list and also covered by "FUT:*" was pushed twice; this leaves it
    // once.
    SortUnique(out);
    return out.empty() ? kQueryNothingSelected : kOk;
}

int32_t GetDerivativesDeposits(const CacheStores& stores, const char* list, std::vector<CDepositEntry>& out,
                               std::string& error) {
    std::vector<uint16_t> selected;
    out.clear();
    // Selecting into a local vector leaves `out` empty when the list is refused.
    const int32_t result = SelectDerivatives(stores, list, selected, error);
    if (result != kOk) return result;
    for (const uint16_t secid : selected) {
        const CSecurity* security = stores.securities.Get(secid);
        if (!security) continue;
        CDepositEntry entry;
        SetPrimaryBoard(*security, entry.board);
        SetFixedChars(entry.code, FixedCharsView(security->m_code));
        if (IsFortsFuture(*security)) {
            // Amounts are held in hundredths: 123456 becomes 1234.56. `third` keeps its 0 for a
            // future.
            entry.first = security->m_futBuyDeposit / 100.0;
            entry.second = security->m_futSellDeposit / 100.0;
        } else {
            // The order is not that of a future: here the sell amount comes first and the buy
            // amount second.
            entry.first = security->m_optSellDeposit / 100.0;
            entry.second = security->m_optBuyDeposit / 100.0;
            entry.third = security->m_optBuyerDeposit / 100.0;
        }
        const uint8_t decimals = security->GetDecimals();
        entry.minPrice = InPriceUnits(security->m_minPrice, decimals);
        entry.maxPrice = InPriceUnits(security->m_maxPrice, decimals);
        out.push_back(entry);
    }
    return kOk;
}

int32_t GetClientSecurityRights(const CacheStores& stores, const char* client, const char* list,
                                std::vector<CRightsEntry>& out, std::string& error) {
    out.clear();
    const std::optional<CClient> found = stores.clients.FindClientByCode(client ? client : "");
    if (!found) {
        error = ErrorCodeText(kTextBadParameter, "szClient");
        return kQueryBadParameter;
    }
    std::vector<uint16_t> listed;
    const std::string_view text = list ? std::string_view(list) : std::string_view();
    // Texts such as "" or " , " hold no item and are refused here as a bad parameter, before
    // ListedItems could pass them as a valid empty list.
    if (Items(text).empty()) {
        error = ErrorCodeText(kTextInvalidInstrument, "szSecList", "");
        return kQueryBadParameter;
    }
    // No market is given and the class items are not passed over, so here "FUT:*" is resolved like
    // any other item.
    const int32_t result = ListedItems(stores, text, {}, false, listed, error);
    if (result != kOk) return result;
    SortUnique(listed);
    for (const uint16_t secid : listed) {
        const CSecurity* security = stores.securities.Get(secid);
        if (!security) continue;
        CRightsEntry entry;
        SetPrimaryBoard(*security, entry.board);
        SetFixedChars(entry.code, FixedCharsView(security->m_code));
        // No template lookup is passed, so no template mask narrows these rights. The 15 keeps the
        // four bits that CRightsEntry describes.
        entry.rights = GetSecurityRights(stores, static_cast<int32_t>(found->m_id), secid) & 15;
        out.push_back(entry);
    }
    return out.empty() ? kQueryNothingSelected : kOk;
}

// On failure `decimals`, `first` and `second` keep the caller's values; only `error` is written.
int32_t GetSecurityTradingInfo(const CacheStores& stores, const char* code, uint32_t marketBit, uint8_t& decimals,
                               int32_t& first, int32_t& second, std::string& error) {
    const uint8_t market = BitToMarket(marketBit);
    if (market == kNoMarketForBit) {
        error = ErrorCodeText(kTextBadParameter, "Market");
        return kQueryBadParameter;
    }
    const std::string_view text = code ? std::string_view(code) : std::string_view();
    if (const std::optional<CSecurityData> security = stores.securities.FindSecurity(market, text)) {
        const CPit* primary = security->FindPit(kBoardPrimary);
        decimals = primary ? primary->decimals : security->m_defaultDecimals;
        first = security->m_priceValue;
        second = security->m_rateValue;
        return kOk;
    }
    // Reached only when no such security is held, so a cached one takes precedence over the rate.
    // Without a rate it ends in the same error as an unknown code.
    if (text == "USD000UTSTOM" && market == 15) {
        if (const std::optional<EdpRateValue> rate = GetEdpRate(stores, "USD")) {
            decimals = rate->decimals;
            first = second = rate->rate;
            return kOk;
        }
    }
    error = ErrorCodeText(kTextBadParameters, "szSecCode", "Market");
    return kQueryBadParameter;
}

}  // namespace qxa
