#pragma once
// What the readers of one reply check their records against: the reference
// lists, the column positions and the session facts, taken from the cache
// once for the reply rather than once for each record.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/TimeZone.h"
#include "model/ReferenceRecords.h"

namespace qxa {

class CTSCache;

struct ReaderContext {
    std::vector<CMarket> markets;
    std::vector<CSecType> secTypes;
    std::vector<CBoard> boards;
    std::function<int32_t(uint8_t)> columnIndex;  // the position of a parameter column, -1 when absent
    uint32_t systemVersion = 0;
    bool english = false;
    TimeZoneRecord utc{};
    int64_t now = 0;  // UTC seconds of the zone's offset, 0 for now
    // A line for the trade log (a currency not found, a board refused).
    std::function<void(const std::string&)> log;
};

// The context as the cache holds it now, without a log.
ReaderContext MakeReaderContext(const CTSCache& cache);

}  // namespace qxa
