/*
 * Copies the reference lists, column positions and server version out of the cache, then adds the
 * language and the UTC zone, so later cache changes do not reach the result.
 */
#include "tradeclient/records/ReaderContext.h"

#include <array>

#include "cache/stores/TSCache.h"
#include "common/ProcessSwitches.h"

namespace qxa {

ReaderContext MakeReaderContext(const CTSCache& cache) {
    ReaderContext lists;
    std::array<int32_t, 256> positions;
    positions.fill(-1);
    // One read for all the lists, so that they are of one moment.
    cache.Read([&](const CacheStores& s) {
        lists.markets = s.lists.Markets();
        lists.secTypes = s.lists.SecTypes();
        lists.boards = s.lists.Boards();
        for (const CSymbolColumn& column : s.lists.SymbolColumns()) {
            // A repeated id finds its position already set and is not looked up again.
            if (positions[column.id] < 0) positions[column.id] = s.lists.GetSymbolColumnIndex(column.id);
        }
        lists.systemVersion = s.session.serverSysVersion;
    });
    // Captured by value, as the lambda outlives the local array.
    lists.columnIndex = [positions](uint8_t id) { return positions[id]; };
    lists.english = LanguageSwitch.load() == 1;
    FindTimeZone("UTC", lists.utc);
    lists.now = 0;  // now
    return lists;
}

}  // namespace qxa
