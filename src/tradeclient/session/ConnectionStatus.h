#pragma once
// Whether there is a session and how far it got: the trade client answers, the
// dispatcher asks for the commands and the callback channel.
#include <cstdint>

namespace qxa {

inline constexpr uint32_t kStatusNoSession = 3;
inline constexpr uint32_t kStatusLoggedIn = 4;
inline constexpr uint32_t kStatusReady = 5;  // the first snapshot is accepted

class IConnectionStatus {
public:
    virtual ~IConnectionStatus() = default;
    // One of the statuses above; asked from any thread.
    virtual uint32_t GetConnectionStatus() const = 0;
};

}  // namespace qxa
