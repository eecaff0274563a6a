#pragma once
// The one way a guarded cache operation reports a failure: whatever leaves its
// body leaves as a CExceptionReport naming the operation and the place, so that
// the main data request's log says where the poll broke off.
#include <cstdint>

#include "cache/stores/CacheReport.h"

namespace qxa {

// Runs `body`; a report passes unchanged, a std::exception becomes one with its
// text, anything else one with `otherText`.
template <typename Body>
decltype(auto) ReportFailures(const char* function, const char* file, uint32_t line, const char* otherText,
                              Body&& body) {
    try {
        return body();
    } catch (...) {
        throw CExceptionReport::FromCurrent(function, file, line, otherText);
    }
}

}  // namespace qxa
