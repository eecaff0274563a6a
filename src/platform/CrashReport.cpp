#include "platform/CrashReport.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace qxa {

namespace platform {

namespace {

constexpr uint64_t kStackOverflowReach = 64 * 1024;
constexpr int kMaxFrames = 64;

const char* SignalName(int signal) noexcept {
    switch (signal) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGILL: return "SIGILL";
        case SIGFPE: return "SIGFPE";
        case SIGABRT: return "SIGABRT";
        default: return "signal";
    }
}

bool Line(int fd, SafeText& text) noexcept {
    text.Add("\n");
    const bool ok = SafeWrite(fd, text.Text(), text.Size());
    text.Clear();
    return ok;
}

bool WriteRegisters(int fd, const void* context) noexcept {
    SafeText t;
    if (!context) return true;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    static const char* const kNames[] = {"r8",  "r9",  "r10", "r11", "r12", "r13", "r14", "r15", "rdi",
                                         "rsi", "rbp", "rbx", "rdx", "rax", "rcx", "rsp", "rip"};
    for (int i = 0; i < static_cast<int>(sizeof kNames / sizeof kNames[0]); ++i) {
        t.Add(kNames[i]).Add(" 0x").Hex(static_cast<uint64_t>(uc->uc_mcontext.gregs[i]));
        if (!Line(fd, t)) return false;
    }
#elif defined(__aarch64__)
    for (int i = 0; i < 31; ++i) {
        t.Add("x").Dec(i).Add(" 0x").Hex(uc->uc_mcontext.regs[i]);
        if (!Line(fd, t)) return false;
    }
    t.Add("sp 0x").Hex(uc->uc_mcontext.sp);
    if (!Line(fd, t)) return false;
    t.Add("pc 0x").Hex(uc->uc_mcontext.pc);
    if (!Line(fd, t)) return false;
#else
    (void)uc;
    t.Add("(registers of this machine are not written)");
    if (!Line(fd, t)) return false;
#endif
    return true;
}

// The memory map as the kernel gives it: every module with its address range.
bool CopyModules(int fd) noexcept {
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) return true;
    char chunk[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(maps, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (!SafeWrite(fd, chunk, static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    ::close(maps);
    return ok;
}

}  // namespace

SafeText& SafeText::Add(const char* text) noexcept { return text ? Add(text, std::strlen(text)) : *this; }

SafeText& SafeText::Add(const char* text, std::size_t n) noexcept {
    if (!text) return *this;
    const std::size_t room = kCapacity - m_size;
    const std::size_t take = n < room ? n : room;
    std::memcpy(m_text + m_size, text, take);
    m_size += take;
    m_text[m_size] = '\0';
    return *this;
}

SafeText& SafeText::Dec(int64_t value) noexcept {
    char digits[24];
    int n = 0;
    uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0) Add("-", 1);
    while (n > 0) Add(&digits[--n], 1);
    return *this;
}

SafeText& SafeText::Hex(uint64_t value, int digits) noexcept {
    static const char kDigits[] = "0123456789abcdef";
    char out[16];
    if (digits < 1) digits = 1;
    if (digits > 16) digits = 16;
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = kDigits[value & 0xF];
        value >>= 4;
    }
    return Add(out, static_cast<std::size_t>(digits));
}

bool SafeWrite(int fd, const char* text, std::size_t size) noexcept {
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

uint64_t FaultingInstruction(const void* context) noexcept {
    if (!context) return 0;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return uc->uc_mcontext.pc;
#else
    (void)uc;
    return 0;
#endif
}

uint64_t FaultingStackPointer(const void* context) noexcept {
    if (!context) return 0;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return uc->uc_mcontext.sp;
#else
    (void)uc;
    return 0;
#endif
}

bool IsStackOverflow(int signal, const siginfo_t* info, const void* context) noexcept {
    if (signal != SIGSEGV || !info) return false;
    const uint64_t address = reinterpret_cast<uint64_t>(info->si_addr);
    const uint64_t sp = FaultingStackPointer(context);
    // Either side of the stack pointer: a frame's own stores may lie above it once
    // the prologue has moved it past the end of the stack.
    return sp != 0 && address <= sp + kStackOverflowReach && address + kStackOverflowReach >= sp;
}

int32_t WriteCrashReport(const char* path, int signal, const siginfo_t* info, const void* context, const char* version,
                         int* error) noexcept {
    // A file of an earlier crash is replaced; a link planted at this foreseeable
    // name is replaced too, never written through.
    ::unlink(path);
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = errno;
        return -1;
    }
    SafeText t;
    bool ok = true;
    t.Add("Crash report");
    ok = ok && Line(fd, t);
    t.Add("Signal: ").Dec(signal).Add(" (").Add(SignalName(signal)).Add(") code ").Dec(info ? info->si_code : 0);
    ok = ok && Line(fd, t);
    t.Add("Address: 0x").Hex(info ? reinterpret_cast<uint64_t>(info->si_addr) : 0);
    ok = ok && Line(fd, t);
    t.Add("Instruction: 0x").Hex(FaultingInstruction(context));
    ok = ok && Line(fd, t);
    if (IsStackOverflow(signal, info, context)) {
        t.Add("Stack overflow");
        ok = ok && Line(fd, t);
    }
    t.Add("Process: ").Dec(::getpid()).Add(" thread: ").Dec(static_cast<int64_t>(::syscall(SYS_gettid)));
    ok = ok && Line(fd, t);
    t.Add("Version: ").Add(version ? version : "");
    ok = ok && Line(fd, t);
    t.Add("Registers:");
    ok = ok && Line(fd, t) && WriteRegisters(fd, context);
    t.Add("Backtrace:");
    ok = ok && Line(fd, t);
    if (ok) {
        void* frames[kMaxFrames];
        const int n = ::backtrace(frames, kMaxFrames);
        ::backtrace_symbols_fd(frames, n, fd);
    }
    t.Add("Modules:");
    ok = ok && Line(fd, t) && CopyModules(fd);
    if (::close(fd) != 0) ok = false;
    if (!ok && error) *error = errno;
    return ok ? 1 : 0;
}

void PrepareCrashBacktrace() noexcept {
    void* frames[2];
    (void)::backtrace(frames, 2);
}

bool ExecutablePath(char* out, std::size_t size) noexcept {
    if (!out || size == 0) return false;
    const ssize_t n = ::readlink("/proc/self/exe", out, size - 1);
    if (n <= 0) {
        out[0] = '\0';
        return false;
    }
    out[n] = '\0';
    return true;
}

uint32_t SafeTickCount() noexcept {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

}  // namespace platform

}  // namespace qxa
