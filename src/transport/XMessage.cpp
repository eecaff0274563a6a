/*
 * Keeps a growable list of typed fields in 16-byte slots and converts it to and from one flat byte
 * form. Setters go through FieldForWrite, which picks or makes the slot to fill; getters go
 * through Locate, which checks index, kind and element and yields a ValueRef for the readers to
 * resolve. Emit walks the slots to measure or write the form. UnpackAt rebuilds them and leaves
 * texts, blobs, scalar arrays and names pointing into the message buffer, so slots and names have
 * to be dropped before that buffer is released or overwritten.
 */
#include "transport/XMessage.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <memory>
#include <string_view>

#include "transport/Pool.h"

namespace qxa {

namespace {

constexpr uint32_t kMagic = 0x694D7817;
// The top three bits of the type byte tell where a value lives: 0x00 inside the slot, 0x20 at an
// address the slot answers for, 0x60 at an address the caller lent, 0x80 in a block of element
// slots, 0xC0 in a plain array. The low five bits hold the kind.
constexpr uint8_t kOutOfLine = 0x20;
constexpr uint8_t kBorrowed = 0x40;
constexpr uint8_t kArray = 0x80;
constexpr uint8_t kKindMask = 0x1F;
// Bytes 14 and 15 of a slot are taken by the length and the type. A text counts its zero byte, so
// 13 characters fit inline and 14 go to the pool.
constexpr uint8_t kInlineMax = 14;

// Gives 0 for kind 0 and from kind 12 up, so code that divides or strides by the result has to
// rule those out first. For a scalar kind the size must equal sizeof(T) of its getter and setter,
// because those copy sizeof(T) bytes while array strides and the packed form use this table.
uint32_t KindSize(uint8_t kind) {
    static constexpr uint8_t sizes[12] = {0, 1, 1, 1, 2, 2, 4, 4, 8, 8, 4, 8};
    return kind < 12 ? sizes[kind] : 0;
}

// One field or element: bytes 0-13 an inline value, or an address (0-7) and
// a length or count (8-11); byte 14 the inline length; byte 15 the type byte.
struct Slot {
    uint8_t raw[16];

    uint8_t Type() const { return raw[15]; }
    uint8_t Kind() const { return raw[15] & kKindMask; }
    void SetType(uint8_t t) { raw[15] = t; }
    void* Ptr() const {
        void* p;
        std::memcpy(&p, raw, sizeof p);
        return p;
    }
    uint32_t Len() const {
        uint32_t l;
        std::memcpy(&l, raw + 8, sizeof l);
        return l;
    }
    // Leaves the type byte alone. FieldForWrite relies on this when it raises an array's count
    // without restating its kind.
    void SetPtrLen(const void* p, uint32_t l) {
        std::memcpy(raw, &p, sizeof p);
        std::memcpy(raw + 8, &l, sizeof l);
    }
    void Zero() { std::memset(raw, 0, sizeof raw); }
    bool IsOwnedArray() const { return (Type() & (kArray | kBorrowed)) == kArray; }
    bool IsBorrowedArray() const { return (Type() & (kArray | kBorrowed)) == (kArray | kBorrowed); }
    bool IsOutOfLine() const { return (Type() & 0xE0) == kOutOfLine; }
    bool IsBorrowedSingle() const { return (Type() & 0xE0) == (kOutOfLine | kBorrowed); }
};
static_assert(sizeof(Slot) == 16);

// Element storage holds 16 x 2^k slots, the smallest that holds the count.
uint32_t StorageSlots(uint32_t count) {
    // An array's capacity is not stored but worked out from its count, here and again when the
    // block is freed: 16 gives 16, 17 gives 32, 33 gives 64. A block allocated at another size
    // would break both the growth test in FieldForWrite and the size passed to PoolFree.
    if (count == 0) return 0;
    uint32_t cap = 16;
    while (cap < count) cap *= 2;
    return cap;
}

// Where one value lives: a slot, or an element of a borrowed plain array.
struct ValueRef {
    const Slot* slot = nullptr;
    const uint8_t* plain = nullptr;
};

}  // namespace

// Owns its slot block, element blocks, pool copies and unpacked child messages. Borrowed values
// stay the caller's and must remain valid while a slot refers to them.
class xMessageImpl final : public xMessage {
public:
    explicit xMessageImpl(uint32_t capacityHint) : m_requested(capacityHint) {}
    // Clear has to run before ReleaseBuffer: ReleaseSlot asks InOwnBuffer whether an address
    // belongs to m_buffer, and with the buffer gone it would take such addresses for separate pool
    // blocks.
    ~xMessageImpl() override {
        Clear();
        if (m_slots) PoolFree(m_slots, int64_t{m_capacity} * 16);
        ReleaseBuffer();
    }
    xMessageImpl(const xMessageImpl&) = delete;
    xMessageImpl& operator=(const xMessageImpl&) = delete;

    bool Init() {
        // Rounds up to whole groups of 16 slots: 0 and 1 give 16, 17 gives 32. AddField grows by
        // doubling, so the capacity must not start at zero.
        uint32_t cap = m_requested < 1 ? 1 : m_requested;
        cap = (cap + 15) / 16 * 16;
        m_slots = static_cast<Slot*>(PoolAlloc(int64_t{cap} * 16));
        if (!m_slots) return false;
        m_capacity = cap;
        return true;
    }

    // Keeps the slot block and m_buffer for the next use. The names go because, after an unpack,
    // their characters lie in m_buffer.
    void Clear() override {
        ClearFields(-1);
        m_count = 0;
        m_names.clear();
        m_indexNames.clear();
        m_indexNamesValid = false;
    }

