/*
 * Serves small blocks from large malloc chunks, with one free list per 64-byte size class, and
 * keeps one copy of each distinct text. A request takes a released block of its class first and
 * otherwise cuts a new one from the current chunk; requests above kPoolLargest go straight to
 * malloc. Each class has its own lock, while m_global guards the chunks and the creation of
 * classes. Released blocks return to their class, and the chunks are freed together by Release,
 * after which allocation yields null.
 */
#include "transport/Pool.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/Mutex.h"

// Under AddressSanitizer the pool marks what it has not handed out, so that a
// read or write past a block is caught as it would be on the heap.
#if defined(__SANITIZE_ADDRESS__)
#define QXA_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QXA_POOL_ASAN 1
#endif
#endif
#ifdef QXA_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace qxa {

using namespace transport;

namespace {

// One size class. m_owned holds it through a unique_ptr, so its address stays put while that
// vector grows and the atomic slots can point to it.
struct ClassEntry {
    platform::Mutex lock;
    void* freeList QXA_GUARDED_BY(lock) = nullptr;  // a released block's first 8 bytes hold the next
    uint32_t allocations QXA_GUARDED_BY(lock) = 0;
    uint32_t releases QXA_GUARDED_BY(lock) = 0;
    uint32_t freeBlocks QXA_GUARDED_BY(lock) = 0;
};

struct HeapBlock {
    void operator()(void* p) const { std::free(p); }
};

class Pool {
public:
    Pool() {
        for (auto& e : m_entries) e.store(nullptr, std::memory_order_relaxed);
        m_ready.store(true, std::memory_order_release);
    }
    ~Pool() { Release(); }

    bool Ready() const { return m_ready.load(std::memory_order_acquire); }

    void* Alloc(int64_t size) {
        if (!Ready()) return nullptr;
        if (size < 1) return &m_zeroMarker;
        if (size > static_cast<int64_t>(kPoolLargest)) return std::malloc(static_cast<size_t>(size));
        // Sizes 1 to 64 fall in class 0 and 65 to 128 in class 1: a request for 100 gives class 1
        // and a 128-byte block. The largest, 65472, gives 1022, the last slot.
        const size_t cls = static_cast<size_t>(size - 1) / 64;
        const size_t blockSize = (cls + 1) * 64;
        ClassEntry* entry = m_entries[cls].load(std::memory_order_acquire);
        if (entry == nullptr) {
            platform::MutexLock g(m_global);
            if (!Ready()) return nullptr;
            // Another thread may have created the class meanwhile.
            entry = m_entries[cls].load(std::memory_order_relaxed);
            if (entry == nullptr) {
                m_owned.push_back(std::make_unique<ClassEntry>());
                entry = m_owned.back().get();
                platform::MutexLock first(entry->lock);  // not shared yet; taken for the analysis
                entry->allocations = 1;
                void* block = CarveLocked(blockSize, true);
                // Stored with release order only after the entry is set up, so a thread that loads
                // the pointer with acquire sees a finished entry.
                m_entries[cls].store(entry, std::memory_order_release);
                if (block) POOL_UNPOISON(block, static_cast<size_t>(size));
                return block;
            }
        }
        {
            platform::MutexLock g(entry->lock);
            ++entry->allocations;
            if (void* block = entry->freeList) {
                // Only the link is opened for reading. Then the block is closed again and just the
                // requested bytes are opened, so under AddressSanitizer an access to the last 28
                // bytes of a 128-byte block handed out for 100 is caught.
                POOL_UNPOISON(block, sizeof(void*));
                std::memcpy(&entry->freeList, block, sizeof(void*));
                --entry->freeBlocks;
                POOL_POISON(block, blockSize);
                POOL_UNPOISON(block, static_cast<size_t>(size));
                return block;
            }
        }
        // The class lock has been released by now. The creation path locks an entry inside
        // m_global, and nesting the two here the other way round would break that order.
        platform::MutexLock g(m_global);
        if (!Ready()) return nullptr;
        void* block = CarveLocked(blockSize, true);
        if (block) POOL_UNPOISON(block, static_cast<size_t>(size));
        return block;
    }

    bool Free(void* address, int64_t size) {
        if (!Ready() || size < 1 || address == &m_zeroMarker || address == nullptr) return false;
        if (size > static_cast<int64_t>(kPoolLargest)) {
            std::free(address);
            return true;
        }
        const size_t cls = static_cast<size_t>(size - 1) / 64;
        ClassEntry* entry = m_entries[cls].load(std::memory_order_acquire);
        if (entry == nullptr) return false;  // never allocated from this class
        platform::MutexLock g(entry->lock);
        // The block becomes the head of the list, with the old head stored in its first bytes. The
        // class comes from the size passed in, so a wrong size could put the block on another
        // class's list.
        POOL_POISON(address, (cls + 1) * 64);
        POOL_UNPOISON(address, sizeof(void*));
        std::memcpy(address, &entry->freeList, sizeof(void*));
        POOL_POISON(address, sizeof(void*));
        entry->freeList = address;
        ++entry->releases;
        ++entry->freeBlocks;
        return true;
    }

