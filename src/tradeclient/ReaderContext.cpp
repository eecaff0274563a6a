/*
 * Gathers from the cache the lists and settings that the record readers look things up in, as they
 * stand at the time of the call.
 */
#include "tradeclient/ReaderContext.h"

#include <array>

#include "cache/TSCache.h"
#include "common/ProcessSwitches.h"

namespace qxa {

ReaderContext MakeReaderContext(const CTSCache& cache) {
    ReaderContext lists;
    lists.markets = cache.GetMarkets();
    lists.secTypes = cache.GetSecTypes();
    lists.boards = cache.GetBoards();
    const std::vector<CSymbolColumn> columns = cache.GetSymbolColumns();
    std::array<int32_t, 256> positions;
    positions.fill(-1);
    for (const CSymbolColumn& column : columns) {
        if (positions[column.id] < 0) positions[column.id] = cache.GetSymbolColumnIndex(column.id);
    }
    // The table is captured by value, so the lookup outlives this function; its 256 places cover
    // every uint8_t id, and an id without a column gives -1.
    lists.columnIndex = [positions](uint8_t id) { return positions[id]; };
    lists.systemVersion = cache.GetServerSysVersion();
    lists.english = LanguageSwitch.load() == 1;
    FindTimeZone("UTC", lists.utc);
    lists.now = 0;  // now
    return lists;
}

}  // namespace qxa
