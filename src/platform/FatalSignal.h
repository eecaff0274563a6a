#pragma once
// Work that must be done when the process dies of a fatal signal (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGABRT): the log's unwritten records, a crash report. A hook runs
// inside the signal handler, on the thread that faulted, so it may only do what is
// async-signal-safe: no lock, no allocation, no stdio; write(2) of memory it owns.
// After the hooks the signal takes its course: a handler installed before ours is
// called, otherwise the default action (a core dump, the end of the process).
namespace qxa {

namespace platform {

// The signal's number; the hook must not return by longjmp nor raise again.
using FatalSignalHook = void (*)(int signal) noexcept;

// Adds a hook (a hook already there is kept once); the handlers are installed at the
// first one. At most kMaxFatalSignalHooks hooks; false when there is no room.
inline constexpr int kMaxFatalSignalHooks = 4;
bool AddFatalSignalHook(FatalSignalHook hook) noexcept;

// The hooks in order of addition run for the signal; what the handler does itself,
// for a test that cannot crash its own process.
void RunFatalSignalHooks(int signal) noexcept;

}  // namespace platform

}  // namespace qxa
