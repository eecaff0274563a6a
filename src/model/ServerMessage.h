#pragma once
// A text message of the server, with the tests and comparisons the message
// output and the cache use.
#include <array>
#include <cstdint>
#include <string>

namespace qxa {

struct CServerMessage {
    static constexpr uint8_t kFlagUrgent = 1;
    static constexpr uint8_t kFlag8 = 8;

    uint8_t flags = 0;
    std::array<char, 21> from{};  // the sender, at most 20 characters
    uint16_t date = 0;            // packed (PackDate)
    int32_t time = 0;
    std::string text;
    uint8_t extra = 0;

    // Either flag bit 1 or bit 8 makes a message urgent.
    bool IsUrgent() const { return (flags & (kFlagUrgent | kFlag8)) != 0; }
    bool HasFlag8() const { return (flags & kFlag8) != 0; }
    bool HasBothFlags() const { return (flags & (kFlagUrgent | kFlag8)) == (kFlagUrgent | kFlag8); }
    // By date, then time.
    static bool IsEarlier(const CServerMessage& a, const CServerMessage& b);
    // Date, time, the further byte, flags, sender and text all equal.
    static bool IsSame(const CServerMessage& a, const CServerMessage& b);
    // The further byte, sender and text equal.
    static bool IsSameText(const CServerMessage& a, const CServerMessage& b);
};

}  // namespace qxa
