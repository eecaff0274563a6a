#pragma once
// Russian texts are written in UTF-8 in the source and become Windows-1251 at
// compile time: u8"…"_w1251 is a std::string_view over a static array, so no
// source file is stored in Windows-1251 and nothing is converted at run time.
// A character Windows-1251 lacks is a compile error.
#include <array>
#include <cstddef>
#include <string_view>

#include "platform/Cp1251Table.h"

namespace qxa {

namespace platform::detail {

template <std::size_t N>
struct Utf8Text {
    char chars[N]{};
    consteval Utf8Text(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) chars[i] = s[i];
    }
    consteval Utf8Text(const char8_t (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) chars[i] = static_cast<char>(s[i]);
    }
};

template <std::size_t N>
consteval std::size_t Cp1251Length(const Utf8Text<N>& t) {
    std::size_t i = 0, len = 0;
    while (i < N - 1) {
        const long cp = DecodeUtf8(t.chars, N - 1, i);
        if (cp < 0 || Cp1251FromCodePoint(static_cast<char32_t>(cp)) < 0)
            throw "text cannot be written in Windows-1251";
        ++len;
    }
    return len;
}

template <Utf8Text T>
struct Cp1251Storage {
    static constexpr std::size_t size = Cp1251Length(T);
    static constexpr std::array<char, size + 1> data = [] {
        std::array<char, size + 1> out{};
        std::size_t i = 0, o = 0;
        while (i < sizeof(T.chars) - 1)
            out[o++] = static_cast<char>(
                Cp1251FromCodePoint(static_cast<char32_t>(DecodeUtf8(T.chars, sizeof(T.chars) - 1, i))));
        return out;
    }();
};

}  // namespace platform::detail

namespace platform::literals {

// The view is NUL-terminated: .data() may be passed where a C string is wanted.
template <detail::Utf8Text T>
constexpr std::string_view operator""_w1251() {
    return {detail::Cp1251Storage<T>::data.data(), detail::Cp1251Storage<T>::size};
}

}  // namespace platform::literals

}  // namespace qxa
