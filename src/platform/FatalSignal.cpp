#include "platform/FatalSignal.h"

#include <signal.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace qxa {

namespace platform {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = static_cast<int>(sizeof kFatalSignals / sizeof kFatalSignals[0]);

// Read by the handler without a lock: a slot is written once, before the count
// that makes it visible.
constinit std::atomic<FatalSignalHook> g_hooks[kMaxFatalSignalHooks] = {};
constinit std::atomic<int> g_hookCount{0};
// The actions in place before ours, to hand the signal on to.
struct sigaction g_previous[kSignalCount];
constinit std::atomic<bool> g_installed{false};
// Adding hooks and installing the handlers; never taken by the handler.
std::mutex g_addMutex;

int SignalIndex(int signal) {
    for (int i = 0; i < kSignalCount; ++i)
        if (kFatalSignals[i] == signal) return i;
    return -1;
}

// Runs once per signal: a second fault inside a hook goes straight to the action
// we found, so that a broken hook cannot loop.
constinit std::atomic<bool> g_handling{false};

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
    const int index = SignalIndex(signal);
    if (!g_handling.exchange(true)) RunFatalSignalHooks(signal);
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
    // The default action: put back, then the signal again. It is blocked in here, so
    // it is delivered when the handler returns; a fault's instruction runs again and
    // faults the same way.
    sigaction(signal, &previous, nullptr);
    if (previous.sa_handler == SIG_IGN) {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
    }
    raise(signal);
}

void Install() {
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction action {};
        action.sa_sigaction = &OnFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(kFatalSignals[i], &action, &g_previous[i]);
    }
}

}  // namespace

bool AddFatalSignalHook(FatalSignalHook hook) noexcept {
    if (!hook) return false;
    std::lock_guard<std::mutex> lock(g_addMutex);
    const int count = g_hookCount.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
        if (g_hooks[i].load(std::memory_order_relaxed) == hook) return true;
    if (count == kMaxFatalSignalHooks) return false;
    g_hooks[count].store(hook, std::memory_order_relaxed);
    g_hookCount.store(count + 1, std::memory_order_release);
    if (!g_installed.exchange(true)) Install();
    return true;
}

void RunFatalSignalHooks(int signal) noexcept {
    const int count = g_hookCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        if (const FatalSignalHook hook = g_hooks[i].load(std::memory_order_relaxed)) hook(signal);
}

}  // namespace platform

}  // namespace qxa
