// The field container's unpacker over outside bytes: whatever it accepts must
// read back, pack to the same size and unpack again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "transport/XMessage.h"

using namespace qxa;

namespace {

// Recurses through nested messages, aborting when a field within FieldCount has no info or its
// name does not lead back to it.
void Walk(xMessage& m, int depth) {
    for (int32_t i = 0; i < m.FieldCount(); ++i) {
        uint8_t kind = 0;
        uint32_t count = 0;
        if (!m.GetFieldInfo(i, kind, count)) std::abort();
        const char* name = nullptr;
        // Two fields sharing a name would abort here, since FindField can return only one index.
        if (m.GetFieldName(i, name) && m.FindField(name) != i) std::abort();
        // Bounds the work per field: a count of 1000 has elements 0 to 63 read.
        const uint32_t n = count > 64 ? 64 : count;
        for (uint32_t e = 0; e < n; ++e) {
            const int32_t el = static_cast<int32_t>(e);
            std::string t;
            std::u16string w;
            const void* p;
            uint32_t len;
            xMessage* child = nullptr;
            uint64_t u64;
            double d;
            uint8_t b;
            // Every getter runs whatever the field's kind, so mismatched reads are exercised too;
            // only GetMessage's answer matters, as it guards the use of child.
            m.GetText(i, t, el);
            m.GetWText(i, w, el);
            m.GetBlob(i, p, len, el);
            m.GetUInt64(i, u64, el);
            m.GetDouble(i, d, el);
            m.GetByte(i, b, el);
            if (m.GetMessage(i, child, el) && depth < kXMessageMaxDepth) Walk(*child, depth + 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly 1048576 bytes still pass, and the casts to int32_t below cannot overflow.
    if (size > 1 << 20) return 0;
    auto m = CreateXMessage(32);
    if (!m) return 0;
    if (!m->Unpack(data, static_cast<int32_t>(size), 0)) return 0;
    Walk(*m, 0);
    std::vector<uint8_t> packed(m->PackedSize());
    if (!m->Pack(packed.data(), static_cast<uint32_t>(packed.size()))) std::abort();
    auto again = CreateXMessage(1);
    if (!again->Unpack(packed.data(), static_cast<int32_t>(packed.size()), 0)) std::abort();
    // Compares size and field count only, not the field contents.
    if (again->PackedSize() != packed.size() || again->FieldCount() != m->FieldCount()) std::abort();
    // A setter on an unpacked field must leave the rest intact.
    if (m->FieldCount() > 0) m->SetText(0, "replaced by a text longer than fourteen bytes", 0);
    // Runs whether or not SetText succeeded.
    Walk(*m, 0);
    return 0;
}
