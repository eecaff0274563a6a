// The system's sources of randomness fill what they are asked to, and two draws differ.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platform/Entropy.h"

using namespace qxa::platform;

namespace {

TEST(Entropy, EachSourceFillsTheBufferAndDrawsDiffer) {
    using Fill = bool (*)(void*, std::size_t) noexcept;
    for (const Fill fill : {&KernelRandomBytes, &RandomDeviceBytes}) {
        std::array<uint8_t, 64> first{}, second{};
        ASSERT_TRUE(fill(first.data(), first.size()));
        ASSERT_TRUE(fill(second.data(), second.size()));
        EXPECT_NE(first, second);
        EXPECT_NE(first, (std::array<uint8_t, 64>{}));
    }
    EXPECT_NE(StartupRandomBytes(), nullptr);
    const auto before = ClockReadings();
    const auto after = ClockReadings();
    // The monotonic clock does not go back.
    EXPECT_GE(after[2] * 1000000000 + after[3], before[2] * 1000000000 + before[3]);
}

}  // namespace
