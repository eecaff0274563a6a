/*
 * Lets a reader poll one board of a security and copy its lines only when they changed. The reader
 * keeps a version number: the two test functions compare it with the board's counters, and
 * GetSymbolUpdate copies the lines and moves it on. Book and values have separate counters, so a
 * version from one must not be compared with the other.
 */
#include "cache/queries/SymbolUpdates.h"

#include <map>

#include "cache/securities/Security.h"
#include "cache/stores/CacheStores.h"

namespace qxa {

namespace {

// A non-null result implies that `security` was set too, which is why callers test only the board
// data.
const CSymbolData* BoardOf(const CacheStores& stores, uint16_t secid, uint16_t board, const CSecurity** security) {
    *security = stores.securities.Get(secid);
    return *security ? (*security)->Symbols().Find(board) : nullptr;
}

}  // namespace

int32_t GetSymbolUpdate(const CacheStores& stores, uint16_t secid, std::vector<CQuoteEntry>& lines, uint32_t& version,
                        uint8_t& decimals, uint16_t board, uint8_t mode) {
    const CSecurity* security = nullptr;
    const CSymbolData* data = BoardOf(stores, secid, board, &security);
    if (!data) return 0;
    const CPit* pit = security->FindPit(board);
    // Written before the version test, so the caller gets the decimals even when there is nothing
    // new.
    decimals = pit ? pit->decimals : security->m_defaultDecimals;
    const uint32_t current = mode == kSymbolBook ? data->m_bookVersion : data->m_valuesVersion;
    // Any difference counts, not just a higher number. A caller at 7 with the board at 9 gets the
    // lines and 9; the next call returns 0 and leaves `lines` alone.
    if (current == version) return 0;
    version = current;
    std::map<uint32_t, CQuoteEntry> table;
    if (mode == kSymbolBook)
        security->Symbols().BuildQuotes(table, board,
                                        security->GetQuotesType(false) == 2 ? kQuotesFromBook : kQuotesFromTable);
    else
        security->Symbols().BuildQuotes(table, board, 0, stores.lists.GetValueColumns());
    lines.clear();
    lines.reserve(table.size());
    // The map hands the lines over in ascending key order. An empty table also returns 0, but with
    // `lines` cleared and the version moved on.
    for (const auto& [price, entry] : table) lines.push_back(entry);
    return static_cast<int32_t>(lines.size());
}

bool IsBookChanged(const CacheStores& stores, uint16_t secid, uint32_t version, uint16_t board) {
    const CSecurity* security = nullptr;
    const CSymbolData* data = BoardOf(stores, secid, board, &security);
    return data && data->m_bookVersion != version;
}

bool IsSymbolChanged(const CacheStores& stores, uint16_t secid, uint32_t version, uint16_t board) {
    const CSecurity* security = nullptr;
    const CSymbolData* data = BoardOf(stores, secid, board, &security);
    if (!data) return false;
    // The quotes type decides which counter is compared: type 0 uses the values version, any other
    // the book version.
    const bool book = security->GetQuotesType(false) != 0;
    return (book ? data->m_bookVersion : data->m_valuesVersion) != version;
}

}  // namespace qxa
