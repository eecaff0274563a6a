#pragma once
// One direction's field trace, kept as raw entries (kind, letter, value) and
// written out as text only when it is read: a trace is made for every field of
// every packet but read only when a reply is dumped, and writing each entry's
// text cost more than reading the field itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qxa {

class FieldTrace {
public:
    // "letter:digits;"
    void Value(char letter, int64_t value);
    // "letter<n>:x<hex>;" ("letter:;" for no byte); a single byte is a Value.
    void Bytes(char letter, const uint8_t* bytes, uint32_t n);
    // "letter<n>:text;" of at most n characters, "\0" for an empty text; for
    // n below 2 the text is its first character.
    void String(char letter, const char* text, uint32_t n);
    // "letter:%.16g;"
    void Double(char letter, double value);
    void Literal(std::string_view text);

    bool empty() const { return m_raw.empty(); }
    // Entries are dropped back to a mark taken earlier.
    size_t Mark() const { return m_raw.size(); }
    void Truncate(size_t mark) {
        if (m_raw.size() > mark) m_raw.resize(mark);
    }
    void clear() { m_raw.clear(); }
    void reserve(size_t n) { m_raw.reserve(n); }

    std::string Text() const;

private:
    std::string m_raw;
};

}  // namespace qxa
