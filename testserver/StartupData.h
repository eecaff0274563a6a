#pragma once
// The start-up data as the server cuts it into RQ_STARTUP replies: the six
// reference lists one after another (markets, board types, boards, security
// types, candle kinds, columns), each record and each list's end marker a unit
// of its own that never spans two replies. The markets' end marker carries the
// start-up flag word with it, since the client reads the two together.
#include <array>
#include <cstdint>
#include <vector>

#include "testserver/MarketModel.h"

namespace qxa {

namespace testserver {

enum class StartupList : uint8_t { Markets, BoardTypes, Boards, SecTypes, CandleKinds, Columns };

struct StartupRecord {
    StartupList list = StartupList::Markets;
    bool endMarker = false;
    std::vector<uint8_t> bytes;
};

// Every unit of the start-up data, in the order the client reads them.
std::vector<StartupRecord> EncodeStartup(const MarketModel& model);

// The index of the first unit of a list (its end marker when it is empty).
size_t FirstOfList(const std::vector<StartupRecord>& records, StartupList list);

// How the data is cut into replies. A reply holds at most `portionRecords`
// units (0: no count limit) and never more than kMaxPortionBytes; a unit whose
// index is in `cuts` always begins a new reply.
struct StartupOptions {
    uint32_t portionRecords = 0;
    std::vector<size_t> cuts;
};

inline constexpr uint32_t kMaxPortionBytes = 65000;

// The units of the reply that starts at unit `first`: the index one past its last.
size_t PortionEnd(const std::vector<StartupRecord>& records, size_t first, const StartupOptions& options);

// The RQ_TIME reply's zone block: three little-endian biases, then both starts.
std::array<uint8_t, 16> EncodeZone(const ZoneRule& zone);

}  // namespace testserver

}  // namespace qxa
