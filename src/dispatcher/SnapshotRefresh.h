#pragma once
// One data refresh of the Ready loop while the first snapshot loads: how far
// the load has come (clients and positions held), logged at most every five
// seconds, the line that says it is loaded, and then the inquiry of the
// securities the positions name but the snapshot did not bring.
#include <cstdint>
#include <functional>
#include <string>

namespace qxa {

class CTSCache;

struct SnapshotCounts {
    uint32_t clients = 0;
    uint32_t assets = 0;  // money and security positions
    bool operator==(const SnapshotCounts& o) const { return clients == o.clients && assets == o.assets; }
    bool operator!=(const SnapshotCounts& o) const { return !(*this == o); }
};

SnapshotCounts GetSnapshotCounts(const CTSCache& cache);

// What a refresh uses; the dispatcher binds them to the trade client.
struct SnapshotRefreshSteps {
    std::function<bool()> accepted;  // the first snapshot is accepted
    std::function<SnapshotCounts()> counts;
    std::function<int32_t()> refresh;  // the main data request: its level, or a negative failure
    std::function<uint32_t()> tick;    // milliseconds
    std::function<void(const std::string&)> log;
    std::function<void()> inquire;  // the securities of every client's positions
};

inline constexpr uint32_t kSnapshotProgressPeriodMs = 5000;

// The refresh's result. `lastProgressTick` is the loop's, kept between calls
// and 0 at the start of each connection.
int32_t RefreshWithProgress(const SnapshotRefreshSteps& steps, uint32_t& lastProgressTick);

}  // namespace qxa
