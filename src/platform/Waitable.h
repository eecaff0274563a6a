#pragma once
// Objects that WaitAny can wait on: each exposes a descriptor that polls
// readable while the object is signalled.
#include <cstdint>

namespace qxa {

namespace platform {

class Waitable {
public:
    virtual ~Waitable() = default;

    // Readable (POLLIN) while the object is signalled.
    virtual int WaitFd() const noexcept = 0;

    // Called by a waiter that saw the descriptor readable. An auto-reset
    // object is consumed here, so only one waiter wins it; false means another
    // waiter took the signal first. A manual-reset object stays signalled.
    virtual bool TryAcquire() noexcept = 0;

protected:
    Waitable() = default;
    Waitable(const Waitable&) = delete;
    Waitable& operator=(const Waitable&) = delete;
};

}  // namespace platform

}  // namespace qxa
