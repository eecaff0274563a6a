#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "api/CommandGate.h"

using namespace qxa;

namespace {

TEST(CommandGate, AdmitsOnlyWhileOpenAndCanOpenAgain) {
    CommandGate gate;
    EXPECT_FALSE(CommandGate::Pass(gate).Admitted());  // never opened
    gate.Open();
    {
        const CommandGate::Pass first(gate);
        const CommandGate::Pass second(gate);
        EXPECT_TRUE(first.Admitted());
        EXPECT_TRUE(second.Admitted());
    }
    gate.CloseAndWait();  // nothing running: returns at once
    EXPECT_FALSE(CommandGate::Pass(gate).Admitted());
    gate.Open();
    EXPECT_TRUE(CommandGate::Pass(gate).Admitted());
}

// The closer waits for every admitted command, and a refused one is not waited for.
TEST(CommandGate, CloseWaitsForTheAdmittedCommandsOnly) {
    CommandGate gate;
    gate.Open();
    std::optional<CommandGate::Pass> running[2];
    running[0].emplace(gate);
    running[1].emplace(gate);
    std::atomic<bool> closed{false};
    std::thread closer([&] {
        gate.CloseAndWait();
        closed.store(true);
    });
    // Closing starts at once: a command that comes now is refused.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        const CommandGate::Pass late(gate);
        if (!late.Admitted()) break;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::yield();
    }
    running[0].reset();
    EXPECT_FALSE(closed.load());  // one is still running
    running[1].reset();
    closer.join();
    EXPECT_TRUE(closed.load());
}

}  // namespace