    const char* Intern(const char* text) {
        if (!Ready()) return nullptr;
        if (text == nullptr || *text == '\0') return &m_zeroMarker;
        platform::MutexLock s(m_stringLock);
        const std::string_view key(text);
        if (auto it = m_strings.find(key); it != m_strings.end()) return it->second;
        char* copy;
        {
            platform::MutexLock g(m_global);
            if (!Ready()) return nullptr;
            const size_t n = key.size() + 1;
            if (n > kPoolLargest) {
                // A text too long for the size classes gets a malloc block of its own. It goes
                // into m_chunks to be freed, but not into m_chunkList, which lists the poisoned
                // chunks.
                m_chunks.emplace_back(static_cast<char*>(std::malloc(n)));
                copy = m_chunks.back().get();
            } else {
                copy = static_cast<char*>(CarveLocked(n, false));
                if (copy) POOL_UNPOISON(copy, n);
            }
            if (copy == nullptr) return nullptr;
            std::memcpy(copy, text, n);
        }
        // The key views the pool's copy, not the caller's text, which may be gone by the next
        // lookup.
        m_strings.emplace(std::string_view(copy, key.size()), copy);
        return copy;
    }

    void Release() {
        platform::MutexLock s(m_stringLock);
        platform::MutexLock g(m_global);
        // The destructor calls this too, so a run after an earlier PoolRelease ends here.
        if (!Ready()) return;
        m_ready.store(false, std::memory_order_release);
        m_strings.clear();
        for (auto& e : m_entries) e.store(nullptr, std::memory_order_relaxed);
        m_owned.clear();
        // The poison is lifted before m_chunks gives the memory back to the heap.
        for (auto& c : m_chunkList) POOL_UNPOISON(c, kPoolChunk);
        m_chunkList.clear();
        m_chunks.clear();
        m_next = nullptr;
        m_left = 0;
    }

    bool Stats(size_t cls, PoolClassStats& out) {
        if (!Ready() || cls >= kPoolClasses) return false;
        ClassEntry* entry = m_entries[cls].load(std::memory_order_acquire);
        if (entry == nullptr) return false;
        platform::MutexLock g(entry->lock);
        out = {entry->allocations, entry->releases, entry->freeBlocks};
        return true;
    }

    const void* ZeroMarker() const { return &m_zeroMarker; }

private:
    void* CarveLocked(size_t n, bool align) QXA_REQUIRES(m_global) {
        if (align) {
            // Interned texts can leave m_next at any address, so a block is first moved up to a
            // multiple of 16: a remainder of 5 needs 11 bytes. If those do not fit, setting m_left
            // to 0 forces a new chunk.
            const size_t pad = (16 - reinterpret_cast<uintptr_t>(m_next) % 16) % 16;
            if (pad > m_left) {
                m_left = 0;
            } else {
                m_next += pad;
                m_left -= pad;
            }
        }
        // Callers ask for at most kPoolLargest bytes, so one new chunk is always large enough.
        if (n > m_left) {
            char* chunk = static_cast<char*>(std::malloc(kPoolChunk));
            if (chunk == nullptr) return nullptr;
            m_chunks.emplace_back(chunk);
            m_chunkList.push_back(chunk);
            POOL_POISON(chunk, kPoolChunk);
            m_next = chunk;  // the rest of the old chunk is abandoned
            m_left = kPoolChunk;
        }
        void* block = m_next;
        m_next += n;
        m_left -= n;
        return block;
    }

    std::atomic<bool> m_ready{false};
    // Taken after m_stringLock when both are needed.
    platform::Mutex m_global;
    platform::Mutex m_stringLock;
    std::atomic<ClassEntry*> m_entries[kPoolClasses];
    std::vector<std::unique_ptr<ClassEntry>> m_owned QXA_GUARDED_BY(m_global);
    std::vector<std::unique_ptr<char, HeapBlock>> m_chunks QXA_GUARDED_BY(m_global);
    std::vector<char*> m_chunkList QXA_GUARDED_BY(m_global);  // the chunks cut into blocks
    char* m_next QXA_GUARDED_BY(m_global) = nullptr;
    size_t m_left QXA_GUARDED_BY(m_global) = 0;
    std::map<std::string_view, const char*> m_strings QXA_GUARDED_BY(m_stringLock);
    // A zero byte, so its address also serves as the interned empty text.
    char m_zeroMarker = 0;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

void* PoolAlloc(int64_t size) { return ThePool().Alloc(size); }
bool PoolFree(void* address, int64_t size) { return ThePool().Free(address, size); }
const char* PoolInternString(const char* text) { return ThePool().Intern(text); }
void PoolRelease() { ThePool().Release(); }
const void* PoolZeroMarker() { return ThePool().ZeroMarker(); }
bool PoolGetClassStats(size_t sizeClass, PoolClassStats& out) { return ThePool().Stats(sizeClass, out); }

}  // namespace qxa
