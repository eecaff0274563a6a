// System layer: the arena allocator.
#include <cstdint>
#include <cstdlib>

#include "platform/SysLayer.h"

namespace qxa {

// Each heap block keeps its link first and its data 16 bytes from its start.
struct ArenaBlock {
    ArenaBlock* next;
};

namespace {

constexpr std::uintptr_t kAlign = 16;
constexpr std::size_t kBlockHeader = 16;
static_assert(sizeof(ArenaBlock) <= kBlockHeader);

unsigned char g_emptyByte = 0;  // what a request for nothing points at

}  // namespace

Arena::~Arena() { ArenaFree(this); }

void ArenaInit(Arena* arena) {
    if (!arena) return;
    ArenaFree(arena);
    arena->cursor = nullptr;
    arena->left = 0;
}

void ArenaInitBuffer(Arena* arena, void* buffer, int32_t size) {
    if (!arena) return;
    ArenaInit(arena);
    if (!buffer || size <= 0) return;
    const auto start = reinterpret_cast<std::uintptr_t>(buffer);
    const std::uintptr_t aligned = (start + kAlign - 1) & ~(kAlign - 1);
    const auto shift = static_cast<int32_t>(aligned - start);
    if (shift >= size) return;
    arena->cursor = static_cast<unsigned char*>(buffer) + shift;
    arena->left = size - shift;
}

void* ArenaAlloc(Arena* arena, int32_t size) {
    if (!arena) return nullptr;
    if (size < 1) return &g_emptyByte;
    // The buffer must hold the rounded size, not just the size asked for:
    // otherwise the cursor would run past the buffer's end.
    const int64_t rounded = (static_cast<int64_t>(size) + 15) & ~int64_t{15};
    if (rounded > arena->left) {
        void* raw = std::malloc(static_cast<std::size_t>(size) + kBlockHeader);
        if (!raw) return nullptr;
        auto* block = static_cast<ArenaBlock*>(raw);
        block->next = arena->blocks;
        arena->blocks = block;
        return static_cast<unsigned char*>(raw) + kBlockHeader;
    }
    void* result = arena->cursor;
    arena->cursor += rounded;
    arena->left -= static_cast<int32_t>(rounded);
    return result;
}

void ArenaFree(Arena* arena) {
    if (!arena) return;
    ArenaBlock* block = arena->blocks;
    while (block) {
        ArenaBlock* next = block->next;
        std::free(block);
        block = next;
    }
    arena->blocks = nullptr;
}

}  // namespace qxa
