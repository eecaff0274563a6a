/*
 * Converts between hex text and bytes for tests and makes repeatable filler data; Hex writes
 * lowercase digits without separators, and Bytes reads that text back to the same bytes.
 */
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace testhex {

inline std::vector<uint8_t> Bytes(std::string_view hex) {
    std::vector<uint8_t> out;
    // The high digit waiting for its partner, or -1 when none waits. Other characters are skipped
    // without clearing it, so "1 f" gives 0x1f; an unpaired last digit is dropped.
    int hi = -1;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (hi < 0)
            hi = v;
        else {
            out.push_back(static_cast<uint8_t>(hi << 4 | v));
            hi = -1;
        }
    }
    return out;
}

inline std::string Hex(const uint8_t* p, std::size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

inline std::string Hex(const std::vector<uint8_t>& v) { return Hex(v.data(), v.size()); }

// Reproducible pseudo-random bytes for round trips.
inline std::vector<uint8_t> Noise(std::size_t n, unsigned seed) {
    // The standard fixes this generator's output, so a seed gives the same bytes with every
    // library.
    std::mt19937 g(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(g());
    return v;
}

}  // namespace testhex
