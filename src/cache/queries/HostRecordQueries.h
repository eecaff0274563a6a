#pragma once
// Copies of cache records an automation host takes: the results of its
// transactions the cache kept for orders it holds, and the client rows. The
// caller holds the cache's lock (CTSCache::Write for the first, which takes
// what it copies out; CTSCache::Read for the second).
#include <cstdint>
#include <optional>
#include <vector>

#include "cache/queries/HostQueryRecords.h"
#include "cache/stores/CacheStores.h"
#include "model/ClientRecord.h"

namespace qxa {

// For each id in order, the kept results of that transaction (of every kind)
// are copied out and dropped, and the id leaves `ids`; ids without a result
// stay. None when no id matched.
std::optional<std::vector<CTransactionResultCopy>> TakeTransactionResults(CacheStores& stores,
                                                                          std::vector<uint64_t>& ids);

// One row per client, in the table's order; the number of clients.
int32_t GetClientRows(const CacheStores& stores, int32_t unused, std::vector<CClientInfoShort>& out);

}  // namespace qxa
