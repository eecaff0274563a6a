#pragma once
// The crash report of a process that died of a fatal signal, written from inside
// the signal handler with async-signal-safe calls only: the signal and its
// address, the faulting thread and its registers, a backtrace, the loaded modules
// (the process's memory map) and the library's version. Nothing is allocated.
#include <signal.h>

#include <cstddef>
#include <cstdint>

namespace qxa {

namespace platform {

// A small text built without allocation: parts appended, cut at the capacity.
class SafeText {
public:
    static constexpr std::size_t kCapacity = 1024;
    SafeText& Add(const char* text) noexcept;
    SafeText& Add(const char* text, std::size_t n) noexcept;
    SafeText& Dec(int64_t value) noexcept;
    SafeText& Hex(uint64_t value, int digits = 16) noexcept;
    const char* Text() const noexcept { return m_text; }
    std::size_t Size() const noexcept { return m_size; }
    void Clear() noexcept {
        m_size = 0;
        m_text[0] = '\0';
    }

private:
    char m_text[kCapacity + 1] = {};
    std::size_t m_size = 0;
};

// Writes all of the bytes; false when the descriptor refuses them.
bool SafeWrite(int fd, const char* text, std::size_t size) noexcept;

// The instruction address and the stack pointer in the faulting context (0 when
// this machine's context is not known here).
uint64_t FaultingInstruction(const void* context) noexcept;
uint64_t FaultingStackPointer(const void* context) noexcept;
// A SIGSEGV whose address lies within 64 KiB of the faulting stack pointer: the
// thread ran out of stack (a fault there is the guard page's).
bool IsStackOverflow(int signal, const siginfo_t* info, const void* context) noexcept;

// Writes the report into a file created anew at `path`, readable by its owner only
// (a file or a link there is replaced, a link never followed).
// 1 written, 0 the writing failed, -1 the file could not be created (`error` is
// the system's error then).
int32_t WriteCrashReport(const char* path, int signal, const siginfo_t* info, const void* context, const char* version,
                         int* error) noexcept;

// Loads what the backtrace needs before any crash: the first backtrace may allocate.
void PrepareCrashBacktrace() noexcept;

// The main executable's full path (empty when it cannot be read).
bool ExecutablePath(char* out, std::size_t size) noexcept;

// Milliseconds of a monotonic clock, read inside a handler.
uint32_t SafeTickCount() noexcept;

}  // namespace platform

}  // namespace qxa
