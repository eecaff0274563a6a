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
    ConnectionReadyLoopSteps(std::function<int32_t()> refresh, PostedCommands& commands, IPostedCommandRunner& runner)
        : m_refresh(std::move(refresh)), m_commands(commands), m_runner(runner) {}

    int32_t RefreshData() override { return m_refresh(); }
    // On the WorkUp thread; elsewhere there is no queue to drain, which is logged.
    void ProcessCommandQueue() override;
    void DumpStreamTrace() override { m_runner.DumpStreamTrace(); }

private:
    std::function<int32_t()> m_refresh;
    PostedCommands& m_commands;
    IPostedCommandRunner& m_runner;
};

}  // namespace qxa
