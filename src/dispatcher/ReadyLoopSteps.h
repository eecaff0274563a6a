#pragma once
// The Ready loop's steps of a live connection: the refresh the dispatcher makes with
// the trade client, and the posted commands taken from the WorkUp thread's own queue.
#include <cstdint>
#include <functional>

#include "dispatcher/PostedCommands.h"
#include "dispatcher/ReadyLoop.h"

namespace qxa {

class ConnectionReadyLoopSteps final : public IReadyLoopSteps {
public:
    ConnectionReadyLoopSteps(std::function<int32_t()> refresh, std::function<void()> dumpStreamTrace,
                             PostedCommands& commands, std::function<bool()> holdPolling = {})
        : m_refresh(std::move(refresh)),
          m_dumpStreamTrace(std::move(dumpStreamTrace)),
          m_holdPolling(std::move(holdPolling)),
          m_commands(commands) {}

    int32_t RefreshData() override { return m_refresh(); }
    bool HoldPolling() override { return m_holdPolling && m_holdPolling(); }
    // On the WorkUp thread; elsewhere there is no queue to drain, which is logged.
    void ProcessCommandQueue() override;
    void DumpStreamTrace() override { m_dumpStreamTrace(); }

private:
    std::function<int32_t()> m_refresh;
    std::function<void()> m_dumpStreamTrace;
    std::function<bool()> m_holdPolling;
    PostedCommands& m_commands;
};

}  // namespace qxa
