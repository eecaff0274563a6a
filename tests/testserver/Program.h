/*
 * Starts the test server binary as a child process with its output and error streams on pipes, and
 * lets a test read them and collect the exit status. The constructor spawns it; the two readers
 * wait on their pipes under a deadline, so a silent server cannot hang them. Terminate and Wait
 * reap the child and clear the process id, which tells the destructor that nothing is left to
 * kill.
 */
#pragma once
// The test server run as a program for the tests: its first line of output,
// its error text, its exit status.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace testprogram {

class Program {
public:
    explicit Program(std::vector<std::string> args) {
        int fds[2], errs[2];
        // Close-on-exec keeps the original descriptors out of the child; the copies made by dup2
        // below do not inherit the flag and stay open there.
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        m_out = fds[0];
        if (::pipe2(errs, O_CLOEXEC) != 0) {
            ::close(fds[1]);
            return;
        }
        m_err = errs[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errs[1], STDERR_FILENO);
        args.insert(args.begin(), QXA_BINARY_DIR "/testserver");
        std::vector<char*> argv;
        // The pointers refer into the strings of args, so the program path has to be inserted
        // before they are taken.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // A failed spawn leaves the process id unspecified, so it is set back to -1.
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        // The parent's write ends are closed next: while it held them, its reads would never see
        // the end of the child's output.
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        ::close(errs[1]);
    }
    ~Program() {
        // The guard matters: kill with -1 would signal every process the user may signal.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) ::close(m_out);
        if (m_err >= 0) ::close(m_err);
    }

    // The first line of its output, or what came before the deadline or its end.
    std::string Line(int timeoutMs = 30000) {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (line.empty() || line.back() != '\n') {
            // The time left is worked out anew each round, so the deadline covers the whole line
            // and not each byte.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{m_out, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char ch;
            // Reading single bytes leaves whatever follows the newline in the pipe for a later
            // call.
            if (::read(m_out, &ch, 1) != 1) break;
            line += ch;
        }
        return line;
    }

    // What it wrote to stderr until it closed it, or until the deadline.
    std::string Errors(int timeoutMs = 30000) {
        std::string text;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{m_err, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[256];
            const ssize_t n = ::read(m_err, buffer, sizeof buffer);
            // Zero means that every write end is closed, usually because the server has exited.
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }

    // The exit status after SIGTERM, or -1.
    int Terminate() {
        if (m_pid <= 0) return -1;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        // Only a normal exit has a status: a server that SIGTERM itself kills gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Waits without a signal or a deadline for a server expected to end by itself; a second call
    // returns -1.
    int Wait() {
        int status = 0;
        if (m_pid <= 0 || ::waitpid(m_pid, &status, 0) != m_pid) return -1;
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
};

}  // namespace testprogram