    // With a null output Emit counts without writing, so the size comes from the same walk that
    // later produces the bytes.
    uint32_t PackedSize() const override { return Emit(nullptr); }

    // Walks the fields twice, once to measure and once to write. Borrowed values are read through
    // the caller's addresses both times, so they must not change during the call, or the size
    // checked here no longer matches the bytes written.
    bool Pack(void* buffer, uint32_t size) const override {
        if (buffer == nullptr || size < PackedSize()) return false;
        Emit(static_cast<uint8_t*>(buffer));
        return true;
    }

    // Ownership 0 copies the data, a positive value hands over a pool block of that many bytes,
    // and a negative one reads in place from memory the caller keeps alive. For size 100,
    // ownership 128 is accepted and 64 refused. Once the arguments pass, a handed-over block stays
    // with this message even if its content is then refused.
    bool Unpack(const void* data, int32_t size, int32_t ownership) override {
        if (size < 0 || (size > 0 && data == nullptr) || (ownership > 0 && ownership < size)) return false;
        return UnpackAt(static_cast<const uint8_t*>(data), size, ownership, 0);
    }

    int32_t FieldCount() const override { return static_cast<int32_t>(m_count); }

    // An empty field reports kind 0 with count 1, while an array without elements reports count 0,
    // so the count alone does not tell whether a value is present.
    bool GetFieldInfo(int32_t index, uint8_t& kind, uint32_t& count) const override {
        if (!ValidIndex(index)) return false;
        const Slot& s = m_slots[index];
        kind = s.Kind();
        count = (s.Type() & kArray) ? s.Len() : 1;
        return true;
    }

    bool GetFieldName(int32_t index, const char*& name) override {
        if (!ValidIndex(index)) return false;
        // The reverse map is built on first use and goes stale when a name is added. Unpacked data
        // may give one index two names; the walk runs in ascending name order and overwrites, so
        // the greatest name is returned. The views serve as C strings because a zero byte follows
        // the characters both in interned strings and in the names block.
        if (!m_indexNamesValid) {
            m_indexNames.clear();
            for (const auto& [n, i] : m_names) m_indexNames[i] = n.data();
            m_indexNamesValid = true;
        }
        auto it = m_indexNames.find(index);
        if (it == m_indexNames.end()) return false;
        name = it->second;
        return true;
    }

    // A null or empty name makes an unnamed field; a name already present is refused with -1.
    // Growing and interning come before the count rises, so a failure there leaves the existing
    // fields as they were. The new slot needs zeroing because Grow copies just the used slots.
    int32_t AddField(const char* name) override {
        const bool named = name != nullptr && *name != '\0';
        if (named && m_names.count(std::string_view(name))) return -1;
        if (m_count >= 0x7FFFFFFF) return -1;
        if (m_count == m_capacity && !Grow(m_capacity * 2)) return -1;
        const char* interned = nullptr;
        if (named) {
            interned = PoolInternString(name);
            if (interned == nullptr) return -1;
        }
        m_slots[m_count].Zero();
        if (named) {
            m_names.emplace(std::string_view(interned), static_cast<int32_t>(m_count));
            m_indexNamesValid = false;
        }
        return static_cast<int32_t>(m_count++);
    }

    int32_t FindField(const char* name) const override {
        if (name == nullptr) return -1;
        auto it = m_names.find(std::string_view(name));
        return it == m_names.end() ? -1 : it->second;
    }

    // ------------------------------------------------------------ getters

    bool GetMessage(int32_t index, xMessage*& out, int32_t element) override {
        ValueRef r;
        if (!Locate(index, xkMessage, element, r)) return false;
        xMessage* m = NestedOf(r);
        if (!m) return false;
        out = m;
        return true;
    }

    // For a blob set with 14 bytes or fewer the returned address lies inside the slot, so a later
    // AddField that grows the slot block makes it stale. The same goes for GetTextPtr and
    // GetWTextPtr.
    bool GetBlob(int32_t index, const void*& data, uint32_t& length, int32_t element) override {
        ValueRef r;
        if (!Locate(index, xkBlob, element, r)) return false;
        const uint8_t* p;
        uint32_t n;
        VarData(r, xkBlob, p, n);
        data = p;
        length = n;
        return true;
    }

    bool GetWText(int32_t index, std::u16string& out, int32_t element) override {
        ValueRef r;
        if (!Locate(index, xkWText, element, r)) return false;
        const uint8_t* p;
        uint32_t n;
        VarData(r, xkWText, p, n);
        std::u16string s;
        // Stops at the first zero unit even if the stored length runs on. An odd last byte would
        // be left out: the loop needs both bytes of a unit below n.
        for (uint32_t i = 0; i + 1 < n; i += 2) {
            char16_t c;
            std::memcpy(&c, p + i, 2);
            if (c == 0) break;
            s.push_back(c);
        }
        out = std::move(s);
        return true;
    }

    bool GetWTextPtr(int32_t index, const char16_t*& out, int32_t element) override {
        ValueRef r;
        if (!Locate(index, xkWText, element, r)) return false;
        const uint8_t* p;
        uint32_t n;
        VarData(r, xkWText, p, n);
        out = reinterpret_cast<const char16_t*>(p);
        return true;
    }

