#include "transport/FieldTrace.h"

#include <charconv>
#include <cstring>

#include "common/NumberText.h"

namespace qxa {

namespace {

enum Kind : char { kValue = 'v', kBytes = 'b', kString = 's', kDouble = 'd', kLiteral = 't' };

// The kind, the letter and a fixed-size field, as one entry's head.
template <class Field>
void AppendHead(std::string& raw, Kind kind, char letter, const Field& field) {
    char head[2 + sizeof field] = {kind, letter};
    std::memcpy(head + 2, &field, sizeof field);
    raw.append(head, sizeof head);
}

template <class Field>
Field Take(const char*& p) {
    Field f;
    std::memcpy(&f, p, sizeof f);
    p += sizeof f;
    return f;
}

// Decimal digits as printf's "%lld" and "%u" write them.
template <class Integer>
void AppendDecimal(std::string& t, Integer value) {
    char buf[24];
    t.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

struct Lengths {
    uint32_t n;
    uint32_t len;
};

}  // namespace

void FieldTrace::Value(char letter, int64_t value) { AppendHead(m_raw, kValue, letter, value); }

void FieldTrace::Bytes(char letter, const uint8_t* bytes, uint32_t n) {
    if (n == 1) return Value(letter, bytes[0]);
    AppendHead(m_raw, kBytes, letter, n);
    m_raw.append(reinterpret_cast<const char*>(bytes), n);
}

void FieldTrace::String(char letter, const char* text, uint32_t n) {
    const uint32_t len = (n < 2) ? (text && text[0] ? 1 : 0) : static_cast<uint32_t>(strnlen(text, n));
    AppendHead(m_raw, kString, letter, Lengths{n, len});
    m_raw.append(text, len);
}

void FieldTrace::Double(char letter, double value) { AppendHead(m_raw, kDouble, letter, value); }

void FieldTrace::Literal(std::string_view text) {
    AppendHead(m_raw, kLiteral, 0, static_cast<uint32_t>(text.size()));
    m_raw.append(text);
}

std::string FieldTrace::Text() const {
    static const char hex[] = "0123456789abcdef";
    std::string t;
    t.reserve(m_raw.size() * 2);
    const char* p = m_raw.data();
    const char* const end = p + m_raw.size();
    while (p < end) {
        const char kind = *p++;
        const char letter = *p++;
        switch (kind) {
            case kValue:
                t += letter;
                t += ':';
                AppendDecimal(t, Take<int64_t>(p));
                t += ';';
                break;
            case kBytes: {
                const uint32_t n = Take<uint32_t>(p);
                t += letter;
                if (n > 1) AppendDecimal(t, n);
                t += ':';
                if (n > 1) {
                    t += 'x';
                    for (uint32_t i = 0; i < n; ++i) {
                        const auto b = static_cast<uint8_t>(p[i]);
                        t += hex[b >> 4];
                        t += hex[b & 15];
                    }
                }
                t += ';';
                p += n;
                break;
            }
            case kString: {
                const Lengths l = Take<Lengths>(p);
                t += letter;
                if (l.n > 1) AppendDecimal(t, l.n);
                t += ':';
                if (l.len == 0)
                    t += "\\0";
                else
                    t.append(p, l.len);
                t += ';';
                p += l.len;
                break;
            }
            case kDouble:
                t += letter;
                t += ':';
                AppendGeneralText(t, Take<double>(p), 16);  // printf's "%.16g"
                t += ';';
                break;
            case kLiteral: {
                const uint32_t n = Take<uint32_t>(p);
                t.append(p, n);
                p += n;
                break;
            }
            default: return t;
        }
    }
    return t;
}

}  // namespace qxa
