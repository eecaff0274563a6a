// Line input from a terminal (a pseudo-terminal here) and the console helpers.
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/Console.h"

using namespace qxa::platform;

namespace {

// A pseudo-terminal whose keys are queued before the line is read; what the
// reader shows is read back from the master side.
class Terminal : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
    void TearDown() override {
        close(master);
        close(slave);
    }

    int32_t Read(const std::string& keys, char* buffer, int32_t size, bool echo) {
        // The keys go in raw: the reader switches the line discipline off itself,
        // but keys written before that would be edited by it.
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        EXPECT_EQ(write(master, keys.data(), keys.size()), ssize_t(keys.size()));
        return ConsoleReadLineOn(slave, slave, buffer, size, echo);
    }

    std::string Shown() {
        std::string out;
        char chunk[256];
        const int flags = fcntl(master, F_GETFL);
        fcntl(master, F_SETFL, flags | O_NONBLOCK);
        for (ssize_t n; (n = read(master, chunk, sizeof chunk)) > 0;) out.append(chunk, size_t(n));
        fcntl(master, F_SETFL, flags);
        return out;
    }

    int master = -1;
    int slave = -1;
};

TEST_F(Terminal, WithoutEchoKeysShowAsStarsMadeUpToTen) {
    char buffer[32] = "old";
    EXPECT_EQ(Read("pass\r", buffer, 31, false), 4);
    EXPECT_STREQ(buffer, "pass");
    EXPECT_EQ(Shown(), std::string(10, '*'));
}

TEST_F(Terminal, WithEchoThePresentTextStartsTheLine) {
    char buffer[32] = "ab";
    EXPECT_EQ(Read("cd\n", buffer, 31, true), 4);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(Shown(), "abcd");
}

TEST_F(Terminal, EditingKeysAndTheBell) {
    char buffer[8] = "";
    // Backspace on nothing rings; x y, Backspace, z; Escape takes both; q r s t
    // fill a buffer of 3 and the fourth rings.
    EXPECT_EQ(Read(std::string("\b") + "xy\x7fz" + "\x1b" + "qrst\r", buffer, 3, true), 3);
    EXPECT_STREQ(buffer, "qrs");
    EXPECT_EQ(Shown(), std::string("\a") + "xy\b \bz" + "\b \b\b \b" + "qrs\a");
    char empty[4] = "";
    EXPECT_EQ(Read("\x1b\r", empty, 3, false), 0);
    EXPECT_EQ(Shown(), "\a" + std::string(10, '*'));
}

TEST(Console, CutTextEndsALongerTextAtItsWidth) {
    char text[] = "abcdef";
    CutText(text, 10, true);
    EXPECT_STREQ(text, "abcdef");
    CutText(text, 3, false);
    EXPECT_STREQ(text, "abcdef");
    CutText(text, 3, true);
    EXPECT_STREQ(text, "abc");
}

TEST(Console, LineBreaksFollowTheStoredState) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(pipeFds[1], STDOUT_FILENO);
    ConsoleLineBreak(0, 1);  // state 0: a carriage return
    ConsoleLineBreak(1, 1);  // still 0: a carriage return, then 1 stored
    ConsoleLineBreak(0, 0);  // 1: a line break
    ConsoleLineBreak(0, 0);  // 0 and no carriage return: nothing
    ConsoleCarriageReturn(0);
    ConsoleCarriageReturn(1);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(pipeFds[1]);
    char out[16] = {};
    const ssize_t n = read(pipeFds[0], out, sizeof out);
    close(pipeFds[0]);
    EXPECT_EQ(std::string(out, size_t(n > 0 ? n : 0)), "\r\r\n\r");
}

}  // namespace
