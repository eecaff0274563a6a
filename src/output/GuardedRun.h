#pragma once
// The failure containment of the message output: a block, or one record of a
// block, that fails is logged and passed over, and the output goes on.
#include <cstdint>
#include <exception>
#include <string_view>

#include "output/OutputHost.h"

namespace qxa {

// The file name the output's failure lines carry.
inline constexpr std::string_view kOutputLogFile = "SrvDsp";

// Logs "Exception: name; err: text; file: SrvDsp:line" for the exception in flight
// ("unknown" for one of no standard type). Never throws: a log that fails must not
// turn a contained failure into an escaped one.
inline void LogContained(IOutputHost& host, std::string_view name, uint32_t line) noexcept {
    try {
        try {
            throw;
        } catch (const std::exception& e) {
            host.LogException(name, e.what(), kOutputLogFile, line);
        } catch (...) {
            host.LogException(name, "unknown", kOutputLogFile, line);
        }
    } catch (...) {
    }
}

// Runs `work`; a failure is logged under `name` and contained. True when it ran through.
template <typename Work>
bool RunGuarded(IOutputHost& host, std::string_view name, uint32_t line, Work&& work) noexcept {
    try {
        work();
        return true;
    } catch (...) {
        LogContained(host, name, line);
        return false;
    }
}

// Runs `write` for each record in order; a record that fails is logged under
// `name` and passed over, the others are still written. The number written.
template <typename Records, typename Write>
size_t ForEachGuarded(IOutputHost& host, std::string_view name, uint32_t line, const Records& records,
                      Write&& write) noexcept {
    size_t written = 0;
    for (const auto& record : records) {
        if (RunGuarded(host, name, line, [&] { write(record); })) ++written;
    }
    return written;
}

}  // namespace qxa
