#pragma once
// The Ready loop's poll intervals: a table of eight intervals from the data refresh
// period up to one second, indexed by the load level (0..7) the server reports with
// each main data reply, so that a busier server is polled less often.
#include <array>
#include <cstdint>

namespace qxa {

using RefreshTable = std::array<uint16_t, 8>;

// Period P below 1000 ms: P, P + step, ... with step = round((1000 - P) / 7) and the
// last entry 1000. P of 1000 or more: eight times P.
RefreshTable BuildRefreshTable(uint16_t period);

// The time until the next refresh, in ms, after a refresh that returned `level`
// and took `elapsedMs`: 1 after a failure (a negative level), otherwise the table's
// interval for the level (capped at one second; a period of a second or more ignores
// the level) less the time taken, at least 1.
int64_t NextRefreshInterval(const RefreshTable& table, uint16_t period, int32_t level, int64_t elapsedMs);

}  // namespace qxa
