// The packet frame over real socket pairs: golden header bytes, every framing
// error, partial transfers, copies mid-transfer, and the three cipher cases
// (the session cipher played by a small test double).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/FakeCiphers.h"
#include "support/Loopback.h"
#include "crypto/Checksum.h"
#include "crypto/CryptoContext.h"
#include "crypto/CryptoError.h"
#include "crypto/SharedGostCipher.h"
#include "transport/SocketStream.h"

using namespace qxa;

namespace {

using looptest::Bytes;

// Two connected stream sockets, closed at the end of the scope. A test that closes an end itself,
// or hands it to an owning stream, sets that member to -1 so that it is not closed twice.
struct Pair {
    int a = -1, b = -1;
    Pair() {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        a = fds[0];
        b = fds[1];
    }
    ~Pair() {
        if (a >= 0) ::close(a);
        if (b >= 0) ::close(b);
    }
};

// A stream on a socket it does not own.
struct Borrowing : CSocketStream {
    explicit Borrowing(int fd) : CSocketStream(fd) {}
    // Runs before the base destructor and takes the descriptor away from the stream, so that
    // closing it is left to the Pair or other holder.
    ~Borrowing() override { Attach(transport::kInvalidSocket, false, false); }
};

Bytes Wire(int fd, size_t n) { return looptest::ReadSome(fd, n, 2000); }

// A plain frame (no cipher), built with the checksum the stream uses.
Bytes Frame(uint8_t flags, uint8_t code, const Bytes& body) {
    // Byte 0 holds the flags, byte 1 the code, and bytes 2-3 the body length with the high byte
    // first: 1000 bytes give 03 E8.
    Bytes f = {flags, code, static_cast<uint8_t>(body.size() >> 8), static_cast<uint8_t>(body.size())};
    const uint16_t bc = crypto::Crc16Ccitt(body.data(), body.size());
    f.push_back(static_cast<uint8_t>(bc >> 8));
    f.push_back(static_cast<uint8_t>(bc));
    // The header checksum covers the first six bytes, so the length and the body checksum must
    // already be in place. Damage to either of them shows as a header error.
    const uint16_t hc = crypto::Crc16Ccitt(f.data(), 6);
    f.push_back(static_cast<uint8_t>(hc >> 8));
    f.push_back(static_cast<uint8_t>(hc));
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

// Receives until the packet is complete or fails; the last result.
int RecvAll(CSocketStream& s, bool headerKey = false) {
    // Bounds the loop, so a stream that makes no progress fails the test with -3 instead of
    // hanging it.
    for (int i = 0; i < 100000; ++i) {
        const int r = s.RecvPacket(headerKey);
        // Completion is tested before waiting again; otherwise the wait after the last byte would
        // find nothing to read and end in -2.
        if (r < 0 || s.IsTransferComplete()) return r;
        if (s.Select(true, 2000000) <= 0) return -2;
    }
    return -3;
}

// Returns the last SendPacket result, not a sum. It equals the packet size only when one call
// sends everything, which the small golden packets count on.
int SendAll(CSocketStream& s, bool headerKey = false) {
    int r = 0;
    while (!s.IsTransferComplete()) {
        r = s.SendPacket(headerKey);
        if (r < 0) return r;
    }
    return r;
}

TEST(SocketStream, EmptyRequestGolden) {
    Pair p;
    Borrowing s(p.a);
    s.Reset(true);
    s.ResetWrite();
    s.m_requestCode = 5;
    s.m_packetFlags = 0x81;  // bit 7 is the server's; the client always clears it
    EXPECT_FALSE(s.IsTransferComplete());
    // An empty packet is the eight header bytes alone. Its body checksum is FF FF, the checksum's
    // start value with no byte fed in, and 75 E8 is the checksum of the six bytes before it.
    EXPECT_EQ(s.SendPacket(false), 8);
    EXPECT_TRUE(s.IsTransferComplete());
    EXPECT_EQ(Wire(p.b, 8), (Bytes{0x01, 0x05, 0x00, 0x00, 0xFF, 0xFF, 0x75, 0xE8}));
}

TEST(SocketStream, RequestWithBodyGolden) {
    Pair p;
    Borrowing s(p.a);
    s.Reset(true);
    // The number 5 packs into the single byte 50, and the text takes three bytes with its
    // terminator. The body is therefore 4 bytes long and the packet 12.
    ASSERT_TRUE(s.WritePacked32(5));
    ASSERT_TRUE(s.WriteString(12, "ab"));
    s.ResetWrite();
    s.m_requestCode = 14;
    s.m_packetFlags = 1;
    ASSERT_EQ(SendAll(s), 12);
    EXPECT_EQ(Wire(p.b, 12), (Bytes{0x01, 0x0E, 0x00, 0x04, 0x30, 0xE8, 0x21, 0x6B, 0x50, 0x61, 0x62, 0x00}));
}

TEST(SocketStream, BuiltInCipherEnciphersHeaderAndBodyEachFromTheSynchro) {
    const uint8_t key[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                             17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    const uint8_t sync[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    Pair p;
    Borrowing client(p.a);
    client.SetKeySync(sync, key, false);
    client.SetSendMode(1);
    client.Reset(true);
    ASSERT_TRUE(client.WritePacked32(5));
    ASSERT_TRUE(client.WriteString(12, "ab"));
    client.ResetWrite();
    client.m_requestCode = 14;
    client.m_packetFlags = 1;
    ASSERT_EQ(SendAll(client), 12);
    Bytes wire = Wire(p.b, 12);
    // The plain packet of the test before, with both checksums taken over plain bytes. Enciphering
    // comes after the checksums.
    Bytes plain = {0x01, 0x0E, 0x00, 0x04, 0x30, 0xE8, 0x21, 0x6B, 0x50, 0x61, 0x62, 0x00};
    Bytes expected = plain;
    // The header and the body are two separate runs, each starting from the same synchro. One run
    // over all 12 bytes would give a different body.
    crypto::SharedCipherEncrypt(1, expected.data(), 8, sync, key);
    crypto::SharedCipherEncrypt(1, expected.data() + 8, 4, sync, key);
    EXPECT_EQ(wire, expected);
    EXPECT_NE(wire, plain);

    // The server side reads gamma and answers in cipher feedback.
    Borrowing server(p.b);
    server.SetKeySync(sync, key, false);
    // Each end's receive mode must equal the other's send mode: 1 for requests here, 2 for
    // replies.
    server.SetReceiveMode(1);
    server.SetSendMode(2);
    // Wire took the bytes out of p.b to compare them, so they are put back through p.a for the
    // server to read.
    looptest::WriteAll(p.a, wire);
    server.Reset(false);
    ASSERT_GE(RecvAll(server), 0);
    int32_t v;
    char z[13];
    ASSERT_TRUE(server.ReadPacked32(v));
    ASSERT_TRUE(server.ReadString(12, z));
    EXPECT_EQ(v, 5);
    EXPECT_STREQ(z, "ab");
    EXPECT_EQ(server.m_requestCode, 14);
}

TEST(SocketStream, HeaderInPiecesAndEmptyBody) {
    Pair p;
    Borrowing s(p.b);
    const Bytes f = Frame(2, 5, {});
    s.Reset(false);
    looptest::WriteAll(p.a, f.data(), 3);
    // RecvPacket returns the bytes taken by this call, first 3 and then 5, and keeps its place in
    // the header between calls.
    EXPECT_EQ(s.RecvPacket(false), 3);
    EXPECT_FALSE(s.IsTransferComplete());
    looptest::WriteAll(p.a, f.data() + 3, 5);
    EXPECT_EQ(s.RecvPacket(false), 5);
    // With a length of zero, the packet is complete as soon as the header is.
    EXPECT_TRUE(s.IsTransferComplete());
    EXPECT_EQ(s.m_packetFlags, 2);
    EXPECT_EQ(s.m_requestCode, 5);
    EXPECT_EQ(s.BodySize(), 0u);
}

TEST(SocketStream, LargestBodyAcceptedOneMoreRefused) {
    Pair p;
    // 65520 is FFF0, the largest body the stream takes.
    Bytes body(65520);
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 7);
    const Bytes f = Frame(2, 9, body);
    // The frame has 65528 bytes and may not fit the socket's buffer, so a second thread writes it
    // while this one reads.
    std::thread writer([&] { looptest::WriteAll(p.a, f); });
    Borrowing s(p.b);
    s.Reset(false);
    EXPECT_GE(RecvAll(s), 0);
    writer.join();
    EXPECT_TRUE(s.IsTransferComplete());
    ASSERT_EQ(s.BodySize(), 65520u);
    EXPECT_EQ(std::memcmp(s.Body(), body.data(), body.size()), 0);

    // Only the length FFF1 is wrong. The header checksum is computed properly below, so the
    // refusal comes from the length test, and from the header alone, since no body is sent.
    Bytes over = {2, 9, 0xFF, 0xF1, 0xFF, 0xFF};  // 65521
    const uint16_t hc = crypto::Crc16Ccitt(over.data(), 6);
    over.push_back(static_cast<uint8_t>(hc >> 8));
    over.push_back(static_cast<uint8_t>(hc));
    looptest::WriteAll(p.a, over);
    s.Reset(false);
    EXPECT_EQ(s.RecvPacket(false), -1);
    EXPECT_EQ(transport::GetSocketError(), transport::kStreamBadLength);
}

struct DamageCase {
    const char* what;
    Bytes wire;
    int error;
};

TEST(SocketStream, FramingErrors) {
    // A sound frame of ten bytes with an eleventh behind it, which belongs to no packet the reader
    // asked for.
    Bytes extra = Frame(2, 5, {1, 2});
    extra.push_back(0x99);
    Bytes badHeader = Frame(2, 5, {1, 2});
    // Changes the code from 5 to 6 but keeps the old header checksum.
    badHeader[1] = 6;
    Bytes badBody = Frame(2, 5, {1, 2});
    // Index 9 is the second body byte, after the eight of the header. The header stays valid, so
    // only the body checksum can catch this.
    badBody[9] = 3;
    const DamageCase cases[] = {
        {"extra bytes", extra, transport::kStreamTooLong},
        {"damaged header", badHeader, transport::kStreamHeaderCrc},
        {"damaged body", badBody, transport::kStreamBodyCrc},
    };
    for (const auto& c : cases) {
        // A fresh pair for each case, so bytes left unread by one error cannot reach the next.
        Pair p;
        Borrowing s(p.b);
        looptest::WriteAll(p.a, c.wire);
        s.Reset(false);
        EXPECT_EQ(RecvAll(s), -1) << c.what;
        EXPECT_EQ(transport::GetSocketError(), c.error) << c.what;
    }
}

TEST(SocketStream, PeerCloseHasItsOwnCode) {
    Pair p;
    Borrowing s(p.b);
    // Half a header, so the connection ends in the middle of a packet.
    looptest::WriteAll(p.a, Frame(2, 5, {1}).data(), 4);
    ::close(p.a);
    p.a = -1;
    transport::SetSocketError(10035);  // a stale code must not be reported
    s.Reset(false);
    // The bytes sent before the close still arrive. Only the next receive meets the end of the
    // connection.
    EXPECT_EQ(s.RecvPacket(false), 4);
    EXPECT_EQ(s.RecvPacket(false), -1);
    EXPECT_EQ(transport::GetSocketError(), transport::kStreamPeerClosed);
    EXPECT_NE(s.TraceText(1).find("<:0;"), std::string::npos);
}

// A session waits, then receives. A reply that a reset follows at once must be
// read whole, and only the receive after it reports the reset.
TEST(SocketStream, ReplyBeforeAResetIsReadWhole) {
    looptest::TcpPair pair;
    const Bytes body(3000, 0x5A);
    pair.ServerSendsAndCloses(Frame(2, 5, body), true);
    // Waits until the reset has reached the client before anything is read. Otherwise the test
    // could pass merely because the data was read first.
    ASSERT_TRUE(looptest::WaitForReset(pair.client));
    Borrowing s(pair.client);
    s.Reset(false);
    while (!s.IsTransferComplete()) {
        // The wait must report readable, not an error, although the reset is already there: a
        // caller that stopped here would lose the reply.
        ASSERT_EQ(s.Select(true, 2000000), 1) << transport::GetSocketError();
        ASSERT_GT(s.RecvPacket(false), 0) << transport::GetSocketError();
    }
    EXPECT_EQ(s.m_requestCode, 5);
    EXPECT_EQ(Bytes(s.Body(), s.Body() + s.BodySize()), body);
    // Begins a new packet. With the reply used up, the reset is now what the receive finds, under
    // the code 10054.
    s.Reset(false);
    ASSERT_EQ(s.Select(true, 2000000), 1);
    EXPECT_EQ(s.RecvPacket(false), -1);
    EXPECT_EQ(transport::GetSocketError(), 10054);
}

TEST(SocketStream, SocketErrorsPassThroughUnchanged) {
    Pair p;
    ::close(p.b);
    p.b = -1;
    Borrowing s(p.a);
    s.Reset(true);
    s.WriteByte(1);
    s.ResetWrite();
    EXPECT_EQ(s.SendPacket(false), -1);
    const int err = transport::GetSocketError();
    // Which of the two codes appears is left open. What matters is that the stream adds no code of
    // its own and that the trace dump shows the same number.
    EXPECT_TRUE(err == 10058 || err == 10054) << err;  // the socket layer's own code
    std::ostringstream out;
    s.DumpTrace(out);
    EXPECT_NE(out.str().find("\nER: " + std::to_string(err)), std::string::npos);
}

TEST(SocketStream, PlainBodyFlagStillChecksTheBody) {
    const uint8_t key[32] = {9};
    const uint8_t sync[8] = {3};
    for (bool damaged : {false, true}) {
        Pair p;
        // Header enciphered in feedback mode, body sent as it is (flag bit 7).
        Bytes f = Frame(0x82, 5, {'o', 'k'});
        // Alters a body byte but not the checksum in the header, so the header still passes and
        // the body must fail.
        if (damaged) f[9] = '!';
        // Only the eight header bytes are enciphered, in mode 2 to match the receiver. The flag
        // has to be readable before the stream can know that the body is plain.
        crypto::SharedCipherEncrypt(2, f.data(), 8, sync, key);
        looptest::WriteAll(p.a, f);
        Borrowing s(p.b);
        s.SetKeySync(sync, key, false);
        s.SetReceiveMode(2);
        s.Reset(false);
        if (damaged) {
            EXPECT_EQ(RecvAll(s), -1);
            EXPECT_EQ(transport::GetSocketError(), transport::kStreamBodyCrc);
        } else {
            ASSERT_GE(RecvAll(s), 0);
            // Bit 7 stays set in the flags the receiver sees; it is not stripped on receipt.
            EXPECT_EQ(s.m_packetFlags, 0x82);
            EXPECT_EQ(Bytes(s.Body(), s.Body() + 2), (Bytes{'o', 'k'}));
        }
    }
}

TEST(SocketStream, PartialSendResumesWithoutRebuildingTheHeader) {
    const uint8_t key[32] = {5, 5, 5};
    const uint8_t sync[8] = {1, 1};
    Pair p;
    // A small send buffer and a non-blocking socket force the 60008-byte packet out in several
    // calls.
    const int small = 4096;
    ::setsockopt(p.a, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    ::fcntl(p.a, F_SETFL, ::fcntl(p.a, F_GETFL) | O_NONBLOCK);
    Borrowing client(p.a);
    client.SetKeySync(sync, key, false);
    client.SetSendMode(1);
    client.Reset(true);
    Bytes body(60000);
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(client.WriteBytes(static_cast<uint32_t>(body.size()), body.data(), false));
    client.ResetWrite();
    client.m_requestCode = 14;
    client.m_packetFlags = 1;

    Borrowing server(p.b);
    server.SetKeySync(sync, key, false);
    server.SetReceiveMode(1);
    server.Reset(false);
    int partials = 0;
    while (!client.IsTransferComplete()) {
        const int r = client.SendPacket(false);
        // Counts the calls that sent something but did not finish. The test proves nothing unless
        // at least one occurs, which is checked after the loop.
        if (r > 0 && !client.IsTransferComplete()) ++partials;
        if (r < 0) {
            ASSERT_EQ(transport::GetSocketError(), 10035);  // would block: drain the peer
        }
        // Polls without waiting and takes what has arrived, which frees room for the sender on
        // this same thread.
        if (!server.IsTransferComplete() && server.Select(true, 0) > 0) {
            ASSERT_GE(server.RecvPacket(false), 0);
        }
    }
    EXPECT_GT(partials, 0);
    ASSERT_GE(RecvAll(server), 0);
    ASSERT_EQ(server.BodySize(), body.size());
    // Bytes enciphered a second time on a resumed send would not decipher here, and a repeated
    // header would shift everything after it.
    EXPECT_EQ(std::memcmp(server.Body(), body.data(), body.size()), 0);
}

TEST(SocketStream, CopyContinuesMidTransfer) {
    Pair p;
    Bytes body(1000, 0x42);
    const Bytes f = Frame(2, 50, body);
    // 300 of 1008 bytes: the whole header and 292 bytes of the body. The copy must take over the
    // header already read as well as the position in the body.
    looptest::WriteAll(p.a, f.data(), 300);
    CSocketStream first(p.b);
    first.Reset(false);
    ASSERT_EQ(first.RecvPacket(false), 300);
    CSocketStream copy;
    copy = first;
    first.Attach(transport::kInvalidSocket, false, false);  // the copy owns the socket now
    // The copy is a plain CSocketStream and owns the socket, so the Pair must not close it too.
    p.b = -1;
    looptest::WriteAll(p.a, f.data() + 300, f.size() - 300);
    ASSERT_GE(RecvAll(copy), 0);
    EXPECT_EQ(copy.BodySize(), 1000u);
    EXPECT_EQ(copy.m_requestCode, 50);

    // Sending: the copy sends what is left of the same packet.
    Pair q;
    const int small = 4096;
    ::setsockopt(q.a, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    ::fcntl(q.a, F_SETFL, ::fcntl(q.a, F_GETFL) | O_NONBLOCK);
    Borrowing out(q.a);
    out.Reset(true);
    Bytes big(30000, 0x17);
    ASSERT_TRUE(out.WriteBytes(static_cast<uint32_t>(big.size()), big.data(), false));
    out.ResetWrite();
    out.m_requestCode = 14;
    const int sent = out.SendPacket(false);
    ASSERT_GT(sent, 0);
    // The send has to stop part way, or the copy below would have nothing left to continue.
    ASSERT_FALSE(out.IsTransferComplete());
    // Both streams borrow the one socket. From here on only the copy sends; out must not, or bytes
    // would go twice.
    Borrowing rest(q.a);
    rest = out;
    Borrowing in(q.b);
    in.Reset(false);
    while (!rest.IsTransferComplete() || !in.IsTransferComplete()) {
        // The result is not looked at, because a full buffer makes the call fail. The loop tries
        // again once the reader has made room.
        if (!rest.IsTransferComplete()) rest.SendPacket(false);
        if (!in.IsTransferComplete() && in.Select(true, 1000) > 0) {
            ASSERT_GE(in.RecvPacket(false), 0);
        }
    }
    EXPECT_EQ(in.BodySize(), big.size());
}

// A stream kept for reuse: what it held is wiped, and it starts afresh.
TEST(SocketStream, WipeContentClearsWhatTheStreamHeld) {
    CSocketStream s;
    s.Reset(true);
    const Bytes secret(64, 0x5A);
    ASSERT_TRUE(s.WriteBytes(static_cast<uint32_t>(secret.size()), secret.data(), false));
    s.ResetWrite();
    CSocketStream copy;
    copy = s;
    // Shows that the copy really held the bytes, so the zeros found after the wipe mean something.
    ASSERT_EQ(Bytes(copy.Body(), copy.Body() + copy.WrittenSize()), secret);
    copy.WipeContent();
    EXPECT_TRUE(copy.IsWriteEmpty());
    // Looks straight into the buffer: an empty write position alone would not show that the old
    // bytes are gone.
    EXPECT_EQ(Bytes(copy.Body(), copy.Body() + secret.size()), Bytes(secret.size(), 0));
}

// ------------------------------------------------------------------ session cipher

using fakecrypto::Context;
using fakecrypto::FakeSession;
using fakecrypto::Session;

// The order of the members matters. The sockets must exist before the streams that borrow them,
// and since destruction runs backwards, the streams let go before the Pair closes.
struct Ends {
    Pair p;
    Borrowing client{p.a};
    Borrowing server{p.b};
};

// One request from client to server through the context on both ends.
int Exchange(Ends& e, const Bytes& body, bool headerKey) {
    // Sends the whole packet before the server reads any of it, all on one thread, so the body
    // must fit the socket's buffer.
    e.client.Reset(true);
    e.client.WriteBytes(static_cast<uint32_t>(body.size()), body.data(), false);
    e.client.ResetWrite();
    e.client.m_requestCode = 7;
    e.client.m_packetFlags = 1;
    // A value of its own, so a failed send cannot be taken for the -1, -2 or -3 of RecvAll.
    if (SendAll(e.client, headerKey) < 0) return -10;
    e.server.Reset(false);
    return RecvAll(e.server, headerKey);
}

TEST(SocketStream, SessionCipherWithEightByteHeader) {
    // Two contexts of the same kind, one for each end, as two separate processes would have.
    auto c1 = Context(1);
    auto c2 = Context(1);
    Ends e;
    e.client.AttachContext(c1.get());
    e.server.AttachContext(c2.get());
    const Bytes body = {1, 2, 3, 4, 5};
    e.client.Reset(true);
    e.client.WriteBytes(5, body.data(), false);
    e.client.ResetWrite();
    e.client.m_requestCode = 7;
    ASSERT_EQ(SendAll(e.client), 8 + 6);  // the body grew by one byte
    Bytes wire = Wire(e.p.b, 14);
    ASSERT_EQ(wire.size(), 14u);
    // Byte 3 is the low byte of the length, and the test double XORs with 5A. It must be 6, the
    // length after the cipher added its byte, not the 5 that were written.
    EXPECT_EQ(wire[3] ^ 0x5A, 6);  // length as sent
    looptest::WriteAll(e.p.a, wire);
    e.server.Reset(false);
    ASSERT_GE(RecvAll(e.server), 0);
    // The size is back to 5: the added byte is gone once the body is deciphered.
    EXPECT_EQ(Bytes(e.server.Body(), e.server.Body() + e.server.BodySize()), body);
    EXPECT_EQ(e.server.m_requestCode, 7);
    EXPECT_FALSE(e.server.HasCryptoError());
    EXPECT_EQ(e.server.GetContextErrorText(), "");
    e.client.AttachContext(nullptr);
    e.server.AttachContext(nullptr);
}

// The header as each context case puts it on the wire, written out by hand:
// without the header-key flag 7 bytes go through the session cipher with only
// the checksum's low byte in byte 6; with it all 8 bytes go through the
// built-in cipher under the header key, the whole checksum in bytes 6-7.
TEST(SocketStream, SessionHeaderLayoutGolden) {
    auto c = Context(1);
    Pair p;
    Borrowing s(p.a);
    s.AttachContext(c.get());
    s.Reset(true);
    s.WriteByte(0x33);
    s.ResetWrite();
    s.m_requestCode = 9;
    s.m_packetFlags = 1;
    // Eight header bytes and two of body. On the wire, 01 becomes 5B and 09 becomes 53. The seven
    // plain header bytes add up to 278, so byte 7 is 78. The body byte 33 becomes 69, followed by
    // its sum, 33.
    ASSERT_EQ(SendAll(s), 10);
    // Plain header 01 09 00 02 E7 C0 C5: length as sent, CRC of the plain
    // body, low byte of the header CRC DDC5; the test double XORs with 5A
    // and appends the sum of its 7 input bytes.
    EXPECT_EQ(Wire(p.b, 10), (Bytes{0x5B, 0x53, 0x5A, 0x58, 0xBD, 0x9A, 0x9F, 0x78, 0x69, 0x33}));
    s.AttachContext(nullptr);

    const uint8_t headerKey[32] = {0xA1, 0xB2, 0xC3};
    const uint8_t headerSync[8] = {0x0F, 0x0E};
    const uint8_t streamKey[32] = {0x77};
    const uint8_t streamSync[8] = {0x66};
    auto c4 = Context(4);
    // A body cipher that adds a byte, whatever kind 4's own cipher does.
    c4->session = std::make_unique<fakecrypto::FakeSession>(1);
    Pair q;
    Borrowing h(q.a);
    // The last argument picks the slot: true stores the header key, false the stream key. The two
    // differ here, so using the wrong one would show in the golden bytes.
    h.SetKeySync(headerSync, headerKey, true);
    h.SetKeySync(streamSync, streamKey, false);
    h.SetSendMode(1);
    h.SetReceiveMode(2);
    h.AttachContext(c4.get());
    h.Reset(true);
    h.WriteByte(0x33);
    h.ResetWrite();
    h.m_requestCode = 9;
    h.m_packetFlags = 1;
    ASSERT_EQ(SendAll(h, true), 10);
    // The same header as above except at the end: both checksum bytes DD C5 are present, where the
    // session case had only C5. The length is again 2, as sent.
    Bytes expected = {0x01, 0x09, 0x00, 0x02, 0xE7, 0xC0, 0xDD, 0xC5};
    crypto::SharedCipherEncrypt(1, expected.data(), 8, headerSync, headerKey);
    // The body does not change with the header's cipher: 33 again goes out as 69 and its sum 33.
    expected.insert(expected.end(), {0x69, 0x33});
    EXPECT_EQ(Wire(q.b, 10), expected);
    h.AttachContext(nullptr);
}

TEST(SocketStream, SessionCipherWithSevenByteHeaderIgnoresByte7) {
    auto c1 = Context(2);
    auto c2 = Context(2);
    Ends e;
    e.client.AttachContext(c1.get());
    e.server.AttachContext(c2.get());
    e.client.Reset(true);
    e.client.WriteByte(0x33);
    e.client.ResetWrite();
    e.client.m_requestCode = 9;
    // This kind adds no byte: one byte of body gives 9 in all. The header still takes eight places
    // on the wire, though its cipher fills only seven.
    ASSERT_EQ(SendAll(e.client), 9);
    Bytes wire = Wire(e.p.b, 9);
    wire[7] = 0xEE;  // carries no defined value
    looptest::WriteAll(e.p.a, wire);
    e.server.Reset(false);
    ASSERT_GE(RecvAll(e.server), 0);
    EXPECT_EQ(e.server.Body()[0], 0x33);
    // Only the low byte of the header checksum is in byte 6.
    wire[6] ^= 1;
    // One bit of byte 6 was flipped just above. With the XOR of the test double, that changes the
    // low checksum byte and nothing else, so the header must be refused.
    looptest::WriteAll(e.p.a, wire);
    e.server.Reset(false);
    EXPECT_EQ(RecvAll(e.server), -1);
    EXPECT_EQ(transport::GetSocketError(), transport::kStreamHeaderCrc);
    e.client.AttachContext(nullptr);
    e.server.AttachContext(nullptr);
}

TEST(SocketStream, EmptyBodyWithContextIsNotChecked) {
    auto c = Context(1);
    Ends e;
    e.server.AttachContext(c.get());
    Bytes header = {2, 5, 0, 0, 0x12, 0x34};  // bytes 4-5 hold no checksum
    // The cast keeps the low byte of the checksum, which is all that byte 6 carries in this
    // layout.
    header.push_back(static_cast<uint8_t>(crypto::Crc16Ccitt(header.data(), 6)));
    uint32_t len = 7;
    Bytes wire(header);
    // The cipher turns seven bytes into eight in place, so the eighth must exist before the call.
    wire.resize(8);
    FakeSession(1).encrypt(wire.data(), &len);
    looptest::WriteAll(e.p.a, wire);
    e.server.Reset(false);
    // Accepted although 12 34 is not FF FF, the checksum of an empty body.
    ASSERT_GE(RecvAll(e.server), 0);
    EXPECT_EQ(e.server.m_requestCode, 5);
    e.server.AttachContext(nullptr);
}

TEST(SocketStream, HeaderKeyGostHeaderSessionBody) {
    const uint8_t key[32] = {0x11, 0x22};
    const uint8_t sync[8] = {0x33};
    auto c1 = Context(4);
    auto c2 = Context(4);
    Ends e;
    for (CSocketStream* s : {static_cast<CSocketStream*>(&e.client), static_cast<CSocketStream*>(&e.server)}) {
        // Only the header key is set. The body goes through the session cipher, so the stream key
        // is not needed.
        s->SetKeySync(sync, key, true);
        s->SetSendMode(1);
        s->SetReceiveMode(1);
    }
    e.client.AttachContext(c1.get());
    e.server.AttachContext(c2.get());
    ASSERT_GE(Exchange(e, {9, 8, 7}, true), 0);
    EXPECT_EQ(Bytes(e.server.Body(), e.server.Body() + e.server.BodySize()), (Bytes{9, 8, 7}));

    // A decrypt status with bit 0x04 or 0x10 refuses the body.
    for (uint32_t status : {0x04u, 0x10u}) {
        // Set on the server's context alone. The client still sends normally, so the -1 below
        // comes from the receive and not from Exchange's -10 for a failed send.
        Session(*c2).statusOut = status;
        EXPECT_EQ(Exchange(e, {1}, true), -1);
        EXPECT_EQ(transport::GetSocketError(), transport::kStreamCipher);
        // The socket error says only that the cipher failed. The more exact result is kept in the
        // context.
        EXPECT_EQ(c2->sessionResult, QCRYPTO::QC_SSL);
        EXPECT_TRUE(e.server.HasCryptoError());
    }
    e.client.AttachContext(nullptr);
    e.server.AttachContext(nullptr);
}

TEST(SocketStream, CipherFailureOnSendIs1006) {
    auto c = Context(1);
    // Makes the test double refuse to encrypt, so the send fails before a packet can go out.
    Session(*c).failEncrypt = true;
    Pair p;
    Borrowing s(p.a);
    s.AttachContext(c.get());
    s.Reset(true);
    s.WriteByte(1);
    s.ResetWrite();
    EXPECT_EQ(s.SendPacket(false), -1);
    EXPECT_EQ(transport::GetSocketError(), transport::kStreamCipher);
    // The session's own code stays in the context, beside the stream's general cipher error.
    EXPECT_EQ(c->sessionResult, 0x80090005u);
    s.AttachContext(nullptr);
}

TEST(SocketStream, BufferEndReservePerCryptoKind) {
    auto five = Context(5);
    auto one = Context(1);
    CSocketStream s;
    // The room for a body under the current limit and reserve.
    auto room = [&] { return s.GetBufferEnd() - CSocketStream::kBodyStart; };
    EXPECT_EQ(room(), 65520u);
    EXPECT_EQ(s.AttachContext(five.get()), nullptr);
    // Kind 5 holds back 64 bytes at the end of the buffer: 65520 - 65456.
    EXPECT_EQ(room(), 65456u);
    EXPECT_EQ(s.AttachContext(one.get()), five.get());  // replacing changes nothing else
    // Kind 1 alone holds back 8 bytes, as the 65512 further down shows, but a direct replacement
    // keeps the 64 already held. Only detaching gives the reserve back.
    EXPECT_EQ(room(), 65456u);
    EXPECT_EQ(s.AttachContext(nullptr), one.get());
    EXPECT_EQ(room(), 65520u);
    s.AttachContext(one.get());
    EXPECT_EQ(room(), 65512u);
    s.Reset(true);
    std::vector<uint8_t> big(65512, 1);
    // Fills the room to the last byte, so even a single byte more must be refused.
    EXPECT_TRUE(s.WriteBytes(65512, big.data(), false));
    EXPECT_FALSE(s.WriteByte(0));
    s.AttachContext(nullptr);
}

TEST(SocketStream, WriteLimitSurvivesTheContext) {
    auto five = Context(5);
    CSocketStream s;
    auto room = [&] { return s.GetBufferEnd() - CSocketStream::kBodyStart; };
    // The limit and the cipher's reserve are kept apart, and the smaller room counts. 65448 lies
    // below the 65456 that kind 5 leaves, so attaching it changes nothing.
    s.SetWriteLimit(CSocketStream::kBodyStart + 65448);
    EXPECT_EQ(room(), 65448u);
    s.AttachContext(five.get());
    EXPECT_EQ(room(), 65448u);  // the reserve fits beside the limit
    s.AttachContext(nullptr);
    EXPECT_EQ(room(), 65448u);  // detaching gives back the reserve only
    // Lifts the limit to the end of the area, so the reserve alone decides: 65456 again.
    s.SetWriteLimit(CSocketStream::kAreaSize);
    s.AttachContext(five.get());
    EXPECT_EQ(room(), 65456u);
    // A limit may also be set while a context is attached. It stays in force after the detach
    // below.
    s.SetWriteLimit(CSocketStream::kBodyStart + 100);
    EXPECT_EQ(room(), 100u);
    s.AttachContext(nullptr);
    EXPECT_EQ(room(), 100u);
    s.Reset(true);
    std::vector<uint8_t> big(101, 1);
    // A write that does not fit is refused whole. Had it stored part of its bytes, the 100 that
    // follow would no longer fit.
    EXPECT_FALSE(s.WriteBytes(101, big.data(), false));
    EXPECT_TRUE(s.WriteBytes(100, big.data(), false));
    EXPECT_FALSE(s.WriteByte(0));
    // The copy the executor restores a request from keeps the limit.
    CSocketStream copy;
    copy = s;
    EXPECT_EQ(copy.GetBufferEnd(), s.GetBufferEnd());
    EXPECT_EQ(copy.GetWriteLimit(), s.GetWriteLimit());
    // Limits outside the area are brought into it.
    s.SetWriteLimit(0);
    // A limit of zero is raised to the start of the body, which leaves no room but does not make
    // the difference negative.
    EXPECT_EQ(room(), 0u);
    s.SetWriteLimit(0xFFFFFFFFu);
    EXPECT_EQ(room(), 65520u);
}

TEST(SocketStream, SessionKeyBlobMustLieInsideItsField) {
    auto c = Context(1);
    CSocketStream s;
    s.AttachContext(c.get());
    // The length, the key blob and the key's vector.
    const Bytes good = {0x00, 0x0E, 0x02, 0, 0, 0, 0xAA, 0xBB, 1, 2, 3, 4, 5, 6, 7, 8, 0x77};
    // The field length 000E is 14: four bytes of inner length, two of key and eight of vector. The
    // inner length is stored low byte first, so 02 00 00 00 is 2. The final 77 lies behind the
    // field.
    ASSERT_TRUE(s.SetExternalData(good.data(), static_cast<uint32_t>(good.size())));
    ASSERT_TRUE(s.ReadSessionKey());
    // The session receives the inner length together with the key bytes, but not the vector.
    EXPECT_EQ(Session(*c).imported, (Bytes{0x02, 0, 0, 0, 0xAA, 0xBB}));
    uint8_t b;
    ASSERT_TRUE(s.ReadByte(b));
    // The cursor has passed the whole field, vector included, and stands on the next value.
    EXPECT_EQ(b, 0x77);
    const Bytes noVector = {0x00, 0x06, 0x02, 0, 0, 0, 0xAA, 0xBB, 0x77};  // the vector would lie past the field
    // The field's 6 bytes are used up by the inner length and the key, which leaves none of the
    // eight the vector needs. Bytes after the field must not be borrowed for it.
    ASSERT_TRUE(s.SetExternalData(noVector.data(), static_cast<uint32_t>(noVector.size())));
    EXPECT_FALSE(s.ReadSessionKey());
    const Bytes lying = {0x00, 0x06, 0x40, 0, 0, 0, 0xAA, 0xBB};  // inner length beyond the field
    // The inner length 40 is 64, far more than the field's 6 bytes can hold.
    ASSERT_TRUE(s.SetExternalData(lying.data(), static_cast<uint32_t>(lying.size())));
    EXPECT_FALSE(s.ReadSessionKey());
    const Bytes cut = {0x00, 0x10, 0x02, 0, 0, 0};
    // Here the outer length is the false one: it promises 16 bytes and only 4 follow.
    ASSERT_TRUE(s.SetExternalData(cut.data(), static_cast<uint32_t>(cut.size())));
    EXPECT_FALSE(s.ReadSessionKey());
    // A refused key leaves the cursor where it was, at the start of the body.
    EXPECT_EQ(s.GetCursor(), CSocketStream::kBodyStart);
    s.AttachContext(nullptr);
}

// Kind 4's number counts its own 4 bytes: the whole field, never more.
TEST(SocketStream, KindFourEnvelopeNumberCountsItself) {
    for (const uint32_t kind : {1u, 4u}) {
        auto c = Context(kind);
        CSocketStream s;
        s.AttachContext(c.get());
        const Bytes whole = {0x00, 0x06, 0x06, 0, 0, 0, 0xAA, 0xBB};
        ASSERT_TRUE(s.SetExternalData(whole.data(), static_cast<uint32_t>(whole.size())));
        // The number is 6 in a field of 6. Kind 4 counts the number's own four bytes, so two key
        // bytes remain and it fits. Kind 1 reads it as six key bytes after those four, ten in all,
        // and refuses.
        EXPECT_EQ(s.ReadSessionKey(), kind == 4) << kind;
        const Bytes beyond = {0x00, 0x06, 0x07, 0, 0, 0, 0xAA, 0xBB};
        ASSERT_TRUE(s.SetExternalData(beyond.data(), static_cast<uint32_t>(beyond.size())));
        // 7 is more than the field even by kind 4's way of counting, so both kinds refuse.
        EXPECT_FALSE(s.ReadSessionKey()) << kind;
        s.AttachContext(nullptr);
    }
}

using fakecrypto::FakeOwnKey;

TEST(SocketStream, OwnKeyBlobsAndSignature) {
    auto c = Context(1);
    c->own = std::make_unique<FakeOwnKey>();
    CSocketStream s;
    s.AttachContext(c.get());
    s.Reset(true);
    ASSERT_TRUE(s.WriteCertificateBlob());
    const uint8_t data[] = {1, 2, 3, 4};
    ASSERT_TRUE(s.WriteSignature(nullptr, data, sizeof data));
    EXPECT_EQ(static_cast<FakeOwnKey&>(*c->own).lastSteps, 7);
    ASSERT_TRUE(s.WritePublicKeyBlob());
    // Each of the three blobs is a two-byte length, high byte first, and its bytes: 3 for the
    // certificate, 4 for the signature, 3 for the public key.
    EXPECT_EQ(Bytes(s.Body(), s.Body() + (s.GetCursor() - CSocketStream::kBodyStart)),
              (Bytes{0x00, 0x03, 0xCE, 0x27, 0x01, 0x00, 0x04, 4, 3, 2, 1, 0x00, 0x03, 0xCE, 0x27, 0x01}));
    s.ResetWrite();
    // The trace shows every length, but the bytes of the signature only.
    EXPECT_EQ(s.TraceText(2), "W:3;W:4;B4:x04030201;W:3;");

    // A refused signature writes nothing and leaves the error with the context.
    static_cast<FakeOwnKey&>(*c->own).fail = true;
    const auto before = s.GetCursor();
    EXPECT_FALSE(s.WriteSignature(nullptr, data, sizeof data));
    // Not even the signature's length may remain, or the reader would take whatever follows for a
    // signature.
    EXPECT_EQ(s.GetCursor(), before);
    EXPECT_TRUE(s.HasCryptoError());
    EXPECT_EQ(s.GetContextErrorText(), "FakeOwnKey::signData: refused: no key\n");
    // Blobs that do not fit are refused whole.
    std::vector<uint8_t> fill(s.GetBufferEnd() - s.GetCursor() - 4, 0);
    // Leaves four bytes free. The certificate needs five, two of length and three of content, so
    // its length alone would fit and the whole must still be refused.
    ASSERT_TRUE(s.WriteBytes(static_cast<uint32_t>(fill.size()), fill.data(), false));
    EXPECT_FALSE(s.WriteCertificateBlob());
    s.AttachContext(nullptr);
}

}  // namespace
