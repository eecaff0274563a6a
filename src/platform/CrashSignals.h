#pragma once
// The handlers of the fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) for
// a crash report: installed with SA_SIGINFO on an alternate signal stack, so that a
// thread whose stack overflowed can still be reported. The hook runs once, inside
// the handler (async-signal-safe work only); then the signal takes its course: the
// host's own handler installed before ours is called, otherwise the default action.
#include <signal.h>

namespace qxa {

namespace platform {

using CrashSignalHook = void (*)(int signal, siginfo_t* info, void* context) noexcept;

// Installs the handlers once; a later call only replaces the hook. False when the
// system refuses a handler (those installed stay).
bool InstallCrashSignals(CrashSignalHook hook) noexcept;
bool CrashSignalsInstalled() noexcept;
// Puts back the actions found at installation: for a library being unloaded, whose
// handler would otherwise outlive its code.
void UninstallCrashSignals() noexcept;

// Gives the calling thread an alternate signal stack of its own when it has none;
// a thread without one cannot be reported after its stack overflowed.
bool EnsureAltSignalStack() noexcept;

}  // namespace platform

}  // namespace qxa
