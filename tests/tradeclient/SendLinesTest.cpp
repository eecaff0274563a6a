// The trade log's line for each way a send ends early: a socket that cannot be
// waited on, a send the socket refuses, and a budget spent with the packet half
// sent. After the login the client's stream runs on one end of a socket pair.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "tradeclient/Harness.h"
#include "tradeclient/session/ConnectionErrors.h"

using namespace qxa;
using namespace tstest;

namespace {

enum class SocketState { None, WriteShut, FullAndNonBlocking };

struct SendCase {
    const char* name;
    SocketState state;
    int32_t result;
    const char* line;  // a pattern of the line after its prefix
};
void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }

class SendLine : public ::testing::TestWithParam<SendCase> {};

TEST_P(SendLine, IsLoggedWithWhatWasSent) {
    const SendCase& c = GetParam();
    Server server;
    Harness h;
    ASSERT_EQ(h.Login(server.Port()), 0);
    int fds[2] = {-1, -1};
    if (c.state != SocketState::None) {
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        if (c.state == SocketState::WriteShut) {
            ASSERT_EQ(::shutdown(fds[0], SHUT_WR), 0);
        }
        if (c.state == SocketState::FullAndNonBlocking) {
            // The peer never reads: a large packet cannot leave whole.
            const int small = 4096;
            ASSERT_EQ(::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
            ASSERT_EQ(::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK), 0);
        }
    }
    int32_t result = 0;
    {
        CWriteGuard g(h.client->GetLock());
        CSocketStream& s = h.client->Stream();
        const transport::SocketHandle session = s.GetSocket();
        s.Attach(fds[0], false, true);
        const std::string body(60000, 'x');
        s.WriteBytes(static_cast<uint32_t>(body.size()), body.data(), false);
        s.ResetWrite();
        s.m_requestCode = kTransact;
        result = h.client->Send(kTransact, "RQ_TRANSACT", 0);
        s.Attach(session, false, true);
    }
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
    EXPECT_EQ(result, c.result);
    h.client->Close(0, nullptr);
    bool found = false;
    const std::regex line(c.line);
    for (const std::string& text : Texts(h.LogText())) found = found || std::regex_match(text, line);
    EXPECT_TRUE(found) << h.LogText();
}

INSTANTIATE_TEST_SUITE_P(Send, SendLine,
                         ::testing::Values(SendCase{"NoSocket", SocketState::None, TS_ERR_SOCKET,
                                                    R"(RQ_TRANSACT send #[0-9]+:0 \(-8sent\) error)"},
                                           SendCase{
                                               "Refused", SocketState::WriteShut, TS_ERR_SOCKET,
                                               R"(RQ_TRANSACT send #[0-9]+:0 \(-8sent\) failed with error [0-9]+ )"},
                                           SendCase{"HalfSent", SocketState::FullAndNonBlocking, TS_ERR_SEND_TIMEOUT,
                                                    R"(RQ_TRANSACT send #[0-9]+:0 \([1-9][0-9]*sent\) timeout)"}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
