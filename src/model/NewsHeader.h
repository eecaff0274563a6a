#pragma once
// The header of one news item, as the news event brings it to the change batch.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/FixedChars.h"

namespace qxa {

struct CNewsHeader {
    static constexpr std::size_t kMaxSource = 16;
    static constexpr std::size_t kMaxTitle = 128;
    static constexpr uint8_t kPackedBody = 0x80;

    int64_t time = 0;  // seconds since 1970 UTC
    std::array<char, kMaxSource + 1> source{};
    uint8_t flags = 0;  // kPackedBody: the body arrives packed
    std::string title;  // at most kMaxTitle characters
    uint32_t newsId = 0;

    // The server sends the time as a signed 32-bit count.
    void SetTime(uint32_t wire) { time = static_cast<int32_t>(wire); }
    void SetSource(std::string_view text) { SetFixedChars(source, text); }
    std::string_view Source() const { return FixedCharsView(source); }
    void SetTitle(std::string_view text) { title.assign(text.substr(0, kMaxTitle)); }
    bool IsBodyPacked() const { return (flags & kPackedBody) != 0; }
};

}  // namespace qxa
