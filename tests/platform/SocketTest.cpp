// The socket calls the transport is built on: what a wait reports when the
// peer ends the connection in order, resets it after sending, or says nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/Socket.h"
#include "platform/SocketError.h"
#include "platform/Tick.h"
#include "support/Loopback.h"
#include "support/WaitFor.h"

using namespace qxa;

using namespace platform;

namespace {

using looptest::Bytes;

struct EndCase {
    const char* what;
    Bytes before;  // what the peer sends before it ends
    bool reset;
};

// Receives with a wait before each receive, as the session does, until the end.
// The bytes got, and the last receive's result.
std::pair<Bytes, int64_t> ReceiveToTheEnd(SocketHandle s) {
    Bytes got;
    for (int i = 0; i < 1000; ++i) {
        if (WaitSocket(s, true, 2000) != 1) return {got, -2};
        uint8_t buffer[256];
        const int64_t n = SocketRecv(s, buffer, sizeof buffer);
        if (n <= 0) return {got, n};
        got.insert(got.end(), buffer, buffer + n);
    }
    return {got, -3};
}

TEST(SocketWait, BytesBeforeTheEndAreReceivedFirst) {
    const Bytes reply(600, 0x42);
    const EndCase cases[] = {
        {"orderly close", {}, false},
        {"orderly close after bytes", reply, false},
        {"reset", {}, true},
        {"reset after bytes", reply, true},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        looptest::TcpPair pair;
        pair.ServerSendsAndCloses(c.before, c.reset);
        // The reset has arrived before the first wait: it must not hide the bytes.
        if (c.reset) {
            ASSERT_TRUE(looptest::WaitForReset(pair.client));
        }
        SetLastSocketError(0);
        const auto [got, last] = ReceiveToTheEnd(pair.client);
        EXPECT_EQ(got, c.before);
        if (c.reset) {
            EXPECT_EQ(last, -1);
            EXPECT_EQ(LastSocketError(), kSockErrConnReset);
        } else {
            EXPECT_EQ(last, 0);
            EXPECT_EQ(LastSocketError(), 0);
        }
    }
}

TEST(SocketWait, SendWaitReportsAResetConnection) {
    looptest::TcpPair pair;
    EXPECT_EQ(WaitSocket(pair.client, false, 2000), 1);
    pair.ServerSendsAndCloses({}, true);
    ASSERT_TRUE(looptest::WaitForReset(pair.client));
    EXPECT_EQ(WaitSocket(pair.client, false, 2000), -1);
    EXPECT_EQ(LastSocketError(), kSockErrConnReset);
    EXPECT_EQ(SocketSend(pair.client, "x", 1), -1);  // an error, not a signal that ends the process
}

TEST(SocketWait, SilentPeerTimesOutAndABadHandleFails) {
    looptest::TcpPair pair;
    const uint64_t start = MonotonicMilliseconds();
    EXPECT_EQ(WaitSocket(pair.client, true, 150), 0);
    EXPECT_GE(MonotonicMilliseconds() - start, 150u);
    EXPECT_EQ(WaitSocket(pair.client, true, 0), 0);  // only looks

    EXPECT_EQ(WaitSocket(kInvalidSocket, true, 0), -1);
    EXPECT_EQ(LastSocketError(), kSockErrNotSocket);
    EXPECT_FALSE(CloseSocket(kInvalidSocket));
}

// A wait that may be stopped: the stop asked from another thread ends it long
// before its time-out; one never asked leaves the wait as it was.
TEST(SocketWait, AStopEndsTheWaitAndOneNeverAskedChangesNothing) {
    looptest::TcpPair pair;
    std::atomic<bool> stop{false};
    std::atomic<int> asked{0};
    const StopAsked watch = [&] {
        ++asked;
        return stop.load();
    };
    std::thread stopper([&] {
        WaitFor([&] { return asked.load() >= 2; });  // the wait is under way
        stop = true;
    });
    const auto start = std::chrono::steady_clock::now();
    SetLastSocketError(0);
    EXPECT_EQ(WaitSocket(pair.client, true, 120000, watch), -1);
    EXPECT_EQ(LastSocketError(), kSockErrInterrupted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    stopper.join();

    const StopAsked never = [] { return false; };
    const uint64_t quiet = MonotonicMilliseconds();
    EXPECT_EQ(WaitSocket(pair.client, true, 150, never), 0);
    EXPECT_GE(MonotonicMilliseconds() - quiet, 150u);
    looptest::WriteAll(pair.server, Bytes{1});
    EXPECT_EQ(WaitSocket(pair.client, true, 120000, never), 1);
    EXPECT_EQ(WaitSocket(pair.client, true, 120000, StopAsked{}), 1);  // none: the plain wait
}

TEST(SocketIo, PeekLeavesTheBytesForTheReceive) {
    looptest::TcpPair pair;
    looptest::WriteAll(pair.server, Bytes{7, 8, 9});
    ASSERT_EQ(WaitSocket(pair.client, true, 2000), 1);
    uint8_t buffer[8] = {};
    ASSERT_EQ(SocketPeek(pair.client, buffer, 1), 1);
    EXPECT_EQ(buffer[0], 7);
    ASSERT_EQ(SocketRecv(pair.client, buffer, sizeof buffer), 3);
    EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{7, 8, 9}));
}

TEST(SocketAddress, ResolveAndText) {
    Ipv4Endpoint endpoint;
    ASSERT_TRUE(ResolveIPv4("127.0.0.1", 4001, endpoint));
    EXPECT_EQ(endpoint.address, (std::array<uint8_t, 4>{127, 0, 0, 1}));
    EXPECT_EQ(endpoint.port, 4001);
    EXPECT_EQ(AddressText(endpoint), "127.0.0.1");
    ASSERT_TRUE(ResolveIPv4("localhost", 0, endpoint));
    EXPECT_EQ(AddressText(endpoint), "127.0.0.1");

    for (const char* none : {static_cast<const char*>(nullptr), ""}) {
        EXPECT_FALSE(ResolveIPv4(none, 1, endpoint));
        EXPECT_EQ(LastSocketError(), kSockErrHostNotFound);
    }
    EXPECT_FALSE(ResolveIPv4("no-such-host.invalid", 1, endpoint));
    EXPECT_NE(LastSocketError(), 0);
}

}  // namespace
