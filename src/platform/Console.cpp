#include "platform/Console.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace qxa {

namespace platform {

namespace {

constexpr char kBell = 7;
constexpr char kBackspace = 8;
constexpr char kDelete = 127;
constexpr char kEscape = 27;
constexpr int32_t kShownStars = 10;

std::atomic<uint32_t> g_lineBreakState{0};

void Put(int out, const char* text, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(out, text, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        text += w;
        n -= static_cast<std::size_t>(w);
    }
}

void Put(int out, char c) { Put(out, &c, 1); }

// The terminal without its line editing and echo while a line is read; put back
// on every way out.
class RawMode {
public:
    explicit RawMode(int fd) : m_fd(fd) {
        if (::tcgetattr(fd, &m_saved) != 0) return;
        termios raw = m_saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        m_set = ::tcsetattr(fd, TCSANOW, &raw) == 0;
    }
    ~RawMode() {
        if (m_set) ::tcsetattr(m_fd, TCSANOW, &m_saved);
    }
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

private:
    int m_fd;
    termios m_saved{};
    bool m_set = false;
};

void EraseOne(int out) { Put(out, "\b \b", 3); }

}  // namespace

int32_t ConsoleReadLineOn(int in, int out, char* buffer, int32_t size, bool echo) {
    if (!buffer || size < 0) return -1;
    int32_t length = 0;
    if (echo) {
        length = static_cast<int32_t>(strnlen(buffer, static_cast<std::size_t>(size)));
        Put(out, buffer, static_cast<std::size_t>(length));
    }
    buffer[length] = '\0';
    RawMode raw(in);
    for (;;) {
        char key = 0;
        const ssize_t r = ::read(in, &key, 1);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;  // the terminal went away: the line ends
        if (key == '\r' || key == '\n') break;
        if (key >= 32 && key <= 126) {
            if (length >= size) {
                Put(out, kBell);
                continue;
            }
            buffer[length++] = key;
            buffer[length] = '\0';
            Put(out, echo ? key : '*');
        } else if (key == kBackspace || key == kDelete) {
            if (length == 0) {
                Put(out, kBell);
                continue;
            }
            buffer[--length] = '\0';
            EraseOne(out);
        } else if (key == kEscape) {
            if (length == 0) {
                Put(out, kBell);
                continue;
            }
            for (; length > 0; --length) EraseOne(out);
            buffer[0] = '\0';
        }
    }
    if (!echo)
        for (int32_t shown = length; shown < kShownStars; ++shown) Put(out, '*');
    return length;
}

int32_t ConsoleReadLine(char* buffer, int32_t size, bool echo) {
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty < 0) return -1;
    const int32_t length = ConsoleReadLineOn(tty, tty, buffer, size, echo);
    ::close(tty);
    return length;
}

void ConsoleLineBreak(uint32_t newState, uint32_t carriageReturn) {
    if (g_lineBreakState.exchange(newState) != 0)
        Put(STDOUT_FILENO, '\n');
    else if (carriageReturn)
        Put(STDOUT_FILENO, '\r');
}

void ConsoleCarriageReturn(uint32_t flag) {
    if (flag) Put(STDOUT_FILENO, '\r');
}

void CutText(char* buffer, int32_t width, bool cut) {
    if (!buffer || !cut || width < 0) return;
    if (strnlen(buffer, static_cast<std::size_t>(width) + 1) > static_cast<std::size_t>(width)) buffer[width] = '\0';
}

}  // namespace platform

}  // namespace qxa