    bool GetText(int32_t index, std::string& out, int32_t element) override {
        ValueRef r;
        if (!Locate(index, xkText, element, r)) return false;
        const uint8_t* p;
        uint32_t n;
        VarData(r, xkText, p, n);
        const char* c = reinterpret_cast<const char*>(p);
        // An unpacked text may carry more bytes after its first zero. They are cut off here, but
        // Emit writes the full stored length again.
        out.assign(c, strnlen(c, n));
        return true;
    }

    bool GetTextPtr(int32_t index, const char*& out, int32_t element) override {
        ValueRef r;
        if (!Locate(index, xkText, element, r)) return false;
        const uint8_t* p;
        uint32_t n;
        VarData(r, xkText, p, n);
        out = reinterpret_cast<const char*>(p);
        return true;
    }

// These getters match the kind exactly: asking for another kind fails instead of converting, and
// leaves the target unchanged.
#define X(N, T, K) \
    bool Get##N(int32_t index, T& out, int32_t element) override { return GetScalar(index, K, out, element); }
    XMESSAGE_SCALARS(X)
#undef X

    // ------------------------------------------------------------ copying setters

    bool SetBlob(int32_t index, const void* data, uint32_t length, int32_t element) override {
        if (data == nullptr && length > 0) return false;
        return SetVar(index, xkBlob, static_cast<const uint8_t*>(data), length, element);
    }

    // Passing c_str() means the text ends at its first embedded zero. SetText from a std::string
    // behaves the same way.
    bool SetWText(int32_t index, const std::u16string& text, int32_t element) override {
        return SetWText(index, text.c_str(), element);
    }

    bool SetWText(int32_t index, const char16_t* text, int32_t element) override {
        if (text == nullptr) return false;
        size_t n = 0;
        while (text[n] != 0) ++n;
        // Keeps the byte length within a positive 32-bit signed value: the largest n accepted is
        // 0x3FFFFFFE, and (n + 1) * 2 is then 0x7FFFFFFE.
        if (n >= 0x7FFFFFFF / 2) return false;
        return SetVar(index, xkWText, reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>((n + 1) * 2),
                      element);
    }

    bool SetText(int32_t index, const std::string& text, int32_t element) override {
        return SetText(index, text.c_str(), element);
    }

    bool SetText(int32_t index, const char* text, int32_t element) override {
        if (text == nullptr) return false;
        const size_t n = std::strlen(text);
        if (n >= 0x7FFFFFFF) return false;
        return SetVar(index, xkText, reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(n + 1), element);
    }

#define X(N, T, K) \
    bool Set##N(int32_t index, T value, int32_t element) override { return SetScalar(index, K, value, element); }
    XMESSAGE_SCALARS(X)
#undef X

    // ------------------------------------------------------------ borrowing setters

    bool BorrowMessage(int32_t index, xMessage* message, int32_t element) override {
        return BorrowSingle(index, xkMessage, message, element);
    }
    bool BorrowBlob(int32_t index, const xBlobRef* blob, int32_t element) override {
        return BorrowSingle(index, xkBlob, blob, element);
    }
    // The slot keeps the address of the caller's pointer, not of the text. Both are followed again
    // on every get or pack, so a changed pointer shows through, and the pointer variable itself
    // must outlive the field's use of it.
    bool BorrowWText(int32_t index, const char16_t* const* text, int32_t element) override {
        return BorrowSingle(index, xkWText, text, element);
    }
    bool BorrowText(int32_t index, const char* const* text, int32_t element) override {
        return BorrowSingle(index, xkText, text, element);
    }
#define X(N, T, K)                                                            \
    bool Borrow##N(int32_t index, const T* value, int32_t element) override { \
        return BorrowSingle(index, K, value, element);                        \
    }
    XMESSAGE_SCALARS(X)
#undef X

#define X(N, T, K)                                                                  \
    bool Borrow##N##Array(int32_t index, const T* values, int32_t count) override { \
        return BorrowArray(index, K, values, count);                                \
    }
    XMESSAGE_SCALARS(X)
#undef X
    bool BorrowTextArray(int32_t index, const char* const* texts, int32_t count) override {
        return BorrowArray(index, xkText, texts, count);
    }

    // Empties values but keeps the fields with their indexes and names; it is Clear that sets the
    // count to zero. An index out of range, other than -1, is ignored.
    void ClearFields(int32_t index) override {
        if (index == -1) {
            for (uint32_t i = 0; i < m_count; ++i) {
                ReleaseSlot(m_slots[i]);
                m_slots[i].Zero();
            }
        } else if (ValidIndex(index)) {
            ReleaseSlot(m_slots[index]);
            m_slots[index].Zero();
        }
    }

