#pragma once
// Texts kept in fixed character arrays, as the server's records carry them:
// at most N - 1 characters and always a terminating zero.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace qxa {

// Replaces the array's text with at most `max` (and at most N - 1) characters
// of `text`, cut at its first zero; the rest of the array is zeroed.
template <std::size_t N>
void SetFixedChars(std::array<char, N>& to, std::string_view text, std::size_t max = N - 1) {
    static_assert(N > 0);
    to.fill(0);
    const std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    const std::size_t n = std::min({text.size(), max, N - 1});
    if (n != 0) std::memcpy(to.data(), text.data(), n);  // an empty view may have no data
}

// The array's text up to its first zero (the whole array when it has none).
template <std::size_t N>
std::string_view FixedCharsView(const std::array<char, N>& from) {
    return std::string_view(from.data(), strnlen(from.data(), N));
}

}  // namespace qxa
