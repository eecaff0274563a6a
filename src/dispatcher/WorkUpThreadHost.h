#pragma once
// The WorkUp thread as the connection states see it: started once per connection to
// run the state pump, ended only by the pump returning, and joined. It is never killed:
// a thread that does not end in time is reported, and stays to be joined later.
#include <chrono>
#include <cstdint>
#include <functional>

namespace qxa {

class IWorkUpThreadHost {
public:
    virtual ~IWorkUpThreadHost() = default;
    // Starts the thread ("main") on the body; false when it cannot be started.
    virtual bool Start(std::function<void()> body) = 0;
    // Whether a thread was started and has not been joined yet.
    virtual bool HasThread() const = 0;
    // Waits at most `limit` for the thread to end and joins it; true when no thread is
    // left. A negative limit waits without one.
    virtual bool Join(std::chrono::milliseconds limit) = 0;
    // Each start is a run of its own, numbered from 1; RunId is the number of the
    // last one started (0: none yet), and stays after it has ended. JoinRun waits at
    // most `limit` for the end of that very run (joining it when it is still held) and
    // never for a later one: true once it has ended.
    virtual uint64_t RunId() const = 0;
    virtual bool JoinRun(uint64_t run, std::chrono::milliseconds limit) = 0;
};

}  // namespace qxa
