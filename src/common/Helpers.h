#pragma once
// Small pieces shared across the library: bounded text copies, growable
// buffers, the line splitter for server lists, the union-id reference counter,
// byte and hexadecimal helpers. The file helpers are the platform's
// (platform/FileBytes.h, FileFacts.h, Directories.h).
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Mutex.h"

namespace qxa {

// Texts built once at start-up.
inline constexpr const char* kDataFlowLogPattern = "XDF*.log";  // old files of the data-flow logger
inline constexpr const char* kDefaultNotesFile = "notes.xml";

// ---- text ---------------------------------------------------------------------

// At most size - 1 characters and always a terminator; size 0 writes nothing.
char* CopyStringBounded(char* destination, const char* source, size_t size);
// Case-blind comparison (of the first *count characters when given); texts
// equal that way are ordered by the case-sensitive comparison of the whole.
int32_t CompareTextNoCase(const char* a, const char* b, const uint64_t* count = nullptr);

// The text from the cursor up to the separator (or the end) into `token`;
// with cut the separator in the source becomes a terminator, with advance the
// cursor moves past it (to the end when there is none). Returns the length.
int32_t NextToken(char** cursor, uint32_t separator, std::string& token, uint8_t advance, uint8_t cut);
// A key up to separator 1 and a value up to separator 2; the sum of their
// lengths, or 0 when either is empty. The cursor moves only with advance and
// on success.
int32_t KeyValue(char** cursor, uint32_t separator1, uint32_t separator2, std::string& key, std::string& value,
                 uint8_t advance, uint8_t cut);

// A growable byte buffer; growing does not keep the content.
class CharBuffer {
public:
    CharBuffer() : m_capacity(64), m_data(std::make_unique<char[]>(64)) {}
    void Reserve(size_t n) {
        if (n + 10 > m_capacity) {
            m_data = std::make_unique<char[]>(n + 10);
            m_capacity = n + 10;
        }
    }
    char* Data() { return m_data.get(); }
    uint32_t Capacity() const { return uint32_t(m_capacity); }

private:
    size_t m_capacity;
    std::unique_ptr<char[]> m_data;
};

// The same in 16-bit characters.
class WideBuffer {
public:
    WideBuffer() : m_capacity(64), m_data(std::make_unique<char16_t[]>(64)) {}
    void Reserve(size_t n) {
        if (n + 10 > m_capacity) {
            m_data = std::make_unique<char16_t[]>(n + 10);
            m_capacity = n + 10;
        }
    }
    char16_t* Data() { return m_data.get(); }
    uint32_t Capacity() const { return uint32_t(m_capacity); }

private:
    size_t m_capacity;
    std::unique_ptr<char16_t[]> m_data;
};

// Splits one line of separated fields at a time: fields are trimmed of
// blanks, a line ends at a carriage return, line breaks around it are counted.
class LineSplitter {
public:
    LineSplitter() = default;
    void Reset();
    void SetSeparator(uint8_t separator) { m_separator = separator; }
    // No fixed separator: the first of these that occurs in the text is used.
    void SetCandidates(const char* candidates);
    // Splits the line at *cursor (up to `end`, or the terminator when null) and
    // moves the cursor to the next line; `after` and `before` (optional) count
    // the carriage returns after and before the line. Returns the field count.
    int32_t Split(const char** cursor, const char* end, int32_t* after, int32_t* before);
    const char* GetField(int32_t i) const;
    int32_t FieldCount() const { return int32_t(m_fields.size()); }
    static bool HasMore(const char* cursor, const char* end) { return cursor && end && cursor < end && *end == '\0'; }

private:
    uint8_t m_separator = 0;
    std::string m_candidates;
    std::vector<std::string> m_fields;
};

// Reference counts of ids, safe for concurrent use.
class IdRefCounter {
public:
    int32_t AddRef(uint32_t id);
    int32_t Release(uint32_t id);
    void Clear();
    bool Contains(uint32_t id);
    std::vector<uint32_t> GetIds();

private:
    platform::Mutex m_mutex;
    std::map<uint32_t, uint32_t> m_counts QXA_GUARDED_BY(m_mutex);
};

// ---- bytes and hexadecimal -----------------------------------------------------------

void* ReverseBytes(void* buffer, uint32_t n);
// Two characters per byte, high digit first; "1".."9" and "A".."F" give their
// values, any other character (lower-case letters too) gives 0. A last odd
// character is not decoded. Returns the bytes written.
size_t HexDecode(uint8_t* out, const char* hex, int32_t length);
// Upper-case digits, a blank after every `group` bytes (group > 0) but the last.
std::string HexEncode(const void* bytes, uint32_t n, int32_t group);

// ---- hooks with fixed answers -----------------------------------------------------------

// The trade client hands each change notice here: ids 2049 and 2050 free it,
// 2048 and a null notice do nothing; true for those, false for another id
// (the notice then stays with the caller).
template <class Notice>
bool DisposePostedMessage(uint32_t messageId, uint64_t /*parameter*/, std::unique_ptr<Notice>& notice) {
    if (!notice) return true;
    if (messageId == 2049 || messageId == 2050) {
        notice.reset();
        return true;
    }
    return messageId == 2048;
}

inline void NoOpU32(uint32_t) {}
inline void NoOpPtrU32(const void*, uint32_t) {}
inline bool SecurityEventFlag(uint16_t) { return false; }

}  // namespace qxa
