/*
 * Cuts caller-owned text into tokens, key/value pairs and lines of fields, and adds bounded
 * copying, two-stage comparison, id counting and byte/hex conversion. The cutting functions share
 * a cursor idea: the caller passes a pointer into its text, and each call may move it forward to
 * where the next one starts. LineSplitter also keeps state between calls: a separator, once
 * detected, serves later lines until it is reset, and the fields last only until the next split.
 * IdRefCounter takes its mutex in each method, so single calls are atomic but a sequence of them
 * is not.
 */
#include "common/Helpers.h"

#include "platform/TextCase.h"

#include <cstring>
#include <utility>

namespace qxa {

char* CopyStringBounded(char* destination, const char* source, size_t size) {
    if (!destination || size == 0) return destination;
    if (!source || size == 1) {
        destination[0] = '\0';
        return destination;
    }
    // Reads at most size - 1 characters of the source, so a longer source is cut: size 4 and
    // "abcdef" give "abc".
    const size_t n = strnlen(source, size - 1);
    std::memcpy(destination, source, n);
    destination[n] = '\0';
    return destination;
}

int32_t CompareTextNoCase(const char* a, const char* b, const uint64_t* count) {
    a = a ? a : "";
    b = b ? b : "";
    const int blind = count ? platform::CompareNoCase(a, b, size_t(*count)) : platform::CompareNoCase(a, b);
    if (blind != 0) return blind < 0 ? -1 : 1;
    // The count does not limit this tie-break: "abX" and "abY" with a count of 2 still give -1.
    // Hence 0 means the texts are identical, case included.
    const int exact = std::strcmp(a, b);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

int32_t NextToken(char** cursor, uint32_t separator, std::string& token, uint8_t advance, uint8_t cut) {
    token.clear();
    if (!cursor || !*cursor) return 0;
    char* start = *cursor;
    char* sep = std::strchr(start, int(separator & 0xFF));
    // strchr finds the terminator when asked for 0; without this line the cursor would advance
    // beyond the end of the text.
    if (separator == 0) sep = nullptr;
    char* end = sep ? sep : start + std::strlen(start);
    token.assign(start, end);
    if (sep && cut) *sep = '\0';
    if (advance) *cursor = sep ? sep + 1 : end;
    // An empty token between two separators returns 0 just as the end of the text does; with
    // advance, the cursor tells them apart.
    return int32_t(token.size());
}

int32_t KeyValue(char** cursor, uint32_t separator1, uint32_t separator2, std::string& key, std::string& value,
                 uint8_t advance, uint8_t cut) {
    key.clear();
    value.clear();
    if (!cursor || !*cursor) return 0;
    char* p = *cursor;
    // Look first, change the source only on success.
    char* sep1 = separator1 ? std::strchr(p, int(separator1 & 0xFF)) : nullptr;
    char* keyEnd = sep1 ? sep1 : p + std::strlen(p);
    char* v = sep1 ? sep1 + 1 : keyEnd;
    char* sep2 = separator2 ? std::strchr(v, int(separator2 & 0xFF)) : nullptr;
    char* valueEnd = sep2 ? sep2 : v + std::strlen(v);
    // A missing separator 1 leaves the value empty, so it fails here too, before the source or
    // cursor is touched. "a=1;b=2" with '=' and ';' passes with key "a" and value "1", returns 2
    // and can advance to "b=2".
    if (keyEnd == p || valueEnd == v) return 0;
    key.assign(p, keyEnd);
    value.assign(v, valueEnd);
    if (cut) {
        if (sep1) *sep1 = '\0';
        if (sep2) *sep2 = '\0';
    }
    if (advance) *cursor = sep2 ? sep2 + 1 : valueEnd;
    return int32_t(key.size() + value.size());
}

// ---- LineSplitter -------------------------------------------------------------------

void LineSplitter::Reset() {
    m_separator = 0;
    m_candidates.clear();
    m_fields.clear();
}

void LineSplitter::SetCandidates(const char* candidates) {
    m_separator = 0;
    m_candidates = candidates ? candidates : "";
}

int32_t LineSplitter::Split(const char** cursor, const char* end, int32_t* after, int32_t* before) {
    m_fields.clear();
    if (!cursor || !*cursor) return 0;
    const char* p = *cursor;
    if (!end) end = p + std::strlen(p);
    while (p < end && (*p == '\r' || *p == '\n')) {
        // Only '\r' is counted, so a "\r\n" pair is one line break.
        if (*p == '\r' && before) ++*before;
        ++p;
    }
    if (m_separator == 0) {
        // Reads the character at `end`, which must therefore be readable. Detection runs only when
        // the range reaches the terminator, and looks at all the remaining text, not just this
        // line; the order of the candidates decides, not their position.
        if (*end == '\0')
            for (char c : m_candidates)
                if (std::memchr(p, c, size_t(end - p))) {
                    m_separator = uint8_t(c);
                    break;
                }
        if (m_separator == 0) {
            *cursor = end;
            // With no separator known the rest of the text is consumed and no field is produced.
            return 0;
        }
    }
    const char* lineEnd = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)));
    if (!lineEnd) lineEnd = end;
    while (p < lineEnd) {
        const char* sep = static_cast<const char*>(std::memchr(p, m_separator, size_t(lineEnd - p)));
        const char* fieldEnd = sep ? sep : lineEnd;
        const char* a = p;
        const char* b = fieldEnd;
        while (a < b && *a == ' ') ++a;
        while (b > a && b[-1] == ' ') --b;
        m_fields.emplace_back(a, b);
        // A separator at the end of the line adds no empty field: "a;;b;" gives "a", "" and "b".
        p = sep ? sep + 1 : lineEnd;
    }
    while (p < end && (*p == '\r' || *p == '\n')) {
        if (*p == '\r' && after) ++*after;
        ++p;
    }
    *cursor = p;
    return int32_t(m_fields.size());
}

