// The stream frames, checksums and enciphers in its own buffer: once set up,
// a request and its reply allocate nothing.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "crypto/ProtocolConstants.h"
#include "transport/SocketStream.h"

using namespace qxa;

namespace {
// Counts each call of the replaced operator new, from whatever thread. The test compares two
// readings, so allocations made by gtest and by the setup do not matter. The default array form of
// new ends up here too.
std::atomic<long> g_allocations{0};
}

// Counting replacements of the global allocation functions for this binary.
// They pair malloc with free; the compiler's mismatch check cannot see that
// both ends are replaced together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    ++g_allocations;
    // malloc may return null for a size of zero, which would look like exhausted memory here, so
    // one byte is asked for instead.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(SocketStream, NoAllocationPerPacket) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // Both ends run on one thread, and a sender loops until its packet is out before the peer
    // reads. The send buffers must therefore hold a whole packet of a little over 20000 bytes.
    const int big = 1 << 20;
    ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    const crypto::StreamKeySetting keys = crypto::DefaultStreamKeySetting();
    auto client = std::make_unique<CSocketStream>(fds[0]);
    auto server = std::make_unique<CSocketStream>(fds[1]);
    client->SetKeySync(keys.synchro.data(), keys.key.data(), false);
    server->SetKeySync(keys.synchro.data(), keys.key.data(), false);
    client->SetSendMode(1);
    client->SetReceiveMode(2);
    server->SetSendMode(2);
    server->SetReceiveMode(1);
    std::vector<uint8_t> payload(20000, 0x3C);

    // Kept as a plain lambda, since wrapping it in std::function could allocate. A failed ASSERT
    // leaves the lambda only, not the test.
    auto roundTrip = [&] {
        client->Reset(true);
        client->WritePacked32(12345);
        client->WriteString(32, "request");
        client->WriteBytes(static_cast<uint32_t>(payload.size()), payload.data(), false);
        client->ResetWrite();
        client->m_requestCode = 5;
        client->m_packetFlags = 1;
        while (!client->IsTransferComplete()) ASSERT_GE(client->SendPacket(false), 0);
        server->Reset(false);
        while (!server->IsTransferComplete()) ASSERT_GE(server->RecvPacket(false), 0);
        int32_t v;
        char z[33];
        ASSERT_TRUE(server->ReadPacked32(v));
        ASSERT_TRUE(server->ReadString(32, z));
        // Turns the server's stream from reading to writing. The value read survives in the local
        // v and goes back in the reply.
        server->Reset(true);
        server->WritePacked32(v);
        server->WriteBytes(static_cast<uint32_t>(payload.size()), payload.data(), false);
        server->ResetWrite();
        server->m_requestCode = 5;
        server->m_packetFlags = 2;
        while (!server->IsTransferComplete()) ASSERT_GE(server->SendPacket(false), 0);
        client->Reset(false);
        while (!client->IsTransferComplete()) ASSERT_GE(client->RecvPacket(false), 0);
        ASSERT_TRUE(client->ReadPacked32(v));
        ASSERT_EQ(v, 12345);
    };
    roundTrip();  // warms up whatever is made once
    const long before = g_allocations.load();
    for (int i = 0; i < 10; ++i) roundTrip();
    // Ten round trips are twenty packets, and not one may have allocated.
    EXPECT_EQ(g_allocations.load() - before, 0);
    ::close(fds[0]);
    ::close(fds[1]);
    // The descriptors were closed by hand just above, so each stream is given -1 before its
    // destructor runs.
    client->Attach(-1, false, false);
    server->Attach(-1, false, false);
}

}  // namespace
