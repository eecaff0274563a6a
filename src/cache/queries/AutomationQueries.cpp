/*
 * Answers a polling host that keeps its own state between calls: a message position, a set of seen
 * ids, and a version for each board's values or book. The functions compare that state with the
 * stores, copy out what is new and move the state forward. Look-ups by code first find a copy of
 * the security's data, then fetch the held security by its id, since the board's values and quotes
 * hang on that one.
 */
#include "cache/queries/AutomationQueries.h"

#include <algorithm>
#include <map>

#include "cache/ops/SecurityOps.h"
#include "cache/securities/Security.h"
#include "cache/stores/CacheStores.h"

namespace qxa {

namespace {

// A board without a pit uses the security's default decimals.
uint8_t DecimalsOf(const CSecurityData& security, uint16_t board) {
    const CPit* pit = security.FindPit(board);
    return pit ? pit->decimals : security.m_defaultDecimals;
}

// The security's board of a kind, or `fallback` decimals without one.
uint8_t KindDecimals(const CSecurityData& security, uint16_t kind, uint8_t fallback) {
    const uint16_t board = security.FindBoardForKind(kind, false, false);
    return board == 65535 ? fallback : DecimalsOf(security, board);
}

int32_t FillValues(const CacheStores& stores, const CSecurity& security, uint16_t board, SymbolValues& out,
                   uint32_t& version) {
    // Copied on each call, even when the values have not changed; only the part below depends on
    // the version.
    out.security = static_cast<const CSecurityData&>(security);
    const CSymbolData* data = security.Symbols().Find(board);
    // Returns 1 as well, since the security is known. The caller tells new values from old by
    // whether `version` moved.
    if (!data || data->m_valuesVersion == version) return 1;
    version = data->m_valuesVersion;
    out.values = data->m_values;
    out.decimals[0] = DecimalsOf(security, board);
    // Order matters, as each figure may serve as a later fallback: with 2 decimals on the board
    // and no board of kind 4 this gives 2, and a missing kind 5 then takes that 2.
    out.decimals[1] = KindDecimals(security, 4, out.decimals[0]);
    out.decimals[2] = KindDecimals(security, 5, out.decimals[1]);
    out.decimals[3] = KindDecimals(security, 14, out.decimals[1]);
    out.columns = stores.lists.SymbolColumns();
    // The host may pass the same `out` again, so positions from an earlier call are dropped. A
    // column with a negative index gets no entry.
    out.columnIndex.clear();
    for (const CSymbolColumn& column : out.columns) {
        const int32_t index = stores.lists.GetSymbolColumnIndex(column.id);
        if (index >= 0) out.columnIndex[column.id] = index;
    }
    return 1;
}

}  // namespace

std::vector<CServerMessage> GetNewMessages(const CacheStores& stores, int32_t& start) {
    const auto count = static_cast<int32_t>(stores.messages.GetMessageCount());
    // A start beyond the end, such as 7 with 5 messages, becomes 5 and gives an empty list.
    start = std::clamp(start, 0, count);
    std::vector<CServerMessage> out;
    for (int32_t i = start; i < count; ++i) {
        CServerMessage message;
        if (stores.messages.GetMessageAt(i, &message)) out.push_back(message);
    }
    // Moves past messages that could not be read too, so they are not tried again.
    start = count;
    return out;
}

std::vector<uint16_t> GetSecurityIdList(const CacheStores& stores, bool newOnly, std::map<uint16_t, bool>& seen) {
    std::vector<uint16_t> out;
    for (const auto& [secid, security] : stores.securities.BySecid()) {
        // With newOnly off, ids seen before are returned again, and `seen` is still filled for
        // later calls.
        if (newOnly && seen.count(secid)) continue;
        out.push_back(secid);
        seen[secid] = true;
    }
    return out;
}

int32_t GetSymbolValuesByCode(const CacheStores& stores, std::string_view boardCode, std::string_view secCode,
                              SymbolValues& out, uint32_t& version) {
    const std::optional<CSecurityData> found = GetSecurityByCode(stores, secCode, "", boardCode);
    if (!found) return 0;
    const CSecurity* security = stores.securities.Get(found->m_wSymbol);
    if (!security) return 0;
    return FillValues(stores, *security, security->FindBoardByCode(boardCode), out, version);
}

int32_t GetSymbolValuesById(const CacheStores& stores, uint16_t secid, SymbolValues& out, uint32_t& version,
                            uint16_t board) {
    const CSecurity* security = stores.securities.Get(secid);
    // Stricter than the look-up by code: a board without symbol data gives 0 here, while
    // FillValues alone would give 1.
    if (!security || !security->Symbols().Find(board)) return 0;
    return FillValues(stores, *security, board, out, version);
}

int32_t GetBookByCode(const CacheStores& stores, std::string_view boardCode, std::string_view secCode,
                      std::vector<CQuoteEntry>& lines, uint32_t& version, uint8_t& decimals) {
    const std::optional<CSecurityData> found = GetSecurityByCode(stores, secCode, "", boardCode);
    if (!found || found->GetQuotesType(false) != 1 || !found->HasBoardFlag2(boardCode)) return 0;
    const uint16_t board = found->FindBoardByCode(boardCode);
    const CSecurity* security = stores.securities.Get(found->m_wSymbol);
    if (board >= 65535 || !security) return 0;
    const CSymbolData* data = security->Symbols().Find(board);
    // Up to this point `lines`, `version` and `decimals` are untouched, so a host that gets 0 for
    // an unchanged book keeps its earlier copy.
    if (!data || data->m_bookVersion == version) return 0;
    version = data->m_bookVersion;
    decimals = board == 0 ? 1 : DecimalsOf(*found, board);
    // Keyed by price, so the lines come out in ascending key order.
    std::map<uint32_t, CQuoteEntry> table;
    security->Symbols().BuildQuotes(table, board, kQuotesFromTable);
    lines.clear();
    for (const auto& [price, entry] : table) lines.push_back(entry);
    // A book that has become empty also returns 0, but with `version` moved and `lines` cleared.
    return static_cast<int32_t>(lines.size());
}

int32_t UnusedCacheQuery(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

}  // namespace qxa
