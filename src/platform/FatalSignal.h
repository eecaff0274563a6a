#pragma once
// The one set of handlers of the fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT) and the work done in them when the process dies: first the hooks that
// write out what is still in memory (the logs' records), then the crash report.
// The handlers run with SA_SIGINFO on an alternate signal stack, so that a thread
// whose stack overflowed can still be served. A hook runs inside the handler, on
// the thread that faulted, so it may only do what is async-signal-safe: no lock,
// no allocation, no stdio; write(2) of memory it owns. After the hooks the signal
// takes its course: the handler found at installation (the host's own) is called,
// otherwise the default action (a core dump, the end of the process).
#include <signal.h>

namespace qxa {

namespace platform {

// The signal's number; the hook must not return by longjmp nor raise again.
using FatalSignalHook = void (*)(int signal) noexcept;
// The report: the signal, its information and the faulting context.
using CrashReportHook = void (*)(int signal, siginfo_t* info, void* context) noexcept;

// Adds a hook (a hook already there is kept once); the handlers are installed at the
// first hook of either kind. At most kMaxFatalSignalHooks hooks; false when there is
// no room.
inline constexpr int kMaxFatalSignalHooks = 4;
bool AddFatalSignalHook(FatalSignalHook hook) noexcept;

// Sets the report, which runs after every hook above whenever either was added;
// null takes it away. False when the system refused a handler (those installed stay).
bool SetCrashReportHook(CrashReportHook hook) noexcept;

bool FatalSignalsInstalled() noexcept;

// Whether the hooks of a fatal signal run now on some thread: what they write, no
// other thread should write at the same time. False again once they have run, so a
// process whose host recovered from the signal goes on as before.
bool FatalSignalInProgress() noexcept;

// Puts back the actions found at installation where ours still stand (one the host
// installed after ours is left alone): for a library being unloaded, whose handlers
// would otherwise outlive its code. The hooks are kept for a later installation.
void UninstallFatalSignals() noexcept;

// The hooks in order of addition, then the report; what the handler does itself,
// for a test that cannot crash its own process.
void RunFatalSignalHooks(int signal, siginfo_t* info = nullptr, void* context = nullptr) noexcept;

// Gives the calling thread an alternate signal stack of its own when it has none;
// a thread without one cannot be served after its stack overflowed.
bool EnsureAltSignalStack() noexcept;

}  // namespace platform

}  // namespace qxa
