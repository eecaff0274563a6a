// The exact layout of the log lines, as the library writes them.
#include <sys/types.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "Support.h"

using namespace e2e;

namespace {

TEST(LogFormat, LinesCarryTimeProcessThreadSeverityAndDirection) {
    TempDir dir;
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 1)), "<null>");
    Take(SendCommand("<command id=\"ping\"/>"));
    ASSERT_EQ(Take(UnInitialize()), "<null>");

    const std::string ids =
        "\\[" + Padded(static_cast<unsigned>(getpid())) + "\\] \\[" + Padded(static_cast<unsigned>(gettid())) + "\\]";
    const std::regex general("[0-2][0-9][0-5][0-9][0-5][0-9]\\.[0-9]{6} " + ids + " <info> (.*)");
    const auto dsp = Lines(DspLog(dir.path()));
    // Open log, the banner, Initializing, Finalizing and the three lines of the shutdown.
    ASSERT_EQ(dsp.size(), 7u);
    for (const std::string& line : dsp) EXPECT_TRUE(std::regex_match(line, general)) << line;

    const std::regex traffic("[0-2][0-9][0-5][0-9][0-5][0-9]\\.[0-9]{6} " + ids + " <(cmd|res)> \\[([VIR])\\] (.*)");
    const auto xdf = Lines(XdfLog(dir.path()));
    ASSERT_EQ(xdf.size(), 3u);
    const char* const directions[] = {"V", "I", "R"};
    for (size_t i = 0; i < xdf.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(xdf[i], m, traffic)) << xdf[i];
        EXPECT_EQ(m[2].str(), directions[i]);
    }
}

TEST(LogFormat, ADayFileIsContinuedNotTruncated) {
    TempDir dir;
    const std::string earlier = "000000.000000 [0001] [0001] <info> an earlier run\n";
    std::ofstream(DspLog(dir.path())) << earlier;
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 1)), "<null>");
    ASSERT_EQ(Take(UnInitialize()), "<null>");
    const std::string text = ReadRaw(DspLog(dir.path()));
    EXPECT_EQ(text.substr(0, earlier.size()), earlier);
    EXPECT_GT(text.size(), earlier.size());
}

TEST(LogFormat, TheGeneralLogIsInWindows1251) {
    TempDir dir;
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 1)), "<null>");
    Take(SendCommand("<command id=\"ping\" note=\"ж\"/>"));
    ASSERT_EQ(Take(UnInitialize()), "<null>");
    // "ж" is the single byte 0xE6 in Windows-1251.
    EXPECT_NE(ReadRaw(XdfLog(dir.path())).find("note=\"\xE6\""), std::string::npos);
}

}  // namespace

namespace {

TEST(LogFormat, CommandsFromSeveralThreadsGiveWholeLines) {
    TempDir dir;
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 1)), "<null>");
    constexpr int kThreads = 4, kCommands = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kCommands; ++i) {
                const std::string c = "<command id=\"t" + std::to_string(t) + "_" + std::to_string(i) + "\"/>";
                const std::string answer = Take(SendCommand(c.c_str()));
                EXPECT_EQ(answer, "<result success=\"false\"><message>Unknown command.</message></result>");
            }
        });
    for (auto& th : threads) th.join();
    ASSERT_EQ(Take(UnInitialize()), "<null>");
    const auto xdf = Lines(XdfLog(dir.path()));
    ASSERT_EQ(xdf.size(), 1u + 2u * kThreads * kCommands);
    const std::regex line("[0-9]{6}\\.[0-9]{6} \\[[0-9]{4,}\\] \\[[0-9]{4,}\\] <(cmd|res)> \\[[VIR]\\] [^\\[]*");
    for (const std::string& l : xdf) EXPECT_TRUE(std::regex_match(l, line)) << l;
}

}  // namespace
