#pragma once
// A plain reader of the protocol's field bytes for the benchmarks' references: what
// the library's stream reads, without its trace, its checks beyond the bounds and
// its bookkeeping.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace benchplain {

// The bytes of one event or reply, read field by field; a field beyond the end throws.
class PlainReader {
public:
    PlainReader(const uint8_t* begin, const uint8_t* end) : m_p(begin), m_end(end) {}

    bool More() const { return m_p < m_end; }
    uint8_t Byte() { return *Take(1); }
    uint16_t Word() {
        const uint8_t* p = Take(2);
        return static_cast<uint16_t>(p[0] << 8 | p[1]);
    }
    // The low nibble in the first byte's top bits, sign in bit 3, the count of
    // following little-endian bytes in bits 2-0.
    int32_t Packed() {
        const uint8_t first = Byte();
        const uint8_t* p = Take(first & 7u);
        uint32_t rest = 0;
        for (uint32_t i = 0; i < (first & 7u); ++i) rest |= uint32_t{p[i]} << (8 * i);
        const uint32_t m = rest << 4 | first >> 4;
        return static_cast<int32_t>(first & 8u ? (m == 0 ? 0x80000000u : 0u - m) : m);
    }
    double Double() {
        double v;
        std::memcpy(&v, Take(8), 8);
        return v;
    }
    // A zero-terminated text of at most n characters.
    std::string_view Text(size_t n) {
        const size_t scan = std::min<size_t>(n + 1, static_cast<size_t>(m_end - m_p));
        const void* zero = std::memchr(m_p, 0, scan);
        if (!zero) throw std::out_of_range("text without its end");
        const std::string_view text(reinterpret_cast<const char*>(m_p), static_cast<const uint8_t*>(zero) - m_p);
        m_p += text.size() + 1;
        return text;
    }
    void Skip(size_t n) { Take(n); }
    // The next n bytes as a reader of their own.
    PlainReader Sub(size_t n) {
        const uint8_t* begin = Take(n);
        return PlainReader(begin, begin + n);
    }

private:
    const uint8_t* Take(size_t n) {
        if (static_cast<size_t>(m_end - m_p) < n) throw std::out_of_range("record too short");
        return std::exchange(m_p, m_p + n);
    }

    const uint8_t* m_p;
    const uint8_t* m_end;
};

template <class Number>
void AppendNumber(std::string& out, Number value) {
    char buf[32];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

}  // namespace benchplain
