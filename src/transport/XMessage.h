#pragma once
// A self-describing container of typed fields, addressed by index and
// optionally by name, with a packed binary form that carries the kinds and
// names along with the values. The server sends its system parameters in it.
#include <cstdint>
#include <memory>
#include <string>

namespace qxa {

// Field kinds (the low 5 bits of a type byte).
enum xKind : uint8_t {
    xkNone = 0,
    xkByte = 1,  // one-byte value (flags)
    xkChar = 2,
    xkUChar = 3,
    xkShort = 4,
    xkUShort = 5,
    xkLong = 6,
    xkULong = 7,
    xkInt64 = 8,
    xkUInt64 = 9,
    xkFloat = 10,
    xkDouble = 11,
    xkText = 12,   // 8-bit characters ending with a zero byte
    xkWText = 13,  // 16-bit characters ending with a zero character
    xkBlob = 14,
    xkMessage = 15,  // nested container
};

// The caller's descriptor of a borrowed blob.
struct xBlobRef {
    const void* data;
    uint32_t length;
};

// X(name, type, kind) for the kinds with a fixed size.
#define XMESSAGE_SCALARS(X) \
    X(Byte, uint8_t, 1)     \
    X(Char, int8_t, 2)      \
    X(UChar, uint8_t, 3)    \
    X(Short, int16_t, 4)    \
    X(UShort, uint16_t, 5)  \
    X(Long, int32_t, 6)     \
    X(ULong, uint32_t, 7)   \
    X(Int64, int64_t, 8)    \
    X(UInt64, uint64_t, 9)  \
    X(Float, float, 10)     \
    X(Double, double, 11)

class xMessage {
public:
    virtual ~xMessage() = default;

    virtual void Clear() = 0;
    // Bytes of the packed form, the final 0xFF included.
    virtual uint32_t PackedSize() const = 0;
    // Writes nothing and fails when size is below PackedSize().
    virtual bool Pack(void* buffer, uint32_t size) const = 0;
    // ownership 0: the data is copied; above 0: the container takes the pool
    // block (of that size) as its own; below 0: the data is borrowed.
    virtual bool Unpack(const void* data, int32_t size, int32_t ownership) = 0;
    virtual int32_t FieldCount() const = 0;
    virtual bool GetFieldInfo(int32_t index, uint8_t& kind, uint32_t& count) const = 0;
    virtual bool GetFieldName(int32_t index, const char*& name) = 0;
    // The new index, or -1 when the name exists already.
    virtual int32_t AddField(const char* name) = 0;
    virtual int32_t FindField(const char* name) const = 0;

    // Getters: false, leaving the output alone, for a wrong index, kind or element.
    virtual bool GetMessage(int32_t index, xMessage*& out, int32_t element = 0) = 0;
    virtual bool GetBlob(int32_t index, const void*& data, uint32_t& length, int32_t element = 0) = 0;
    virtual bool GetWText(int32_t index, std::u16string& out, int32_t element = 0) = 0;
    virtual bool GetWTextPtr(int32_t index, const char16_t*& out, int32_t element = 0) = 0;
    virtual bool GetText(int32_t index, std::string& out, int32_t element = 0) = 0;
    virtual bool GetTextPtr(int32_t index, const char*& out, int32_t element = 0) = 0;
#define X(N, T, K) virtual bool Get##N(int32_t index, T& out, int32_t element = 0) = 0;
    XMESSAGE_SCALARS(X)
#undef X

    bool GetMessage(const char* name, xMessage*& out, int32_t element = 0) {
        return GetMessage(FindField(name), out, element);
    }
    bool GetBlob(const char* name, const void*& data, uint32_t& length, int32_t element = 0) {
        return GetBlob(FindField(name), data, length, element);
    }
    bool GetWText(const char* name, std::u16string& out, int32_t element = 0) {
        return GetWText(FindField(name), out, element);
    }
    bool GetWTextPtr(const char* name, const char16_t*& out, int32_t element = 0) {
        return GetWTextPtr(FindField(name), out, element);
    }
    bool GetText(const char* name, std::string& out, int32_t element = 0) {
        return GetText(FindField(name), out, element);
    }
    bool GetTextPtr(const char* name, const char*& out, int32_t element = 0) {
        return GetTextPtr(FindField(name), out, element);
    }
#define X(N, T, K) \
    bool Get##N(const char* name, T& out, int32_t element = 0) { return Get##N(FindField(name), out, element); }
    XMESSAGE_SCALARS(X)
#undef X

    // Copying setters (index -1 or FieldCount() adds an unnamed field; element
    // -1 or the count appends to an array).
    virtual bool SetBlob(int32_t index, const void* data, uint32_t length, int32_t element = 0) = 0;
    virtual bool SetWText(int32_t index, const std::u16string& text, int32_t element = 0) = 0;
    virtual bool SetWText(int32_t index, const char16_t* text, int32_t element = 0) = 0;
    virtual bool SetText(int32_t index, const std::string& text, int32_t element = 0) = 0;
    virtual bool SetText(int32_t index, const char* text, int32_t element = 0) = 0;
#define X(N, T, K) virtual bool Set##N(int32_t index, T value, int32_t element = 0) = 0;
    XMESSAGE_SCALARS(X)
#undef X

    // Borrowing setters of a single value: the caller's variable stays the
    // caller's and must outlive the container's use of it.
    virtual bool BorrowMessage(int32_t index, xMessage* message, int32_t element = 0) = 0;
    virtual bool BorrowBlob(int32_t index, const xBlobRef* blob, int32_t element = 0) = 0;
    virtual bool BorrowWText(int32_t index, const char16_t* const* text, int32_t element = 0) = 0;
    virtual bool BorrowText(int32_t index, const char* const* text, int32_t element = 0) = 0;
#define X(N, T, K) virtual bool Borrow##N(int32_t index, const T* value, int32_t element = 0) = 0;
    XMESSAGE_SCALARS(X)
#undef X

    // Borrowing setters of an array: the caller's plain array and its count.
#define X(N, T, K) virtual bool Borrow##N##Array(int32_t index, const T* values, int32_t count) = 0;
    XMESSAGE_SCALARS(X)
#undef X
    virtual bool BorrowTextArray(int32_t index, const char* const* texts, int32_t count) = 0;

    // Releases the owned data of one field, or of all for -1.
    virtual void ClearFields(int32_t index) = 0;
};

// A new container, or none when memory runs out.
std::unique_ptr<xMessage> CreateXMessage(uint32_t capacityHint);

// Nesting deeper than this is refused when unpacking outside data.
inline constexpr int kXMessageMaxDepth = 16;

}  // namespace qxa
