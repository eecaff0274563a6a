// A log file that takes nothing for a while (a pipe nobody reads, as a full or
// blocked disk would): the records queued stay within the logs' bound, the thread
// that logs waits for the file, and once the file takes bytes again every record
// arrives whole and in order.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "common/Log.h"
#include "support/LogFiles.h"
#include "support/WaitFor.h"

using namespace qxa;
using namespace testsupport;

namespace {

TEST(LogQueue, AStalledFileBoundsTheMemoryAndLosesNothing) {
    TempDir dir;
    const fs::path pipe = XdfLog(dir.path());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    xclog::InitLogSinks(dir.str(), 3);

    const std::string text(1000, 'x');
    // Four times what the logs may hold, and far more than the pipe's own buffer.
    const int records = static_cast<int>(4 * xclog::kQueueBound / text.size());
    std::atomic<int> logged{0};
    std::thread logger([&] {
        for (int i = 0; i < records; ++i) {
            xclog::LogTraffic(xclog::cmd, 'I', std::to_string(i) + " " + text);
            logged.store(i + 1);
        }
    });
    // The writer waits for the pipe with a buffer it took; the traffic file's other
    // buffer (a quarter of the bound) fills up.
    const size_t lineSize = text.size() + 64;
    EXPECT_TRUE(WaitFor([&] { return xclog::QueuedLogBytes() + lineSize > xclog::kQueueBound / 4; }));
    EXPECT_LE(xclog::QueuedLogBytes(), xclog::kQueueBound);
    EXPECT_LT(logged.load(), records);  // the logger waits; nothing was dropped to make room

    // The file takes bytes again.
    fcntl(reader, F_SETFL, 0);
    std::string received;
    char chunk[65536];
    while (std::count(received.begin(), received.end(), '\n') < records) {
        const ssize_t n = read(reader, chunk, sizeof chunk);
        ASSERT_GT(n, 0);
        received.append(chunk, static_cast<size_t>(n));
    }
    logger.join();
    xclog::RemoveAllSinks();
    close(reader);

    const std::vector<std::string> lines = Tails(SplitLines(received));
    ASSERT_EQ(lines.size(), static_cast<size_t>(records));
    for (int i = 0; i < records; ++i) ASSERT_EQ(lines[i], "<cmd> [I] " + std::to_string(i) + " " + text) << i;
}

}  // namespace
