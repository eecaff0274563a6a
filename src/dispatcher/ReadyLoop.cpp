#include "dispatcher/ReadyLoop.h"

#include <stdexcept>
#include <string>

#include "common/Log.h"
#include "dispatcher/RefreshTable.h"
#include "platform/WaitAny.h"

namespace qxa {

namespace {

// While a refresh is due the wait only looks briefly so that the shutdown and the
// commands keep their priority; otherwise the timer wakes the loop, and a time-out
// does nothing, so the loop need not wake a thousand times a second.
constexpr int64_t kDueWaitMs = 1;
constexpr int64_t kIdleWaitMs = 250;

constexpr int kShutdown = 0;
constexpr int kAbort = 1;
constexpr int kCommands = 2;
constexpr int kTimer = 3;

using xclog::LogQuietly;

void DumpQuietly(IReadyLoopSteps& steps) noexcept {
    try {
        steps.DumpStreamTrace();
    } catch (...) {
        LogQuietly(xclog::error, "Stream trace failed");
    }
}

// Thrown when the trade client gave the session up.
struct SessionAborted : std::runtime_error {
    SessionAborted() : std::runtime_error("CacheException") {}
};

class Loop {
public:
    Loop(uint16_t period, const ReadyLoopObjects& objects, IReadyLoopSteps& steps, const ReadyLoopOptions& options)
        : m_period(period),
          m_table(BuildRefreshTable(period)),
          m_objects(objects),
          m_steps(steps),
          m_options(options) {}

    ReadyLoopEnd Run() {
        m_objects.timer.SetOnce(0);
        LogQuietly(xclog::info, "Main thread OK. Data refresh period: " + std::to_string(m_period));
        platform::Waitable* const set[] = {&m_objects.shutdown, &m_objects.abort, &m_objects.commands,
                                           &m_objects.timer.Object()};
        bool refreshNow = true;
        for (;;) {
            // A failed wait counts as a time-out: the loop waits again.
            const int index = platform::WaitAny(set, refreshNow ? kDueWaitMs : kIdleWaitMs);
            if (index == kShutdown) {
                LogQuietly(xclog::info, "Shutdown event received");
                DumpQuietly(m_steps);
                return ReadyLoopEnd::Shutdown;
            }
            if (index == kAbort) {
                m_objects.shutdown.Wait(m_options.abortPause.count());
                m_objects.abort.Reset();
                throw SessionAborted();
            }
            if (index == kCommands) m_steps.ProcessCommandQueue();
            if (index == kTimer || refreshNow) refreshNow = HoldOrRefresh();
        }
    }

private:
    // A held refresh sets the timer to look again; false, so that the loop waits for it.
    bool HoldOrRefresh() {
        if (!m_steps.HoldPolling()) return Refresh();
        if (!m_objects.timer.SetOnce(m_options.holdRecheck.count())) {
            DumpQuietly(m_steps);
            throw std::runtime_error("Canceling timer failed: the refresh timer could not be set");
        }
        return false;
    }

    // One refresh and the timer set for the next; true when the refresh failed.
    bool Refresh() {
        const uint64_t t0 = m_options.tick();
        int32_t level = 0;
        try {
            level = m_steps.RefreshData();
            m_objects.timer.Cancel();
        } catch (const std::exception& e) {
            DumpQuietly(m_steps);
            throw std::runtime_error(std::string("MainRQ failed: ") + e.what());
        } catch (...) {
            DumpQuietly(m_steps);
            throw std::runtime_error("MainRQ failed: unhandled exception");
        }
        const bool failed = level < 0;
        const auto elapsed = static_cast<int64_t>(m_options.tick() - t0);
        if (!m_objects.timer.SetOnce(NextRefreshInterval(m_table, m_period, level, elapsed))) {
            // Without the timer the loop would never refresh again.
            DumpQuietly(m_steps);
            throw std::runtime_error("Canceling timer failed: the refresh timer could not be set");
        }
        return failed;
    }

    const uint16_t m_period;
    const RefreshTable m_table;
    const ReadyLoopObjects& m_objects;
    IReadyLoopSteps& m_steps;
    const ReadyLoopOptions& m_options;
};

}  // namespace

ReadyLoopEnd RunReadyLoop(uint16_t period, const ReadyLoopObjects& objects, IReadyLoopSteps& steps,
                          const ReadyLoopOptions& options) noexcept {
    ReadyLoopEnd end = ReadyLoopEnd::Failed;
    try {
        end = Loop(period, objects, steps, options).Run();
    } catch (const SessionAborted& e) {
        LogQuietly(xclog::fatal, std::string("Main thread exception: ") + e.what());
        DumpQuietly(steps);
        end = ReadyLoopEnd::Aborted;
    } catch (const std::exception& e) {
        LogQuietly(xclog::fatal, std::string("Main thread exception: ") + e.what());
        DumpQuietly(steps);
    } catch (...) {
        LogQuietly(xclog::fatal, "Main thread non-standard exception");
        DumpQuietly(steps);
    }
    try {
        objects.timer.Cancel();
    } catch (...) {
        LogQuietly(xclog::error, "Canceling timer failed: unhandled exception");
    }
    return end;
}

}  // namespace qxa
