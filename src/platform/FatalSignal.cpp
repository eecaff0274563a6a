#include "platform/FatalSignal.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace qxa {

namespace platform {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = static_cast<int>(sizeof kFatalSignals / sizeof kFatalSignals[0]);
constexpr size_t kAltStackSize = 64 * 1024;
// How long a thread that faults while another one's hooks run waits for them, in
// steps of a millisecond: the other's report is not cut short by this one's end.
constexpr int kWaitForOtherSteps = 10000;

// Read by the handler without a lock: a slot is written once, before the count
// that makes it visible.
constinit std::atomic<FatalSignalHook> g_hooks[kMaxFatalSignalHooks] = {};
constinit std::atomic<int> g_hookCount{0};
constinit std::atomic<CrashReportHook> g_report{nullptr};
// The actions in place before ours, to hand the signal on to.
struct sigaction g_previous[kSignalCount];
// Which signals our handler was installed for; under g_installMutex.
bool g_ours[kSignalCount] = {};
constinit std::atomic<bool> g_installed{false};
// The thread whose hooks run now, 0 for none.
constinit std::atomic<long> g_owner{0};
// Adding hooks, installing and uninstalling the handlers; never taken by the handler.
std::mutex g_installMutex;

int SignalIndex(int signal) {
    for (int i = 0; i < kSignalCount; ++i)
        if (kFatalSignals[i] == signal) return i;
    return -1;
}

void WaitForOwner() noexcept {
    const timespec step{0, 1000000};
    for (int i = 0; i < kWaitForOtherSteps && g_owner.load() != 0; ++i) nanosleep(&step, nullptr);
}

// The handler found at installation, or the default action.
void PassOn(int signal, siginfo_t* info, void* context) {
    const int index = SignalIndex(signal);
    if (index < 0) return;
    const struct sigaction& previous = g_previous[index];
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // The default action: it is blocked in here, so the signal raised again is
    // delivered once the handler returns; a fault's instruction runs again and
    // faults the same way.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
    const long self = syscall(SYS_gettid);
    long owner = 0;
    if (g_owner.compare_exchange_strong(owner, self)) {
        RunFatalSignalHooks(signal, info, context);
        // Free again before the host's handler, which may recover by a long jump.
        g_owner.store(0);
    } else if (owner != self) {
        WaitForOwner();
    }
    // A fault inside a hook (owner == self) goes straight on, so that a broken hook
    // cannot loop.
    PassOn(signal, info, context);
}

// Installs ours where it is not in place yet, so that a signal the system refused
// once is tried again at the next installation; true when ours handle them all.
bool Install() {
    EnsureAltSignalStack();
    bool all = true;
    for (int i = 0; i < kSignalCount; ++i) {
        if (g_ours[i]) continue;
        struct sigaction action {};
        action.sa_sigaction = &OnFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        if (sigaction(kFatalSignals[i], &action, &g_previous[i]) == 0) {
            g_ours[i] = true;
        } else {
            g_previous[i] = {};
            g_previous[i].sa_handler = SIG_DFL;
            all = false;
        }
    }
    g_installed.store(true);
    return all;
}

}  // namespace

bool AddFatalSignalHook(FatalSignalHook hook) noexcept {
    if (!hook) return false;
    std::lock_guard<std::mutex> lock(g_installMutex);
    const int count = g_hookCount.load(std::memory_order_relaxed);
    bool present = false;
    for (int i = 0; i < count; ++i)
        if (g_hooks[i].load(std::memory_order_relaxed) == hook) present = true;
    if (!present) {
        if (count == kMaxFatalSignalHooks) return false;
        g_hooks[count].store(hook, std::memory_order_relaxed);
        g_hookCount.store(count + 1, std::memory_order_release);
    }
    if (!g_installed.load()) Install();
    return true;
}

bool SetCrashReportHook(CrashReportHook hook) noexcept {
    std::lock_guard<std::mutex> lock(g_installMutex);
    g_report.store(hook);
    if (!hook) return true;
    return Install();
}

bool FatalSignalsInstalled() noexcept { return g_installed.load(); }

bool FatalSignalInProgress() noexcept { return g_owner.load() != 0; }

void UninstallFatalSignals() noexcept {
    std::lock_guard<std::mutex> lock(g_installMutex);
    if (!g_installed.load()) return;
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction current {};
        if (sigaction(kFatalSignals[i], nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == &OnFatalSignal)
            sigaction(kFatalSignals[i], &g_previous[i], nullptr);
    }
    for (bool& ours : g_ours) ours = false;
    g_installed.store(false);
}

void RunFatalSignalHooks(int signal, siginfo_t* info, void* context) noexcept {
    const int count = g_hookCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        if (const FatalSignalHook hook = g_hooks[i].load(std::memory_order_relaxed)) hook(signal);
    if (const CrashReportHook report = g_report.load()) report(signal, info, context);
}

namespace {

// An alternate stack this thread was given here: taken back when the thread ends.
struct OwnAltStack {
    void* memory = nullptr;
    ~OwnAltStack() {
        if (!memory) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(memory, kAltStackSize);
    }
};

thread_local OwnAltStack t_altStack;

}  // namespace

bool EnsureAltSignalStack() noexcept {
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return true;
    void* memory = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, kAltStackSize);
        return false;
    }
    t_altStack.memory = memory;
    return true;
}

}  // namespace platform

}  // namespace qxa