private:
    bool ValidIndex(int32_t index) const { return index >= 0 && static_cast<uint32_t>(index) < m_count; }

    // Slots move as raw bytes and take along what they own, so the old block is freed without
    // releasing its slots. If the allocation fails, the old block stays in use. Slot addresses
    // taken before a successful growth are stale afterwards.
    bool Grow(uint32_t capacity) {
        if (capacity <= m_capacity) return true;
        auto* fresh = static_cast<Slot*>(PoolAlloc(int64_t{capacity} * 16));
        if (!fresh) return false;
        if (m_count) std::memcpy(fresh, m_slots, size_t{m_count} * 16);
        if (m_slots) PoolFree(m_slots, int64_t{m_capacity} * 16);
        m_slots = fresh;
        m_capacity = capacity;
        return true;
    }

    bool InOwnBuffer(const void* p) const {
        if (!m_buffer || m_bufferSize == 0) return false;
        const auto* b = static_cast<const uint8_t*>(p);
        // A negative size marks memory read in place, and the unsigned negation yields its length:
        // -40 becomes 40. It counts as own too, since values lying there were not allocated one by
        // one.
        const uint32_t size =
            m_bufferSize > 0 ? static_cast<uint32_t>(m_bufferSize) : 0u - static_cast<uint32_t>(m_bufferSize);
        return b >= m_buffer && b < m_buffer + size;
    }

    void ReleaseBuffer() {
        if (m_bufferSize > 0 && m_buffer) PoolFree(const_cast<uint8_t*>(m_buffer), m_bufferSize);
        m_buffer = nullptr;
        m_bufferSize = 0;
    }

    // The borrowed bit is tested first because it also marks scalar arrays lying in the message
    // buffer. An owned array releases its elements before its block. The slot's old bits remain,
    // so the caller must zero the slot before using it again.
    void ReleaseSlot(Slot& s) {
        const uint8_t t = s.Type();
        if (t & kBorrowed) return;
        if (t & kArray) {
            auto* elements = static_cast<Slot*>(s.Ptr());
            const uint32_t n = s.Len();
            if (elements) {
                for (uint32_t i = 0; i < n; ++i) ReleaseSlot(elements[i]);
                PoolFree(elements, int64_t{StorageSlots(n)} * 16);
            }
            return;
        }
        if (t & kOutOfLine) {
            if (s.Kind() == xkMessage) {
                // The short-lived owner destroys the child at the end of this block, which
                // releases the child's own slots in turn.
                std::unique_ptr<xMessageImpl> owned(static_cast<xMessageImpl*>(s.Ptr()));
            } else if (!InOwnBuffer(s.Ptr())) {
                PoolFree(s.Ptr(), s.Len());
            }
        }
    }

    // A single value counts as element 0, so that element reads the same from a single field and
    // from an array. Element -1, which setters take as an append, is refused here.
    bool Locate(int32_t index, uint8_t kind, int32_t element, ValueRef& ref) const {
        if (!ValidIndex(index)) return false;
        const Slot& s = m_slots[index];
        if (s.Kind() != kind || s.Type() == 0) return false;
        if (s.Type() & kArray) {
            if (element < 0 || static_cast<uint32_t>(element) >= s.Len()) return false;
            if (s.IsBorrowedArray()) {
                // A borrowed text array holds addresses, and KindSize gives 0 for texts, so the
                // stride is a pointer's size. For an 8-byte scalar kind, element 3 starts 24 bytes
                // in.
                const size_t size = kind == xkText ? sizeof(const char*) : KindSize(kind);
                ref.plain = static_cast<const uint8_t*>(s.Ptr()) + size * static_cast<size_t>(element);
                return true;
            }
            const Slot& e = static_cast<const Slot*>(s.Ptr())[element];
            if (e.Kind() != kind || e.Type() == 0) return false;
            ref.slot = &e;
            return true;
        }
        if (element != 0) return false;
        ref.slot = &s;
        return true;
    }

    template <class T>
    bool GetScalar(int32_t index, uint8_t kind, T& out, int32_t element) const {
        ValueRef r;
        if (!Locate(index, kind, element, r)) return false;
        ScalarBytes(r, &out, sizeof(T));
        return true;
    }

    static void ScalarBytes(const ValueRef& r, void* out, size_t size) {
        if (r.plain)
            std::memcpy(out, r.plain, size);
        else if (r.slot->IsBorrowedSingle())
            std::memcpy(out, r.slot->Ptr(), size);
        else
            std::memcpy(out, r.slot->raw, size);
    }

    // Address and byte length (terminator included) of a text, wide text or blob.
    static void VarData(const ValueRef& r, uint8_t kind, const uint8_t*& p, uint32_t& n) {
        if (r.plain) {  // borrowed array of text addresses
            const char* text;
            std::memcpy(&text, r.plain, sizeof text);
            p = reinterpret_cast<const uint8_t*>(text);
            n = static_cast<uint32_t>(std::strlen(text) + 1);
            return;
        }
        const Slot& s = *r.slot;
        if (s.IsBorrowedSingle()) {
            if (kind == xkBlob) {
                const auto* ref = static_cast<const xBlobRef*>(s.Ptr());
                p = static_cast<const uint8_t*>(ref->data);
                n = ref->length;
            } else if (kind == xkText) {
                const char* text = *static_cast<const char* const*>(s.Ptr());
                p = reinterpret_cast<const uint8_t*>(text);
                n = static_cast<uint32_t>(std::strlen(text) + 1);
            } else {
                const char16_t* text = *static_cast<const char16_t* const*>(s.Ptr());
                size_t len = 0;
                while (text[len] != 0) ++len;
                p = reinterpret_cast<const uint8_t*>(text);
                n = static_cast<uint32_t>((len + 1) * 2);
            }
        } else if (s.IsOutOfLine()) {
            p = static_cast<const uint8_t*>(s.Ptr());
            n = s.Len();
        } else {
            p = s.raw;
            n = s.raw[14];
        }
    }

    // The stored address has lost its type. An unpacked child went in as an xMessageImpl pointer
    // and a borrowed one as an xMessage pointer, and each must be cast back to the type it was
    // stored as. A plain array element gives null, as messages are not borrowed in arrays.
    static xMessage* NestedOf(const ValueRef& r) {
        if (!r.slot) return nullptr;
        if (r.slot->IsOutOfLine()) return static_cast<xMessageImpl*>(r.slot->Ptr());
        if (r.slot->IsBorrowedSingle()) return static_cast<xMessage*>(r.slot->Ptr());
        return nullptr;
    }

    // The slot a setter writes, released and ready; none when refused.
    Slot* FieldForWrite(int32_t index, int32_t element, uint8_t kind) {
        if (index == -1 || index == static_cast<int32_t>(m_count)) {
            // On a new field, 0 and -1 both mean its first value. The slot's address is taken
            // after AddField, since adding may move the block.
            if (element != 0 && element != -1) return nullptr;
            const int32_t i = AddField(nullptr);
            return i < 0 ? nullptr : &m_slots[i];
        }
        if (!ValidIndex(index) || element < -1) return nullptr;
        Slot& s = m_slots[index];
        const uint8_t t = s.Type();
        // An array keeps its kind, and element -1 or the current count appends. A borrowed array
        // is refused because its memory is not to be changed here, and that includes scalar arrays
        // left by an unpack; ClearFields makes such a field writable again.
        if (t & kArray) {
            if ((t & kBorrowed) || s.Kind() != kind) return nullptr;
            const uint32_t n = s.Len();
            if (element > static_cast<int32_t>(n)) return nullptr;
            auto* elements = static_cast<Slot*>(s.Ptr());
            if (element == -1 || element == static_cast<int32_t>(n)) {
                if (n == 0x7FFFFFFF) return nullptr;
                const uint32_t cap = StorageSlots(n);
                // The block is full when the count equals the derived capacity. At 16 elements it
                // moves to 32 slots, which is also what StorageSlots(17) gives once the count
                // rises. An array unpacked without elements has no block yet and starts with 16
                // slots.
                if (n == cap) {
                    const uint32_t fresh = cap == 0 ? 16 : cap * 2;
                    auto* grown = static_cast<Slot*>(PoolAlloc(int64_t{fresh} * 16));
                    if (!grown) return nullptr;
                    if (n) std::memcpy(grown, elements, size_t{n} * 16);
                    if (elements) PoolFree(elements, int64_t{cap} * 16);
                    elements = grown;
                }
                elements[n].Zero();
                s.SetPtrLen(elements, n + 1);
                return &elements[n];
            }
            Slot& e = elements[element];
            ReleaseSlot(e);
            e.Zero();
            return &e;
        }
        // On a single value, element 0 replaces it and may change its kind, while 1 or -1 adds a
        // second value of the same kind. An empty field takes 0 or -1; element 1 would leave a
        // gap.
        if (element > 1) return nullptr;
        if (t == 0) return element == 1 ? nullptr : &s;
        if (element == 0) {
            ReleaseSlot(s);
            s.Zero();
            return &s;
        }
        // A second value turns the field into an array of two.
        if (s.Kind() != kind) return nullptr;
        auto* elements = static_cast<Slot*>(PoolAlloc(16 * 16));
        if (!elements) return nullptr;
        std::memset(elements, 0, 16 * 16);
        // The first value moves into the block together with whatever it owns, and zeroing the
        // field right after keeps it to one owner. The 16 slots allocated match StorageSlots(2),
        // on which the later PoolFree depends.
        elements[0] = s;
        s.Zero();
        s.SetPtrLen(elements, 2);
        s.SetType(static_cast<uint8_t>(kind | kArray));
        return &elements[1];
    }

    template <class T>
    bool SetScalar(int32_t index, uint8_t kind, T value, int32_t element) {
        Slot* s = FieldForWrite(index, element, kind);
        if (!s) return false;
        s->Zero();
        std::memcpy(s->raw, &value, sizeof value);
        s->SetType(kind);
        return true;
    }

    bool SetVar(int32_t index, uint8_t kind, const uint8_t* data, uint32_t length, int32_t element) {
        void* copy = nullptr;
        // Long data is copied before FieldForWrite releases the old value, so a failed allocation
        // leaves the field as it was. If the slot is refused, the copy goes back to the pool.
        if (length > kInlineMax) {
            copy = PoolAlloc(length);
            if (!copy) return false;
            std::memcpy(copy, data, length);
        }
        Slot* s = FieldForWrite(index, element, kind);
        if (!s) {
            if (copy) PoolFree(copy, length);
            return false;
        }
        s->Zero();
        if (copy) {
            s->SetPtrLen(copy, length);
            s->SetType(static_cast<uint8_t>(kind | kOutOfLine));
        } else {
            if (length) std::memcpy(s->raw, data, length);
            s->raw[14] = static_cast<uint8_t>(length);
            s->SetType(kind);
        }
        return true;
    }

    bool BorrowSingle(int32_t index, uint8_t kind, const void* address, int32_t element) {
        if (address == nullptr) return false;
        Slot* s = FieldForWrite(index, element, kind);
        if (!s) return false;
        s->Zero();
        // The length stays 0 because VarData finds it when the value is read, and the borrowed bit
        // keeps ReleaseSlot from freeing the address.
        s->SetPtrLen(address, 0);
        s->SetType(static_cast<uint8_t>(kind | kOutOfLine | kBorrowed));
        return true;
    }

    // Unlike the element setters, this replaces whatever the field held, whether another kind or
    // an array. A failed AddField gives -1, which ValidIndex then turns down.
    bool BorrowArray(int32_t index, uint8_t kind, const void* address, int32_t count) {
        if (address == nullptr || count < 0) return false;
        if (index == -1 || index == static_cast<int32_t>(m_count)) index = AddField(nullptr);
        if (!ValidIndex(index)) return false;
        Slot& s = m_slots[index];
        ReleaseSlot(s);
        s.Zero();
        s.SetPtrLen(address, static_cast<uint32_t>(count));
        s.SetType(static_cast<uint8_t>(kind | kArray | kBorrowed));
        return true;
    }

    // ------------------------------------------------------------ packing

    class Out {
    public:
        explicit Out(uint8_t* out) : m_out(out) {}
        // The position advances even without an output, which is what makes the measuring walk
        // agree with the writing one.
        void Put(const void* p, uint32_t n) {
            if (m_out && n) std::memcpy(m_out + m_pos, p, n);
            m_pos += n;
        }
        void PutByte(uint8_t b) { Put(&b, 1); }
        void PutU32(uint32_t v) {
            const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                                  static_cast<uint8_t>(v >> 24)};
            Put(b, 4);
        }
        // Counts from the start of the message, not from the memory address: position 21 with
        // alignment 8 moves to 24, over three zero bytes. Zeroing them keeps old buffer content
        // out of the form.
        void Pad(uint32_t align) {
            if (align < 2) return;
            const uint32_t next = (m_pos + align - 1) / align * align;
            if (m_out && next > m_pos) std::memset(m_out + m_pos, 0, next - m_pos);
            m_pos = next;
        }
        uint8_t* Here() const { return m_out ? m_out + m_pos : nullptr; }
        void Skip(uint32_t n) { m_pos += n; }
        uint32_t Pos() const { return m_pos; }

    private:
        uint8_t* m_out;
        uint32_t m_pos = 0;
    };

    // A nested message starts on a multiple of 8, so its own padding, counted from its own start,
    // also holds within the outer form. ReadVar uses the same function, which keeps reader and
    // writer in step.
    static uint32_t VarPadding(uint8_t kind) { return kind == xkWText ? 2 : kind == xkMessage ? 8 : 1; }

    // Length, padding and bytes of one value of kinds 12-15.
    static void EmitVarValue(Out& o, const ValueRef& r, uint8_t kind) {
        if (kind == xkMessage) {
            const xMessage* m = NestedOf(r);
            // The length precedes the bytes, so the child is measured before it is written, and
            // its Pack measures it once more. The walks multiply with the nesting depth.
            const uint32_t n = m ? m->PackedSize() : 0;
            o.PutU32(n);
            o.Pad(8);
            if (m && o.Here()) m->Pack(o.Here(), n);
            o.Skip(n);
            return;
        }
        const uint8_t* p;
        uint32_t n;
        VarData(r, kind, p, n);
        o.PutU32(n);
        o.Pad(VarPadding(kind));
        o.Put(p, n);
    }

    static void EmitSingle(Out& o, const ValueRef& r, uint8_t kind) {
        o.PutByte(kind);
        if (kind <= xkDouble) {
            uint8_t bytes[8] = {};
            const uint32_t n = KindSize(kind);
            if (n) ScalarBytes(r, bytes, n);
            o.Put(bytes, n);
        } else {
            EmitVarValue(o, r, kind);
        }
    }

    ValueRef ElementRef(const Slot& s, uint32_t i) const {
        ValueRef r;
        if (s.IsBorrowedArray()) {
            const size_t size = s.Kind() == xkText ? sizeof(const char*) : KindSize(s.Kind());
            r.plain = static_cast<const uint8_t*>(s.Ptr()) + size * i;
        } else {
            r.slot = static_cast<const Slot*>(s.Ptr()) + i;
        }
        return r;
    }

    // Must match the names loop in Emit byte for byte, because the reader finds the first field by
    // this size. The name "price" at index 12 takes 5 + 1 + 2 + 1 = 9 bytes.
    uint32_t NamesBlockSize() const {
        uint32_t n = 0;
        char buf[16];
        for (const auto& [name, index] : m_names)
            n += static_cast<uint32_t>(name.size()) + 1 +
                 static_cast<uint32_t>(std::snprintf(buf, sizeof buf, "%d", index)) + 1;
        return n;
    }

    // The header takes 16 bytes. An unnamed array of two 8-byte scalars then has its type byte at
    // 16, its count at 17-20, padding up to 24, values at 24-39 and the end marker at 40: 41 bytes
    // in total.
    uint32_t Emit(uint8_t* out) const {
        Out o(out);
        o.PutU32(kMagic);
        o.PutU32(static_cast<uint32_t>(m_names.size()));
        o.PutU32(NamesBlockSize());
        o.PutU32(m_count);
        for (const auto& [name, index] : m_names) {
            char buf[16];
            const int n = std::snprintf(buf, sizeof buf, "%d", index);
            o.Put(name.data(), static_cast<uint32_t>(name.size()));
            o.PutByte(0);
            o.Put(buf, static_cast<uint32_t>(n));
            o.PutByte(0);
        }
        for (uint32_t i = 0; i < m_count; ++i) {
            const Slot& s = m_slots[i];
            const uint8_t kind = s.Kind();
            if (s.Type() == 0) {
                o.PutByte(0);
                continue;
            }
            if (!(s.Type() & kArray)) {
                ValueRef r;
                r.slot = &s;
                EmitSingle(o, r, kind);
                continue;
            }
            const uint32_t count = s.Len();
            if (count == 0) {  // no form carries an empty array
                o.PutByte(0);
                continue;
            }
            // A one-element array is written as a single value and comes back as one. Element 0
            // still reads the same, and appending turns the field into an array again.
            if (count == 1) {
                EmitSingle(o, ElementRef(s, 0), kind);
                continue;
            }
            o.PutByte(static_cast<uint8_t>(kind | kArray));
            o.PutU32(count);
            if (kind <= xkDouble) {
                const uint32_t size = KindSize(kind);
                o.Pad(size);
                for (uint32_t e = 0; e < count; ++e) {
                    uint8_t bytes[8] = {};
                    ScalarBytes(ElementRef(s, e), bytes, size);
                    o.Put(bytes, size);
                }
            } else {
                for (uint32_t e = 0; e < count; ++e) EmitVarValue(o, ElementRef(s, e), kind);
            }
        }
        o.PutByte(0xFF);
        return o.Pos();
    }

    // ------------------------------------------------------------ unpacking

    class In {
    public:
        In(const uint8_t* base, uint32_t size) : m_base(base), m_size(size) {}
        // Compares with the bytes left instead of adding to m_pos, so a huge length from the data
        // does not wrap round. This rests on m_pos staying within m_size.
        bool Need(uint32_t n) const { return n <= m_size - m_pos; }
        bool Byte(uint8_t& b) {
            if (!Need(1)) return false;
            b = m_base[m_pos++];
            return true;
        }
        bool U32(uint32_t& v) {
            if (!Need(4)) return false;
            const uint8_t* p = m_base + m_pos;
            v = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
            m_pos += 4;
            return true;
        }
        bool Pad(uint32_t align) {
            if (align < 2) return true;
            const uint64_t next = (uint64_t{m_pos} + align - 1) / align * align;
            if (next > m_size) return false;
            m_pos = static_cast<uint32_t>(next);
            return true;
        }
        const uint8_t* Take(uint32_t n) {
            if (!Need(n)) return nullptr;
            const uint8_t* p = m_base + m_pos;
            m_pos += n;
            return p;
        }
        uint32_t Left() const { return m_size - m_pos; }
        uint32_t Pos() const { return m_pos; }
        void Seek(uint32_t pos) { m_pos = pos; }

    private:
        const uint8_t* m_base;
        uint32_t m_size;
        uint32_t m_pos = 0;
    };

    // Drops names and fields parsed so far, so that a refused message ends up empty. The buffer
    // itself stays.
    bool Fail() {
        Clear();
        return false;
    }

    bool UnpackAt(const uint8_t* data, int32_t size, int32_t ownership, int depth) {
        Clear();
        if (ownership == 0) {
            // An owned block that is large enough is used again, and m_bufferSize keeps the
            // block's size for PoolFree: 100 bytes placed in a 256-byte block leave 256 recorded.
            // With memmove the new data may even lie inside that block.
            if (m_bufferSize > 0 && m_bufferSize >= size && size > 0) {
                std::memmove(const_cast<uint8_t*>(m_buffer), data, static_cast<size_t>(size));
            } else {
                ReleaseBuffer();
                if (size > 0) {
                    auto* copy = static_cast<uint8_t*>(PoolAlloc(size));
                    if (!copy) return false;
                    std::memcpy(copy, data, static_cast<size_t>(size));
                    m_buffer = copy;
                    m_bufferSize = size;
                }
            }
        } else if (ownership > 0) {
            // Being handed the block it already holds must not free it first.
            if (data != m_buffer) ReleaseBuffer();
            m_buffer = data;
            m_bufferSize = ownership;
        } else {
            ReleaseBuffer();
            m_buffer = data;
            m_bufferSize = -size;
            // Values are handed out in place, aligned as the form aligns them.
            if (reinterpret_cast<uintptr_t>(data) % 8 != 0) return false;
        }
        // An empty message takes 17 bytes: four header words and the end marker. This check is why
        // the four reads below go untested. A plain return is enough up to the names, since Clear
        // has run and nothing has been added yet.
        if (size < 17) return false;
        In in(m_buffer, static_cast<uint32_t>(size));
        uint32_t magic, named, namesSize, fields;
        in.U32(magic);
        in.U32(named);
        in.U32(namesSize);
        in.U32(fields);
        if (magic != kMagic) return false;
        // Every field takes at least its type byte, and the end marker follows.
        if (namesSize > in.Left() - 1 || fields > in.Left() - 1 - namesSize) return false;
        const uint8_t* names = in.Take(namesSize);
        if (!ParseNames(names, namesSize, named, fields)) return Fail();
        if (fields > m_capacity && !Grow(fields)) return Fail();
        for (uint32_t i = 0; i < fields; ++i) {
            // If the end marker comes before all announced fields, the rest stay zero values of
            // kind xkByte. The preset also gives ReleaseSlot valid slots when parsing stops
            // midway.
            m_slots[i].Zero();
            m_slots[i].SetType(xkByte);
        }
        m_count = fields;
        uint32_t index = 0;
        for (;;) {
            uint8_t type;
            if (!in.Byte(type)) return Fail();
            if (type == 0xFF) return true;
            const uint8_t kind = type & kKindMask;
            if (kind > xkMessage || (type & (kOutOfLine | kBorrowed))) return Fail();
            if (index >= fields) return Fail();
            Slot& s = m_slots[index++];
            const bool array = (type & kArray) != 0;
            if (kind <= xkDouble) {
                const uint32_t size1 = KindSize(kind);
                if (!array) {
                    const uint8_t* p = in.Take(size1);
                    if (!p) return Fail();
                    s.Zero();
                    if (size1) std::memcpy(s.raw, p, size1);
                    s.SetType(kind);
                } else {
                    uint32_t count;
                    // The xkNone test has to precede the division, as size1 is 0 there. Dividing
                    // the bytes left also keeps count * size1 from overflowing: 40 bytes left and
                    // size 8 admit at most 5 elements.
                    if (kind == xkNone || !in.U32(count) || !in.Pad(size1) || count > in.Left() / size1) return Fail();
                    s.Zero();
                    s.SetPtrLen(in.Take(count * size1), count);
                    s.SetType(static_cast<uint8_t>(kind | kArray | kBorrowed));
                }
                continue;
            }
            if (!array) {
                s.Zero();
                if (!ReadVar(in, kind, s, depth)) return Fail();
                continue;
            }
            uint32_t count;
            // Every element needs at least its four length bytes, which bounds the count, and so
            // the block allocated below, by the data present.
            if (!in.U32(count) || count > in.Left() / 4) return Fail();
            s.Zero();
            Slot* elements = nullptr;
            if (count) {
                elements = static_cast<Slot*>(PoolAlloc(int64_t{StorageSlots(count)} * 16));
                if (!elements) return Fail();
                std::memset(elements, 0, size_t{StorageSlots(count)} * 16);
            }
            // The zeroed block is attached before its elements are read. If one is refused, Fail
            // releases those already read and passes over the empty ones.
            s.SetPtrLen(elements, count);
            s.SetType(static_cast<uint8_t>(kind | kArray));
            for (uint32_t e = 0; e < count; ++e)
                if (!ReadVar(in, kind, elements[e], depth)) return Fail();
        }
    }

    // Stores views into the block without copying. A repeated name is refused, while a repeated
    // index is accepted. Names added before a failure stay in m_names until the caller's Fail
    // drops them.
    bool ParseNames(const uint8_t* block, uint32_t size, uint32_t named, uint32_t fields) {
        uint32_t pos = 0;
        for (uint32_t i = 0; i < named; ++i) {
            const auto* name = reinterpret_cast<const char*>(block + pos);
            const void* z = std::memchr(block + pos, 0, size - pos);
            if (!z) return false;
            const uint32_t nameLen = static_cast<uint32_t>(static_cast<const uint8_t*>(z) - (block + pos));
            pos += nameLen + 1;
            const void* z2 = pos < size ? std::memchr(block + pos, 0, size - pos) : nullptr;
            if (!z2) return false;
            const uint32_t digits = static_cast<uint32_t>(static_cast<const uint8_t*>(z2) - (block + pos));
            // Ten digits keep the sum well inside 64 bits, and the test against fields then bounds
            // it before the cast to a signed 32-bit index.
            if (digits == 0 || digits > 10) return false;
            uint64_t index = 0;
            for (uint32_t d = 0; d < digits; ++d) {
                const uint8_t c = block[pos + d];
                if (c < '0' || c > '9') return false;
                index = index * 10 + (c - '0');
            }
            pos += digits + 1;
            if (index >= fields) return false;
            if (!m_names.emplace(std::string_view(name, nameLen), static_cast<int32_t>(index)).second) return false;
        }
        return true;
    }

    bool ReadVar(In& in, uint8_t kind, Slot& s, int depth) {
        uint32_t length;
        if (!in.U32(length) || !in.Pad(VarPadding(kind))) return false;
        const uint8_t* p = in.Take(length);
        if (!p) return false;
        if (kind == xkText) {
            // The text must end inside its own length.
            if (length == 0 || std::memchr(p, 0, length) == nullptr) return false;
        } else if (kind == xkWText) {
            if (length < 2 || length % 2 != 0) return false;
            bool terminated = false;
            for (uint32_t i = 0; i < length && !terminated; i += 2) terminated = p[i] == 0 && p[i + 1] == 0;
            if (!terminated) return false;
        } else if (kind == xkMessage) {
            if (length > 0x7FFFFFFF) return false;
            std::unique_ptr<xMessageImpl> child = Make(32);
            if (!child) return false;
            // The nested container's own result does not decide the outer one:
            // its bytes are bounded by its length, and one that does not unpack
            // (or lies deeper than we follow) stays empty.
            if (depth + 1 <= kXMessageMaxDepth)
                child->UnpackAt(p, static_cast<int32_t>(length), -static_cast<int32_t>(length), depth + 1);
            // From here the slot owns the child, and ReleaseSlot deletes it. The child reads its
            // bytes in place from the outer message's buffer, so it has to go before that buffer
            // does.
            s.SetPtrLen(child.release(), length);
            s.SetType(static_cast<uint8_t>(xkMessage | kOutOfLine));
            return true;
        }
        s.SetPtrLen(p, length);
        s.SetType(static_cast<uint8_t>(kind | kOutOfLine));
        return true;
    }

public:
    // Reports both kinds of failure as null: make_unique throws when memory runs out, while Init
    // returns false when the pool gives no slot block.
    static std::unique_ptr<xMessageImpl> Make(uint32_t capacityHint) {
        try {
            auto m = std::make_unique<xMessageImpl>(capacityHint);
            if (!m->Init()) return nullptr;
            return m;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

private:
    uint32_t m_requested;
    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
    Slot* m_slots = nullptr;
    std::map<std::string_view, int32_t> m_names;
    std::map<int32_t, const char*> m_indexNames;
    bool m_indexNamesValid = false;
    const uint8_t* m_buffer = nullptr;
    // Positive for a pool block this message must free, negative for memory read in place, zero
    // for none.
    int32_t m_bufferSize = 0;
};

std::unique_ptr<xMessage> CreateXMessage(uint32_t capacityHint) { return xMessageImpl::Make(capacityHint); }

}  // namespace qxa
