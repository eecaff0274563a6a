#pragma once
// Copies of the cache's data for an automation host: new messages from a
// position, security ids not seen before, a board's values and book when they
// changed since the version the host keeps.
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "cache/securities/QuoteEntry.h"
#include "model/ReferenceRecords.h"
#include "model/SecurityData.h"
#include "model/ServerMessage.h"

namespace qxa {

struct CacheStores;

// The messages from `start` (clamped to 0 .. their count) to the end; `start`
// then equals the count.
std::vector<CServerMessage> GetNewMessages(const CacheStores& stores, int32_t& start);

// The security ids in order; with newOnly those not in `seen`. Each id taken is
// entered in `seen`.
std::vector<uint16_t> GetSecurityIdList(const CacheStores& stores, bool newOnly, std::map<uint16_t, bool>& seen);

// A board's values with what reading them takes: the parameter columns, their
// positions by parameter id, and the decimals of the board and of the security's
// boards of kinds 4, 5 and 14 (each the previous one when there is none).
struct SymbolValues {
    std::optional<CSecurityData> security;
    std::vector<int32_t> values;
    std::vector<CSymbolColumn> columns;
    std::map<uint8_t, int32_t> columnIndex;
    uint8_t decimals[4] = {};
};
// 1 when the security is known (its values filled in only when the board's
// values version differs from `version`, which then takes the new one), else 0.
int32_t GetSymbolValuesByCode(const CacheStores& stores, std::string_view boardCode, std::string_view secCode,
                              SymbolValues& out, uint32_t& version);
// The same by id and board; 0 also when the board does not resolve.
int32_t GetSymbolValuesById(const CacheStores& stores, uint16_t secid, SymbolValues& out, uint32_t& version,
                            uint16_t board);

// The quote table of a security of quotes type 1 on a board of that code when
// its book version differs from `version`: the lines copied, 0 when nothing
// changed or there is no such book.
int32_t GetBookByCode(const CacheStores& stores, std::string_view boardCode, std::string_view secCode,
                      std::vector<CQuoteEntry>& lines, uint32_t& version, uint8_t& decimals);

// A query of eight arguments the interface keeps and that does nothing: 0.
int32_t UnusedCacheQuery(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);

}  // namespace qxa
