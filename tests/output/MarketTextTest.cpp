// The in-place pieces of the market-data messages write what the general
// functions write: prices as FixedToString, times as FormatTime, letters escaped.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/FixedText.h"
#include "common/ProcessSwitches.h"
#include "output/MarketText.h"
#include "output/MomentText.h"

using namespace qxa;

// Runs the appending text functions over tables of edge values and compares their output with the
// general formatters, or with literal texts for single letters. In the two comparing tests each
// buffer starts as "x", so a function that overwrote its buffer instead of appending would fail.
// The time test also sets the process-wide MillisecondsInTimes switch and has to put it back for
// whatever runs after it.
TEST(MarketText, FixedAsFixedToString) {
    const int64_t mantissas[] = {
        0, 1, 5, 10, 100, 12300, 123456, -5, -100, -123456, 2147483647, -2147483647 - 1, 1000000000, 999999999};
    for (int64_t m : mantissas) {
        for (uint32_t d : {0u, 1u, 2u, 3u, 4u, 9u, 12u}) {
            std::string out = "x";
            AppendFixed(out, m, d);
            EXPECT_EQ(out, "x" + FixedToString64(m, d)) << m << " " << d;
        }
    }
}

TEST(MarketText, TimeAsFormatTime) {
    // Both sides of the one-day mark at 86400, up to the largest 32-bit moment.
    const uint32_t times[] = {0, 1, 36000, 86399, 86400, 86401, 1709629507, 4294967295u};
    for (bool milliseconds : {false, true}) {
        MillisecondsInTimes.store(milliseconds);
        for (uint32_t t : times) {
            for (uint32_t ms : {0u, 7u, 999u, 1000u}) {
                std::string out = "x";
                std::string scratch;
                AppendMarketTime(out, t, false, 0, ms, scratch);
                std::string expected;
                FormatTime(t, expected, ms, milliseconds);
                EXPECT_EQ(out, "x" + expected) << t << " " << ms;
            }
        }
    }
    // Restored before the shifted check, whose expected text has no milliseconds.
    MillisecondsInTimes.store(false);
    std::string shifted;
    std::string scratch;
    // 1709629507 is 09:05:07, and the offset of 3600 is subtracted, giving 08:05:07.
    AppendMarketTime(shifted, 1709629507, true, 3600, 0, scratch);
    EXPECT_EQ(shifted, "05.03.2024 08:05:07");
}

TEST(MarketText, Letters) {
    const struct {
        char c;
        const char* text;
    } cases[] = {{'A', "A"},    {'<', "&lt;"}, {'>', "&gt;"},  {'&', "&amp;"},  {'"', "&quot;"}, {'\'', "&apos;"},
                 {'\x01', "?"}, {'\x1f', "?"}, {'\t', "&#9;"}, {'\n', "&#10;"}, {'\xcf', "\xcf"}};
    for (const auto& k : cases) {
        std::string out;
        AppendCharText(out, k.c);
        // Printed as a number because control characters would be unreadable in a failure.
        EXPECT_EQ(out, k.text) << int(k.c);
    }
}
