// The test server as a program: it takes its users on the command line, says
// once where it listens, logs those users in and stops on SIGTERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "transport/RawClient.h"

namespace {

// Runs the testserver binary as a child process with its standard output on a pipe. A positive
// m_pid means a child not yet waited for. Terminate and Wait set it back to -1 once they have
// reaped the child, so the destructor can't signal a process id the system may have given to
// another process.
class Program {
public:
    explicit Program(std::vector<std::string> args) {
        int fds[2];
        // With no pipe both members stay -1: Line returns an empty string, Terminate and Wait
        // return -1.
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        m_out = fds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The copy made by dup2 does not inherit O_CLOEXEC, so the child keeps its standard output
        // while both original pipe ends close at exec.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        args.insert(args.begin(), QXA_BINARY_DIR "/testserver");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        // The parent must also give up its write end, or read in Line would never see end of file
        // when the child exits.
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
    }
    ~Program() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) ::close(m_out);
    }

    // The first line of its output, or what came before the deadline or its end.
    std::string Line(int timeoutMs = 5000) {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (line.empty() || line.back() != '\n') {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{m_out, POLLIN, 0};
            // The deadline covers the whole line, so each byte gets only the time still left.
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char ch;
            // Reading one byte at a time takes nothing after the newline out of the pipe.
            if (::read(m_out, &ch, 1) != 1) break;
            line += ch;
        }
        return line;
    }

    // The exit status after SIGTERM, or -1.
    int Terminate() {
        if (m_pid <= 0) return -1;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Sends no signal and has no deadline, so it suits only a child that ends by itself. A child
    // killed by a signal gives -1.
    int Wait() {
        int status = 0;
        if (m_pid <= 0 || ::waitpid(m_pid, &status, 0) != m_pid) return -1;
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

TEST(TestServerProgram, LogsInTheUsersOfItsCommandLine) {
    Program p({"--port", "0", "--user", "alice:secret", "--user", "bob:a:b"});
    const std::string line = p.Line();
    const std::string prefix = "testserver listening on 127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    // stoi stops at the newline that ends the line.
    const auto port = static_cast<uint16_t>(std::stoi(line.substr(prefix.size())));
    {
        rawclient::Client c(port);
        EXPECT_EQ(rawclient::LogIn(c, "alice", "secret").result, 0);
    }
    {
        rawclient::Client c(port);
        EXPECT_EQ(rawclient::LogIn(c, "bob", "a:b").result, 0);  // the password keeps its colon
    }
    {
        rawclient::Client c(port);
        EXPECT_EQ(rawclient::LogIn(c, "alice", "wrong").result, 2);
    }
    EXPECT_EQ(p.Terminate(), 0);
}

TEST(TestServerProgram, RefusesABadUser) {
    for (const char* user : {"nocolon", ":empty", "a-login-too-long:x"}) {
        Program p({"--port", "0", "--user", user});
        EXPECT_EQ(p.Wait(), 2) << user;
    }
}

}  // namespace
