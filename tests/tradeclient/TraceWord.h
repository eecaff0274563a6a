#pragma once
// Sets the trace word for one test and puts it back however the test ends.
#include <cstdint>

#include "tradeclient/dumps/TradeDumps.h"

namespace qxa::test {

struct TraceWord {
    uint32_t saved = TSTraceFlags.load();
    explicit TraceWord(uint32_t flags) { TSTraceFlags = flags; }
    ~TraceWord() { TSTraceFlags = saved; }
    TraceWord(const TraceWord&) = delete;
    TraceWord& operator=(const TraceWord&) = delete;
};

}  // namespace qxa::test
