#include "platform/ThreadId.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace qxa {

namespace platform {

namespace {

// Each thread asks the kernel once; a fork's child (whose only thread has a new id)
// moves the generation on, so that its cached id is asked again.
constinit std::atomic<uint32_t> g_forkGeneration{1};

struct CachedId {
    uint32_t id = 0;
    uint32_t generation = 0;
};
thread_local CachedId t_threadId;

void AfterFork() noexcept { g_forkGeneration.fetch_add(1, std::memory_order_relaxed); }

const int g_registered = pthread_atfork(nullptr, nullptr, &AfterFork);

}  // namespace

uint32_t CurrentThreadId() {
    (void)g_registered;
    const uint32_t generation = g_forkGeneration.load(std::memory_order_relaxed);
    CachedId& cached = t_threadId;
    if (cached.generation != generation) {
        cached.id = static_cast<uint32_t>(gettid());
        cached.generation = generation;
    }
    return cached.id;
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

}  // namespace platform

}  // namespace qxa
