#pragma once
// One part of a news body, and the merging of the parts of one news item.
#include <cstdint>
#include <vector>

namespace qxa {

struct CNewsBody {
    // Bounds of one news item, whatever the server claims: the parts joined
    // for it, the bytes they hold together, and the length its packed text
    // may unpack to. An item past them is dropped.
    static constexpr uint32_t kMaxParts = 256;
    static constexpr uint32_t kMaxItemBytes = 4u << 20;
    static constexpr uint32_t kMaxUnpackedLength = 16u << 20;

    uint32_t newsId = 0;
    uint32_t length = 0;        // bytes of this part (after the flags are split off)
    std::vector<uint8_t> data;  // `length` bytes once allocated
    uint8_t firstFlag = 0;
    uint8_t secondFlag = 0;
    uint32_t parts = 1;  // parts joined into this one

    // As received, the length word carries the part's two flags in bits 23 and 19
    // and its length in the low 16 bits: moves the flags out, keeps the length.
    uint32_t SplitFlags() {
        firstFlag = (length >> 23) & 1;
        secondFlag = (length >> 19) & 1;
        length &= 0xFFFF;
        return length;
    }
    uint32_t GetLength() const { return length; }

    // Sizes the data to `length`: at once true when there are data already
    // and `force` is clear; with a length of 0, whether there are data.
    bool Alloc(bool force);
    // Appends the next part of the same news item: false, and nothing changes,
    // when the ids differ, when this body carries either flag or when the
    // other part is empty, or when the join would pass kMaxParts or
    // kMaxItemBytes. Otherwise the data grow by the other part and both flags
    // are taken from it.
    bool Append(const CNewsBody& other);
};

}  // namespace qxa
