#pragma once
// The time conversion of every message writer: a server time to the time the
// client is shown, and a client's time back to server time. Times are whole
// seconds; with the connect parameter utc_time off both leave the time as it is.
#include <cstdint>
#include <optional>

namespace qxa {

class CTSCache;

// A security's own zone offset (seconds, local minus UTC) wins over the server's.
uint32_t ToUtcTime(uint32_t t, bool utcTime, const CTSCache& cache, std::optional<int32_t> securityOffset = {});
uint32_t FromUtcTime(uint32_t t, bool utcTime, const CTSCache& cache, std::optional<int32_t> securityOffset = {});

}  // namespace qxa
