#pragma once
// The Ready state's loop on the WorkUp thread: one wait on four objects (the shutdown
// event, the session's abort event, the command event, the refresh timer, in that
// order, the lowest signalled one winning) that refreshes the trade data on the timer,
// runs the posted commands, and ends on the shutdown event, when the trade client gives
// the session up, or on an exception. The refresh interval follows the server's load
// level (RefreshTable.h); a failed refresh polls again at once. A refresh that is due
// while the steps hold polling (PollHold.h) waits, and is looked at again shortly.
#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/Event.h"
#include "platform/Tick.h"
#include "platform/WaitableTimer.h"

namespace qxa {

// What the loop does besides waiting; everything runs on the loop's thread.
class IReadyLoopSteps {
public:
    virtual ~IReadyLoopSteps() = default;
    // One main data refresh: the server's load level 0..7, negative when it failed.
    virtual int32_t RefreshData() = 0;
    // Whether a refresh that is due waits (the client's callback lags behind).
    virtual bool HoldPolling() = 0;
    // Runs every posted command that waits.
    virtual void ProcessCommandQueue() = 0;
    // The trade client writes its stream trace into its log.
    virtual void DumpStreamTrace() = 0;
};

// The one-shot refresh timer as the loop uses it.
class IRefreshTimer {
public:
    virtual ~IRefreshTimer() = default;
    virtual platform::Waitable& Object() = 0;
    virtual bool SetOnce(int64_t dueMs) = 0;
    virtual bool Cancel() = 0;
};

// The refresh timer over the system's waitable timer.
class SystemRefreshTimer final : public IRefreshTimer {
public:
    platform::Waitable& Object() override { return m_timer; }
    bool SetOnce(int64_t dueMs) override { return m_timer.SetOnce(dueMs); }
    bool Cancel() override { return m_timer.Cancel(); }

private:
    platform::WaitableTimer m_timer;
};

struct ReadyLoopObjects {
    platform::Event& shutdown;     // manual-reset; set by the disconnect command
    platform::Event& abort;        // manual-reset; set by the trade client, reset here
    platform::Waitable& commands;  // signalled when a command is posted
    IRefreshTimer& timer;
};

struct ReadyLoopOptions {
    // How long the loop lets the trade client's failure settle before it ends the
    // session; a shutdown cuts it short.
    std::chrono::milliseconds abortPause{1000};
    // How soon a held refresh is looked at again.
    std::chrono::milliseconds holdRecheck{20};
    // The millisecond tick the refresh's duration is measured with.
    std::function<uint64_t()> tick = platform::MonotonicMilliseconds;
};

enum class ReadyLoopEnd {
    Shutdown,  // the shutdown event
    Aborted,   // the session's abort event
    Failed,    // an exception
};

// Runs until the loop ends; never throws. The timer is cancelled on the way out.
ReadyLoopEnd RunReadyLoop(uint16_t period, const ReadyLoopObjects& objects, IReadyLoopSteps& steps,
                          const ReadyLoopOptions& options = {}) noexcept;

}  // namespace qxa
