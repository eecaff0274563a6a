// System layer: locks, events, threads, TLS slots, thread records, process facts.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "platform/SysLayer.h"
#include "platform/ThreadId.h"
#include "platform/ThreadName.h"

namespace qxa {

namespace {

// Seconds to rounded milliseconds; absurd values are clamped rather than
// converted out of range.
int64_t SecondsToMs(double seconds) {
    if (std::isnan(seconds) || seconds <= 0) return 0;
    const double ms = seconds * 1000.0 + 0.5;
    return ms >= 9.0e15 ? static_cast<int64_t>(9.0e15) : static_cast<int64_t>(ms);
}

platform::CriticalSection& ProcessLock() {
    static platform::CriticalSection lock;
    return lock;
}

}  // namespace

platform::CriticalSection* SysInitCriticalSection(platform::CriticalSection* cs) { return cs; }

void SysDeleteCriticalSection(platform::CriticalSection*) {}

// A null section is accepted and does nothing, which the analysis cannot follow.
void SysEnterCriticalSectionRef(platform::CriticalSection* cs) QXA_NO_THREAD_SAFETY_ANALYSIS {
    if (cs) cs->Enter();
}

void SysLeaveCriticalSectionRef(platform::CriticalSection* cs) QXA_NO_THREAD_SAFETY_ANALYSIS {
    if (cs) cs->Leave();
}

// The process lock is held across calls: taken here, left by SysLeaveCriticalSection.
SysLockGuard* SysEnterCriticalSection(SysLockGuard* guard) QXA_NO_THREAD_SAFETY_ANALYSIS {
    ProcessLock().Enter();
    return guard;
}

void SysLeaveCriticalSection(SysLockGuard*) QXA_NO_THREAD_SAFETY_ANALYSIS { ProcessLock().Leave(); }

// ---------------------------------------------------------------------------
// Events

SysEventHandle* SysCreateEvent(SysEventHandle* handle) {
    if (!handle) return handle;
    try {
        *handle = std::make_unique<platform::Event>(platform::EventMode::AutoReset, false);
    } catch (...) {
        handle->reset();
    }
    return handle;
}

bool SysSetEvent(SysEventHandle* handle) { return handle && *handle && (*handle)->Set(); }

bool SysResetEvent(SysEventHandle* handle) { return handle && *handle && (*handle)->Reset(); }

bool SysWaitEvent(SysEventHandle* handle, double seconds) {
    if (!handle || !*handle) return false;
    return (*handle)->Wait(seconds < 0 ? -1 : SecondsToMs(seconds));
}

void SysCloseHandle(SysEventHandle* handle) {
    if (handle) handle->reset();
}

// ---------------------------------------------------------------------------
// Threads

namespace {

// Shared by the handle and the running thread, so that closing the handle
// early leaves the thread with valid state.
struct ThreadShared {
    SysThreadRoutine routine = nullptr;
    void* argument = nullptr;
    platform::Event finished{platform::EventMode::ManualReset};
};

// AddressSanitizer puts red zones around every local, so the same routine needs
// several times the stack; the contract is the room the routine's code gets, so
// only that build maps more. ThreadSanitizer adds its own room to every thread
// stack and needs only a little more for its instrumentation.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kStackScale = 4;
#elif defined(__SANITIZE_THREAD__)
constexpr std::size_t kStackScale = 2;
#else
constexpr std::size_t kStackScale = 1;
#endif

// glibc carves the static TLS block and its thread descriptor out of the
// requested stack; the reserve keeps the routine's full 128 KiB free of them.
constexpr std::size_t kStackReserve = 64 * 1024;

void* ThreadTrampoline(void* raw) {
    std::unique_ptr<std::shared_ptr<ThreadShared>> holder(static_cast<std::shared_ptr<ThreadShared>*>(raw));
    std::shared_ptr<ThreadShared> shared = std::move(*holder);
    holder.reset();
    shared->routine(shared->argument);
    shared->finished.Set();
    return nullptr;
}

}  // namespace

class SysThread {
public:
    pthread_t thread{};
    std::shared_ptr<ThreadShared> shared;
    bool joined = false;
};

void SysThreadDeleter::operator()(SysThread* thread) const noexcept {
    if (!thread) return;
    if (!thread->joined) pthread_detach(thread->thread);
    std::unique_ptr<SysThread> owned(thread);
}

bool SysCreateThread(SysThreadHandle* handle, SysThreadRoutine routine, void* argument) {
    if (!handle) return false;
    handle->reset();
    if (!routine) return false;
    try {
        auto thread = std::make_unique<SysThread>();
        thread->shared = std::make_shared<ThreadShared>();
        thread->shared->routine = routine;
        thread->shared->argument = argument;
        auto startArg = std::make_unique<std::shared_ptr<ThreadShared>>(thread->shared);

        pthread_attr_t attr;
        if (pthread_attr_init(&attr) != 0) return false;
        int rc = pthread_attr_setstacksize(&attr, kSysThreadStackSize * kStackScale + kStackReserve);
        if (rc == 0) rc = pthread_create(&thread->thread, &attr, ThreadTrampoline, startArg.get());
        pthread_attr_destroy(&attr);
        if (rc != 0) return false;
        startArg.release();  // the thread owns it now
        handle->reset(thread.release());
        return true;
    } catch (...) {
        handle->reset();
        return false;
    }
}

bool SysJoinThread(SysThreadHandle* handle, double seconds) {
    if (!handle || !*handle) return false;
    SysThread& thread = **handle;
    if (pthread_equal(thread.thread, pthread_self())) return false;  // would wait for ever
    if (!thread.shared->finished.Wait(seconds < 0 ? -1 : SecondsToMs(seconds))) return false;
    if (pthread_join(thread.thread, nullptr) != 0) return false;
    thread.joined = true;
    handle->reset();
    return true;
}

bool SysTerminateThread(SysThreadHandle*, uint32_t) { return false; }

void SysCloseHandle(SysThreadHandle* handle) {
    if (handle) handle->reset();
}

// ---------------------------------------------------------------------------
// TLS slots

bool SysTlsAlloc(SysTlsSlot* slot) {
    if (!slot) return false;
    if (pthread_key_create(&slot->key, nullptr) != 0) return false;
    slot->allocated = true;
    return true;
}

bool SysTlsFree(SysTlsSlot* slot) {
    if (!slot || !slot->allocated) return false;
    slot->allocated = false;
    return pthread_key_delete(slot->key) == 0;
}

void* SysTlsGetValue(const SysTlsSlot* slot) {
    return (slot && slot->allocated) ? pthread_getspecific(slot->key) : nullptr;
}

bool SysTlsSetValue(const SysTlsSlot* slot, void* value) {
    return slot && slot->allocated && pthread_setspecific(slot->key, value) == 0;
}

// ---------------------------------------------------------------------------
// Thread records

namespace {

// A thread is named in one place (platform/ThreadName.h); the record keeps a
// copy of the name, so that the text it hands out lives as long as the record.
struct ThreadRecord {
    int32_t serial = 0;
    char idText[11] = {};
    char name[kSysThreadNameMax + 1] = {};
};

struct ThreadRecordList {
    platform::CriticalSection lock;
    uint32_t counter QXA_GUARDED_BY(lock) = 0;
    std::vector<std::unique_ptr<ThreadRecord>> records QXA_GUARDED_BY(lock);  // freed only at unload
};

ThreadRecordList& Records() {
    static ThreadRecordList list;
    return list;
}

thread_local ThreadRecord* t_record = nullptr;

ThreadRecord* CurrentRecord() {
    if (t_record) return t_record;
    ThreadRecordList& list = Records();
    platform::CriticalSectionLock lock(list.lock);
    try {
        auto record = std::make_unique<ThreadRecord>();
        list.records.reserve(list.records.size() + 1);
        record->serial = static_cast<int32_t>(++list.counter);
        const uint32_t id = platform::CurrentThreadId();
        std::snprintf(record->idText, sizeof record->idText, "%u", id);
        std::snprintf(record->name, sizeof record->name, "[%04u]", id);
        t_record = record.get();
        list.records.push_back(std::move(record));
    } catch (...) {
        return nullptr;
    }
    return t_record;
}

}  // namespace

const char* SysThreadIdText() {
    const ThreadRecord* record = CurrentRecord();
    return record ? record->idText : "?";
}

const char* SysGetThreadName() {
    ThreadRecord* record = CurrentRecord();
    if (!record) return "?";
    if (const char* name = platform::CurrentThreadName()) std::snprintf(record->name, sizeof record->name, "%s", name);
    return record->name;
}

int32_t SysThreadSerial() {
    const ThreadRecord* record = CurrentRecord();
    return record ? record->serial : -1;
}

bool SysSetThreadName(const char* name) {
    if (!CurrentRecord() || !name || std::strlen(name) > kSysThreadNameMax) return false;
    try {
        platform::SetCurrentThreadName(name);
    } catch (...) {
        return false;
    }
    return true;
}

bool SysHasThreadRecord() { return t_record != nullptr; }

uint32_t SysProcessId() { return platform::CurrentProcessId(); }

void SysSleep(double seconds) {
    if (seconds <= 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(SecondsToMs(seconds)));
}

}  // namespace qxa
