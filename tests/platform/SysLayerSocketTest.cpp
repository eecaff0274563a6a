/*
 * Drives the SockObject calls over real loopback TCP connections and checks the result, the state
 * letter and the error code that an outcome leaves behind. The fixture opens a listener, Connect
 * makes a client object and accepts its raw peer, and the tests then play that peer by hand: they
 * answer, stay silent, close, reset or stop reading. In these tests state 's' goes with success,
 * 't' with a time-out, 'e' with a socket error and 'i' with a call that cannot be carried out.
 * Elapsed time is checked from below and from above where a wait must run out, so neither an early
 * return nor a hang passes. The tests outside the fixture cover an unanswered connect, an object
 * without a socket, socket ownership and failed listens.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/SysLayer.h"
#include "platform/SocketError.h"
#include "platform/Tick.h"

using namespace qxa;

using namespace platform;

namespace {

// A wait that ignores its time-out is a hang; a loaded machine may add seconds to one
// that keeps it.
constexpr uint64_t kWellPastTheTimeOutMs = 30000;

// Listeners here are bound to port 0, so the number the system picked has to be read back. The
// address starts zeroed, so a failed getsockname gives port 0.
uint16_t PortOf(SysSocket s) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A loopback listener and one accepted peer that the test drives by hand.
class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system choose a free port, so test runs side by side do not fight over
        // one number.
        m_listener = SockListenOn(0, "127.0.0.1", true);
        ASSERT_NE(m_listener, kSysInvalidSocket);
        m_port = PortOf(m_listener);
    }
    void TearDown() override {
        // A test that closes the peer itself must set m_peer back to kSysInvalidSocket. Otherwise
        // the same number would be closed here a second time, when it may already belong to
        // another descriptor.
        if (m_peer != kSysInvalidSocket) close(m_peer);
        SockCloseRaw(m_listener);
    }

    // Connects the object with the given time-out and accepts its peer.
    void Connect(SockObject* object, double timeoutSeconds) {
        // The time-out goes in before the connect, because it bounds the connect as well as the
        // later sends and receives.
        SockInit(object, SockCreate(true, SOCK_STREAM), timeoutSeconds);
        ASSERT_NE(object->socket, kSysInvalidSocket);
        ASSERT_TRUE(SockConnect(object, "127.0.0.1", m_port)) << object->lastError;
        EXPECT_EQ(object->state, 's');
        sockaddr_in from{};
        // The kernel finishes the handshake while the connection waits in the listener's queue, so
        // one thread can connect first and accept afterwards.
        m_peer = SockAcceptRaw(m_listener, &from);
        ASSERT_NE(m_peer, kSysInvalidSocket);
        EXPECT_EQ(from.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    }

    // kSysInvalidSocket marks a handle that the fixture does not hold at the moment. TearDown
    // relies on this for the peer.
    SysSocket m_listener = kSysInvalidSocket;
    SysSocket m_peer = kSysInvalidSocket;
    uint16_t m_port = 0;
};

TEST_F(LoopbackTest, SendAndReceive) {
    SockObject client;
    Connect(&client, 5);
    EXPECT_EQ(SockSend(&client, "ping", 4), 4);
    char buffer[16] = {};
    ASSERT_EQ(recv(m_peer, buffer, sizeof buffer, 0), 4);
    EXPECT_STREQ(buffer, "ping");
    ASSERT_EQ(send(m_peer, "pong", 4, 0), 4);
    // Cleared so that the text compared next cannot be left over from "ping", and so that the four
    // bytes received are followed by a terminator.
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(SockRecv(&client, buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "pong");
    EXPECT_EQ(client.state, 's');
}

// The time-out is given in seconds and measured in milliseconds: 0.2 must hold the receive for at
// least 200 ms. The error has to appear both in the object and as the last socket error.
TEST_F(LoopbackTest, SilentPeerGivesTheTimeOutNotAHang) {
    SockObject client;
    Connect(&client, 0.2);
    char buffer[16];
    const uint64_t start = MonotonicMilliseconds();
    EXPECT_EQ(SockRecv(&client, buffer, sizeof buffer), -1);
    const uint64_t elapsed = MonotonicMilliseconds() - start;
    EXPECT_EQ(client.state, 't');
    EXPECT_EQ(client.lastError, kSockErrTimedOut);
    EXPECT_EQ(LastSocketError(), kSockErrTimedOut);
    EXPECT_GE(elapsed, 200u);
    EXPECT_LT(elapsed, kWellPastTheTimeOutMs);
}

TEST_F(LoopbackTest, BlockingSocketStillTimesOut) {
    SockObject client;
    // Connect is not used here, as it passes true to SockCreate. On a blocking socket a bare recv
    // would sleep until the peer speaks, so the -1 below shows that the object's own time-out
    // bounds the call.
    SockInit(&client, SockCreate(false, SOCK_STREAM), 0.1);
    ASSERT_TRUE(SockConnect(&client, "127.0.0.1", m_port));
    m_peer = SockAcceptRaw(m_listener, nullptr);
    char buffer[4];
    EXPECT_EQ(SockRecv(&client, buffer, sizeof buffer), -1);
    EXPECT_EQ(client.state, 't');
}

TEST_F(LoopbackTest, OrderlyCloseAndResetAreDistinct) {
    SockObject client;
    Connect(&client, 5);
    close(m_peer);
    // Forgotten at once, since the second Connect stores a new peer in m_peer and TearDown closes
    // whatever it finds there.
    m_peer = kSysInvalidSocket;
    char buffer[16];
    EXPECT_EQ(SockRecv(&client, buffer, sizeof buffer), 0);  // the peer closed in order
    EXPECT_EQ(client.state, 's');

    SockObject second;
    Connect(&second, 5);
    linger hard{1, 0};  // closing with linger 0 resets the connection
    ASSERT_EQ(setsockopt(m_peer, SOL_SOCKET, SO_LINGER, &hard, sizeof hard), 0);
    close(m_peer);
    m_peer = kSysInvalidSocket;
    EXPECT_EQ(SockRecv(&second, buffer, sizeof buffer), -1);
    EXPECT_EQ(second.state, 'e');
    // The state says only that the call failed; lastError is what tells a reset from other errors.
    EXPECT_EQ(second.lastError, kSockErrConnReset);
    // Sending to a peer that has gone is an error, not a signal that ends the process.
    EXPECT_EQ(SockSend(&second, "x", 1), -1);
    EXPECT_EQ(second.state, 'e');
}

// The send wait lasts the whole time-out, also when the peer has stopped
// sending (half-closed) but is still there to read.
TEST_F(LoopbackTest, SendTimesOutWhenThePeerDoesNotRead) {
    for (const bool peerHalfClosed : {false, true}) {
        SCOPED_TRACE(peerHalfClosed ? "peer half-closed" : "peer open");
        SockObject client;
        SockInit(&client, SockCreate(true, SOCK_STREAM), 0.2);
        // Small buffers fill after little data. They are set before the connect, since the receive
        // window is agreed during the handshake.
        ASSERT_TRUE(SockSetBuffers(client.socket, 4096, 4096));
        ASSERT_TRUE(SockConnect(&client, "127.0.0.1", m_port));
        // On the second pass m_peer still holds the first pass's socket, which would leak if it
        // were simply overwritten.
        if (m_peer != kSysInvalidSocket) close(m_peer);
        m_peer = SockAcceptRaw(m_listener, nullptr);
        ASSERT_NE(m_peer, kSysInvalidSocket);
        ASSERT_TRUE(SockSetBuffers(m_peer, 4096, -1));
        if (peerHalfClosed) {
            // The peer's end of stream makes the client's socket readable. A send wait that took
            // this for an event would return early and miss the 200 ms lower bound.
            ASSERT_TRUE(SockShutdown(m_peer, true, false));
        }
        std::vector<char> chunk(65536, 'z');
        int32_t result = 0;
        int64_t total = 0;
        uint64_t lastCallMs = 0;
        // A send may take just part of the chunk, so the loop goes on until the buffers at both
        // ends are full and a call gives -1. The limit of 1000 calls ends the loop if sending
        // never stalls. Only the last call's duration is kept, because the earlier ones found
        // room.
        for (int i = 0; i < 1000 && result >= 0; ++i) {
            const uint64_t start = MonotonicMilliseconds();
            result = SockSend(&client, chunk.data(), static_cast<int32_t>(chunk.size()));
            lastCallMs = MonotonicMilliseconds() - start;
            if (result > 0) total += result;
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(client.state, 't');
        EXPECT_EQ(client.lastError, kSockErrTimedOut);
        EXPECT_GE(lastCallMs, 200u);
        // Some bytes must have gone through first, which shows that the time-out came from full
        // buffers and not from a socket that was unusable from the start.
        EXPECT_GT(total, 0);
    }
}

TEST_F(LoopbackTest, AcceptTimesOutThenAccepts) {
    SockObject server;
    // The object borrows the fixture's listener. It has to give the handle up before the test
    // ends, so that the listener is closed once, in TearDown.
    SockInit(&server, m_listener, 0.05);
    SysSocket accepted = kSysInvalidSocket;
    EXPECT_FALSE(SockAccept(&server, &accepted, nullptr));
    EXPECT_EQ(server.state, 't');
    // A failed accept leaves the caller's handle as it was.
    EXPECT_EQ(accepted, kSysInvalidSocket);

    SockObject client;
    SockInit(&client, SockCreate(true, SOCK_STREAM), -1);  // no time-out at all
    ASSERT_TRUE(SockConnect(&client, "127.0.0.1", m_port));
    // The same object is used again after its time-out: state 't' does not stop a later accept.
    // The client's connection is already queued by now.
    SockSetTimeout(&server, 5);
    sockaddr_in from{};
    EXPECT_TRUE(SockAccept(&server, &accepted, &from));
    EXPECT_NE(accepted, kSysInvalidSocket);
    char text[kSockAddrTextSize];
    // Ten characters cover the address and the colon. The port after them is picked by the system
    // for the client and differs from run to run.
    EXPECT_EQ(std::strncmp(SockAddrToText(&from, text), "127.0.0.1:", 10), 0);
    SockCloseRaw(accepted);
    server.socket = kSysInvalidSocket;  // the fixture owns the listener
}

TEST_F(LoopbackTest, RefusedConnectionFailsAtOnce) {
    const uint16_t port = m_port;
    // With the listener gone nobody holds the port, so the kernel answers the connection request
    // with a reset. The fixture's handle is invalidated for TearDown.
    SockCloseRaw(m_listener);
    m_listener = kSysInvalidSocket;
    // A time-out far past the bound: a refusal is seen at once, not waited out.
    SockObject client;
    // 60 s is twice the 30 s bound checked below, so a connect that waited out its time-out would
    // fail the test.
    SockInit(&client, SockCreate(true, SOCK_STREAM), 60);
    const uint64_t start = MonotonicMilliseconds();
    EXPECT_FALSE(SockConnect(&client, "127.0.0.1", port));
    EXPECT_EQ(client.state, 'e');
    EXPECT_EQ(client.lastError, kSockErrConnRefused);
    EXPECT_LT(MonotonicMilliseconds() - start, kWellPastTheTimeOutMs);
    // With port 0 the port is taken from the text. This service name is unknown, so the call gives
    // -1.
    EXPECT_EQ(SockConnectBlocking(client.socket, "127.0.0.1:nosuchservice", 0), -1);
}

// A listener whose accept queue is full drops new connection requests, so a
// connect there never completes: the object's time-out must end it.
TEST(SockConnectTest, UnansweredConnectEndsAtTheTimeOut) {
    // Built from the raw calls because the test needs a backlog of 0. There is no fixture here, so
    // both ways out of the test close the listener by hand.
    const SysSocket listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    const uint16_t port = PortOf(listener);

    // The fillers stay alive until the test ends, so the connections they made keep the accept
    // queue full. Nothing ever accepts from it.
    std::vector<SockObject> fillers(3);
    int open = 0;
    for (auto& filler : fillers) {
        SockInit(&filler, SockCreate(true, SOCK_STREAM), 0.3);
        if (SockConnect(&filler, "127.0.0.1", port)) ++open;
    }
    // If all three got through, the stack does not hold back requests at a full queue and the case
    // cannot be set up. The test is then skipped, not failed.
    if (open == 3) {
        close(listener);
        GTEST_SKIP() << "this network stack answers past a full accept queue";
    }
    SockObject client;
    SockInit(&client, SockCreate(true, SOCK_STREAM), 0.5);
    const uint64_t start = MonotonicMilliseconds();
    EXPECT_FALSE(SockConnect(&client, "127.0.0.1", port));
    const uint64_t elapsed = MonotonicMilliseconds() - start;
    EXPECT_EQ(client.state, 't');
    EXPECT_EQ(client.lastError, kSockErrTimedOut);
    // 0.5 s is 500 ms; a refusal or another early error would come back sooner.
    EXPECT_GE(elapsed, 500u);
    EXPECT_LT(elapsed, kWellPastTheTimeOutMs);
    close(listener);
}

TEST(SockObjectTest, UnusableObjectAndMasks) {
    SockObject object;
    SockInit(&object, kSysInvalidSocket, 1);
    // '?' is the state of an object that was given no usable socket and has not been asked for
    // anything yet. The first call on it turns this into 'i'.
    EXPECT_EQ(object.state, '?');
    // Seconds are stored as milliseconds: 1 becomes 1000.
    EXPECT_EQ(object.timeout, 1000);
    EXPECT_FALSE(SockWait(&object, 'r'));
    EXPECT_EQ(object.state, 'i');
    char buffer[4];
    EXPECT_EQ(SockRecv(&object, buffer, sizeof buffer), -1);
    EXPECT_FALSE(SockConnect(&object, "127.0.0.1", 1));
    EXPECT_EQ(object.state, 'i');
    EXPECT_FALSE(SockClose(&object));
    EXPECT_EQ(SockEventMask(&object, 'r'), 0u);
    EXPECT_EQ(object.state, 'i');

    // From here the object holds a real socket, so what fails below fails because of the letter
    // and not the handle.
    SockAttach(&object, SockCreate(true, SOCK_STREAM));
    EXPECT_EQ(SockEventMask(&object, 'a'), kSockEventAccept);
    EXPECT_EQ(SockEventMask(&object, 'c'), kSockEventConnect);
    EXPECT_EQ(SockEventMask(&object, 'r'), kSockEventRead);
    EXPECT_EQ(SockEventMask(&object, 's'), kSockEventWrite);
    // The state is 's' again although the calls before the attach left 'i', so an old failure does
    // not stick.
    EXPECT_EQ(object.state, 's');
    EXPECT_EQ(SockEventMask(&object, 'q'), 0u);
    EXPECT_EQ(object.state, 'i');
    EXPECT_FALSE(SockWait(&object, 'q'));
    // 0.4 ms is cut to 0 ms, which is a time-out of its own and must not turn into the -1 that
    // means none.
    SockSetTimeout(&object, 0.0004);
    EXPECT_EQ(object.timeout, 0);
    // A negative time-out other than -1 is stored as -1 too, so a reader of the field has one
    // value to test for.
    SockSetTimeout(&object, -2);
    EXPECT_EQ(object.timeout, -1);
    EXPECT_TRUE(SockClose(&object));
    EXPECT_EQ(object.socket, kSysInvalidSocket);

    EXPECT_FALSE(SockShutdown(kSysInvalidSocket, false, false));
    EXPECT_TRUE(SockStartup());
    EXPECT_TRUE(SockCleanup());
}

// F_GETFD changes nothing and fails on a closed descriptor. The answer is about the number, so it
// holds until the system hands that number out again.
bool IsOpen(SysSocket s) { return fcntl(s, F_GETFD) != -1; }

// The object owns its socket, so giving it another one closes the old one.
TEST(SockObjectTest, ReInitOrAttachClosesTheSocketItHeld) {
    SockObject object;
    const SysSocket first = SockCreate(true, SOCK_STREAM);
    SockInit(&object, first, 1);
    SockInit(&object, first, 2);  // the same socket again: kept
    EXPECT_TRUE(IsOpen(first));
    EXPECT_EQ(object.timeout, 2000);
    const SysSocket second = SockCreate(true, SOCK_STREAM);
    SockInit(&object, second, 1);
    // Checked before the next SockCreate: the system gives out the lowest free number, so the
    // third socket may well get this one and make it look open.
    EXPECT_FALSE(IsOpen(first));
    const SysSocket third = SockCreate(true, SOCK_STREAM);
    SockAttach(&object, third);
    EXPECT_FALSE(IsOpen(second));
    EXPECT_EQ(object.socket, third);
    SockDestroy(&object);
    EXPECT_FALSE(IsOpen(third));
}

TEST(SockListenTest, ListenFailureKeepsItsOwnError) {
    const SysSocket first = SockListenOn(0, "127.0.0.1", false);
    ASSERT_NE(first, kSysInvalidSocket);
    const SysSocket second = SockListenOn(PortOf(first), "127.0.0.1", false);
    EXPECT_EQ(second, kSysInvalidSocket);
    // The failed attempt has a socket of its own to clean up. The error reported must still be
    // that of the failure, not of anything done afterwards.
    EXPECT_EQ(SockLastError(), kSockErrAddrInUse);
    SockCloseRaw(first);
    // 70000 does not fit in 16 bits. Cut down it would become 70000 - 65536 = 4464 and listen on a
    // port nobody asked for.
    EXPECT_EQ(SockListenOn(70000, nullptr, false), kSysInvalidSocket);
}

}  // namespace
