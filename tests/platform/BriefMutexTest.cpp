#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/Mutex.h"

using qxa::platform::BriefMutex;
using qxa::platform::BriefMutexLock;

namespace {

// Threads that meet at the lock all the time: none may be in it with another, and
// none may be lost asleep. With no rounds to spin every contended lock sleeps; a
// holder that sleeps inside makes the others give up spinning too.
TEST(BriefMutex, OneHolderAtATimeWhetherWaitersSpinOrSleep) {
    struct Case {
        int spinRounds;
        std::chrono::microseconds hold;
    };
    for (const Case& c :
         {Case{BriefMutex::kDefaultSpinRounds, {}}, Case{0, {}}, Case{1000, std::chrono::microseconds(200)}}) {
        BriefMutex mutex(c.spinRounds);
        long counter = 0;  // guarded by the mutex, deliberately not atomic
        int inside = 0;
        bool overlap = false;
        const int threads = 6;
        const int rounds = c.hold.count() ? 20 : 20000;
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                for (int i = 0; i < rounds; ++i) {
                    BriefMutexLock lock(mutex);
                    if (++inside != 1) overlap = true;
                    ++counter;
                    if (c.hold.count()) std::this_thread::sleep_for(c.hold);
                    --inside;
                }
            });
        for (std::thread& w : workers) w.join();
        EXPECT_FALSE(overlap) << "spin rounds " << c.spinRounds;
        EXPECT_EQ(counter, long(threads) * rounds) << "spin rounds " << c.spinRounds;
    }
}

}  // namespace
