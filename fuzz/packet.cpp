// The packet reader over outside bytes: a received frame (through a socket
// pair, with or without the built-in cipher, in one piece or several), then
// the field readers and blocks driven by the body itself. Nothing may read
// outside the packet.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "transport/SocketStream.h"

using namespace qxa;

namespace {

const uint8_t kKey[32] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
const uint8_t kSync[8] = {1, 2, 3, 4, 5, 6, 7, 8};

void WalkFields(CSocketStream& s) {
    char text[300];
    for (int steps = 0; steps < 2000; ++steps) {
        uint8_t op = 0;
        if (!s.ReadByte(op)) {
            if (!s.CloseBlock()) return;
            continue;
        }
        const uint32_t n = op >> 4;
        uint16_t w;
        uint32_t d;
        int32_t l;
        int64_t g;
        double x;
        const uint8_t* p;
        switch (op & 15) {
            case 0: s.ReadWord(w); break;
            case 1: s.ReadDWord(d); break;
            case 2: s.ReadPacked32(l); break;
            case 3: s.ReadPacked64(g); break;
            case 4: s.ReadDouble(x); break;
            case 5: s.ReadString(n * 16 + 1, text); break;
            case 6: s.ReadFixedString(n * 16, text); break;
            case 7: s.OpenBlock((n & 1) != 0, (n & 2) ? 2 : 1); break;
            case 8: s.CloseBlock(); break;
            case 9: s.InBlock((n & 1) != 0); break;
            case 10: s.GetBytes(p, n * 37); break;
            case 11: s.ReadBytes(n * 11, text, true); break;
            case 12: {
                uint8_t e = (n & 1) ? '_' : 0;
                s.ReadByte(e, true);
            } break;
            case 13: s.PeekWord(w); break;
            case 14: s.ReadPacked32To64(g); break;
            default: {
                std::ostringstream out;
                s.DumpTrace(out);
            } break;
        }
        if (s.GetCursor() > CSocketStream::kAreaSize) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t config = data[0];
    ++data;
    --size;
    if (size > 66000) size = 66000;

    if (config & 4) {  // the body alone, as if received
        CSocketStream s;
        if (!s.SetExternalData(data,
                               static_cast<uint32_t>(size > CSocketStream::kMaxBody ? CSocketStream::kMaxBody : size)))
            return 0;
        WalkFields(s);
        return 0;
    }

    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
    const int big = 1 << 20;
    ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    CSocketStream s(fds[1]);
    if (config & 1) {
        s.SetKeySync(kSync, kKey, false);
        s.SetReceiveMode(2);
    }
    s.Reset(false);
    // Several pieces: the header split at a place the input chooses.
    const size_t first = (config & 2) ? (config >> 4) % 9 : size;
    size_t sent = 0;
    bool closed = false;
    for (int round = 0; round < 8 && !s.IsTransferComplete(); ++round) {
        const size_t piece = round == 0 ? (first < size ? first : size) : size - sent;
        if (piece > 0) {
            const ssize_t w = ::send(fds[0], data + sent, piece, MSG_NOSIGNAL);
            if (w > 0) sent += static_cast<size_t>(w);
        }
        if (sent >= size && !closed) {
            ::shutdown(fds[0], SHUT_WR);  // the peer closes after its bytes
            closed = true;
        }
        int r = 0;
        while (r >= 0 && !s.IsTransferComplete() && s.Select(true, 0) > 0) r = s.RecvPacket(false);
        if (r < 0) break;
    }
    if (s.IsTransferComplete()) {
        if (s.BodySize() > CSocketStream::kMaxBody) std::abort();
        WalkFields(s);
    }
    ::close(fds[0]);
    return 0;  // the stream closes its own end
}