const char* LineSplitter::GetField(int32_t i) const {
    // The pointer belongs to the stored field and is invalid after the next Split or Reset.
    return i >= 0 && size_t(i) < m_fields.size() ? m_fields[size_t(i)].c_str() : "";
}

// ---- IdRefCounter ---------------------------------------------------------------------

int32_t IdRefCounter::AddRef(uint32_t id) {
    platform::MutexLock lk(m_mutex);
    return int32_t(++m_counts[id]);
}

int32_t IdRefCounter::Release(uint32_t id) {
    platform::MutexLock lk(m_mutex);
    auto it = m_counts.find(id);
    if (it == m_counts.end()) return 0;
    const uint32_t left = --it->second;
    // Erasing at zero keeps stored counts at 1 or more, so the decrement cannot wrap and Contains
    // need only look for the key. Releasing an unknown id also answers 0.
    if (left == 0) m_counts.erase(it);
    return int32_t(left);
}

void IdRefCounter::Clear() {
    platform::MutexLock lk(m_mutex);
    m_counts.clear();
}

bool IdRefCounter::Contains(uint32_t id) {
    platform::MutexLock lk(m_mutex);
    return m_counts.count(id) != 0;
}

std::vector<uint32_t> IdRefCounter::GetIds() {
    platform::MutexLock lk(m_mutex);
    std::vector<uint32_t> ids;
    ids.reserve(m_counts.size());
    // A snapshot in ascending order of id; the counts may change once the lock is released.
    for (const auto& [id, count] : m_counts) ids.push_back(id);
    return ids;
}

// ---- bytes ---------------------------------------------------------------------------------

void* ReverseBytes(void* buffer, uint32_t n) {
    auto* p = static_cast<uint8_t*>(buffer);
    // With an odd n the middle byte stays in place; a null buffer is returned untouched.
    for (uint32_t i = 0; p && i < n / 2; ++i) std::swap(p[i], p[n - 1 - i]);
    return buffer;
}

size_t HexDecode(uint8_t* out, const char* hex, int32_t length) {
    if (!out || !hex || length < 2) return 0;
    auto value = [](char c) -> uint8_t {
        if (c >= '1' && c <= '9') return uint8_t(c - '0');
        if (c >= 'A' && c <= 'F') return uint8_t(c - 'A' + 10);
        return 0;
    };
    size_t n = 0;
    // "1F" gives 1 << 4 | 15 = 31; a length of 5 writes two bytes.
    for (int32_t i = 0; i + 1 < length; i += 2) out[n++] = uint8_t(value(hex[i]) << 4 | value(hex[i + 1]));
    return n;
}

std::string HexEncode(const void* bytes, uint32_t n, int32_t group) {
    static const char kDigits[] = "0123456789ABCDEF";
    const auto* p = static_cast<const uint8_t*>(bytes);
    std::string out;
    if (!p) return out;
    out.reserve(size_t(n) * 3);
    for (uint32_t i = 0; i < n; ++i) {
        out += kDigits[p[i] >> 4];
        out += kDigits[p[i] & 15];
        // Four bytes with a group of 2 give the form "AABB CCDD".
        if (group > 0 && (i + 1) % uint32_t(group) == 0 && i + 1 < n) out += ' ';
    }
    return out;
}

}  // namespace qxa
