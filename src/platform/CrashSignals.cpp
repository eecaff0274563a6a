#include "platform/CrashSignals.h"

#include <sys/mman.h>

#include <atomic>
#include <mutex>

namespace qxa {

namespace platform {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = static_cast<int>(sizeof kSignals / sizeof kSignals[0]);
constexpr size_t kAltStackSize = 64 * 1024;

constinit std::atomic<CrashSignalHook> g_hook{nullptr};
constinit std::atomic<bool> g_installed{false};
constinit std::atomic<bool> g_handling{false};
struct sigaction g_previous[kSignalCount];
std::mutex g_installMutex;

int IndexOf(int signal) {
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == signal) return i;
    return -1;
}

void OnCrashSignal(int signal, siginfo_t* info, void* context) {
    // A fault inside the hook goes straight on to the action found before ours.
    if (!g_handling.exchange(true)) {
        if (const CrashSignalHook hook = g_hook.load()) hook(signal, info, context);
        g_handling.store(false);
    }
    const int index = IndexOf(signal);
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
    // delivered once the handler returns (a fault's instruction would fault again).
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

}  // namespace

bool InstallCrashSignals(CrashSignalHook hook) noexcept {
    g_hook.store(hook);
    std::lock_guard<std::mutex> lock(g_installMutex);
    if (g_installed.load()) return true;
    EnsureAltSignalStack();
    bool all = true;
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction action {};
        action.sa_sigaction = &OnCrashSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        if (sigaction(kSignals[i], &action, &g_previous[i]) != 0) all = false;
    }
    g_installed.store(true);
    return all;
}

bool CrashSignalsInstalled() noexcept { return g_installed.load(); }

void UninstallCrashSignals() noexcept {
    std::lock_guard<std::mutex> lock(g_installMutex);
    if (!g_installed.load()) return;
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_hook.store(nullptr);
    g_installed.store(false);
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
