// Round trip of a 64 KiB packet over loopback, in four runs that separate the
// cipher from the framing: the same bytes sent plainly, framed with no cipher,
// the cipher alone (the four runs a round trip makes, no socket), and framed,
// checksummed and enciphered by the stream on both ends. The figure printed at
// the end is what framing, checksums and copies add on top of the cipher and
// the plain loopback.
//
// Both ends share one core (set QXA_BENCH_NO_PIN=1 to let them spread): across
// cores each handoff of the packet wakes an idle core, and the cipher then runs
// measurably slower there than in the cipher-alone run, which is no cost of
// the framing.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <sched.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Ratios.h"
#include "crypto/ProtocolConstants.h"
#include "crypto/SharedGostCipher.h"
#include "transport/SocketStream.h"

using namespace qxa;

namespace {

constexpr uint32_t kBody = CSocketStream::kMaxBody;
constexpr uint32_t kPacket = CSocketStream::kAreaSize;

// A connected loopback TCP pair.
struct TcpPair {
    int client = -1, server = -1;
    TcpPair() {
        const int l = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(l, 1);
        socklen_t len = sizeof a;
        ::getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
        server = ::accept(l, nullptr, nullptr);
        ::close(l);
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~TcpPair() {
        if (client >= 0) ::close(client);
        if (server >= 0) ::close(server);
    }
};

bool ReadExactly(int fd, uint8_t* p, size_t n) {
    while (n) {
        const ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool WriteExactly(int fd, const uint8_t* p, size_t n) {
    while (n) {
        const ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

void BM_PlainLoopbackRoundTrip(benchmark::State& state) {
    TcpPair pair;
    std::thread echo([fd = pair.server] {
        std::vector<uint8_t> buf(kPacket);
        while (ReadExactly(fd, buf.data(), buf.size()) && WriteExactly(fd, buf.data(), buf.size())) {
        }
    });
    std::vector<uint8_t> out(kPacket, 0x5A), in(kPacket);
    for (auto _ : state) {
        WriteExactly(pair.client, out.data(), out.size());
        ReadExactly(pair.client, in.data(), in.size());
    }
    ::shutdown(pair.client, SHUT_RDWR);
    echo.join();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPacket * 2);
}
BENCHMARK(BM_PlainLoopbackRoundTrip)->UseRealTime();

// Both ends as in the protocol: requests in gamma mode (1), replies in cipher
// feedback (2); modes 0 send the frames unenciphered.
void FramedRoundTrip(benchmark::State& state, uint32_t requestMode, uint32_t replyMode) {
    TcpPair pair;
    const crypto::StreamKeySetting keys = crypto::DefaultStreamKeySetting();
    std::vector<uint8_t> payload(kBody);
    for (uint32_t i = 0; i < kBody; ++i) payload[i] = static_cast<uint8_t>(i * 31);

    std::thread server([&, fd = pair.server] {
        CSocketStream s(fd);
        s.SetKeySync(keys.synchro.data(), keys.key.data(), false);
        s.SetReceiveMode(requestMode);
        s.SetSendMode(replyMode);
        for (;;) {
            s.Reset(false);
            while (!s.IsTransferComplete())
                if (s.RecvPacket(false) < 0) {
                    s.Attach(-1, false, false);
                    return;
                }
            const uint8_t code = s.m_requestCode;
            s.Reset(true);
            s.WriteBytes(kBody, payload.data(), false);
            s.ResetWrite();
            s.m_requestCode = code;
            s.m_packetFlags = 2;
            while (!s.IsTransferComplete())
                if (s.SendPacket(false) < 0) {
                    s.Attach(-1, false, false);
                    return;
                }
        }
    });

    CSocketStream c(pair.client);
    c.SetKeySync(keys.synchro.data(), keys.key.data(), false);
    c.SetSendMode(requestMode);
    c.SetReceiveMode(replyMode);
    for (auto _ : state) {
        c.Reset(true);
        c.WriteBytes(kBody, payload.data(), false);
        c.ResetWrite();
        c.m_requestCode = 5;
        c.m_packetFlags = 1;
        while (!c.IsTransferComplete())
            if (c.SendPacket(false) < 0) state.SkipWithError("send failed");
        c.Reset(false);
        while (!c.IsTransferComplete())
            if (c.RecvPacket(false) < 0) state.SkipWithError("receive failed");
        benchmark::DoNotOptimize(c.Body()[0]);
    }
    c.Attach(-1, false, false);
    ::shutdown(pair.client, SHUT_RDWR);
    server.join();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPacket * 2);
}

void BM_FramedPlainRoundTrip(benchmark::State& state) { FramedRoundTrip(state, 0, 0); }
BENCHMARK(BM_FramedPlainRoundTrip)->UseRealTime();

// The cipher runs of one round trip with no socket: each end enciphers or
// deciphers a header and a body, requests in gamma mode, replies in CFB.
void BM_CipherAloneRoundTrip(benchmark::State& state) {
    const crypto::StreamKeySetting keys = crypto::DefaultStreamKeySetting();
    std::vector<uint8_t> packet(kPacket, 0x5A);
    uint8_t* header = packet.data();
    uint8_t* body = packet.data() + CSocketStream::kHeaderSize;
    const uint8_t* syn = keys.synchro.data();
    const uint8_t* key = keys.key.data();
    for (auto _ : state) {
        for (int32_t mode : {1, 2}) {
            crypto::SharedCipherEncrypt(mode, body, kBody, syn, key);
            crypto::SharedCipherEncrypt(mode, header, CSocketStream::kHeaderSize, syn, key);
            crypto::SharedCipherDecrypt(mode, header, CSocketStream::kHeaderSize, syn, key);
            crypto::SharedCipherDecrypt(mode, body, kBody, syn, key);
        }
        benchmark::DoNotOptimize(packet.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPacket * 2);
}
BENCHMARK(BM_CipherAloneRoundTrip)->UseRealTime();

void BM_FramedEncryptedRoundTrip(benchmark::State& state) { FramedRoundTrip(state, 1, 2); }
BENCHMARK(BM_FramedEncryptedRoundTrip)->UseRealTime();

}  // namespace

// Keeps the process, and the threads it starts, on the core it runs on now.
static bool PinToThisCore() {
    const char* off = std::getenv("QXA_BENCH_NO_PIN");
    if (off && *off && *off != '0') return false;
    const int cpu = ::sched_getcpu();
    if (cpu < 0) return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return ::sched_setaffinity(0, sizeof set, &set) == 0;
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const bool pinned = PinToThisCore();
    benchratio::Reporter reporter(benchratio::Figure::RealTime);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto plain = reporter.Get("BM_PlainLoopbackRoundTrip/real_time");
    const auto framedPlain = reporter.Get("BM_FramedPlainRoundTrip/real_time");
    const auto cipher = reporter.Get("BM_CipherAloneRoundTrip/real_time");
    const auto full = reporter.Get("BM_FramedEncryptedRoundTrip/real_time");
    std::printf("\n64 KiB packet round trip (times per round trip, %s):\n",
                pinned ? "both ends on one core" : "ends free to use any core");
    std::optional<double> added;
    if (plain && cipher && full) added = (*full - *cipher - *plain) / (*cipher + *plain) * 100;
    benchratio::PrintRatio("framing on top of cipher + plain loopback", "added %", added, false, 3.0,
                           "needs the plain, cipher-alone and full runs");
    std::optional<double> addedNoCipher;
    if (plain && framedPlain && cipher) addedNoCipher = (*framedPlain - *plain) / (*cipher + *plain) * 100;
    benchratio::PrintRatio("  the same, measured with no cipher", "added %", addedNoCipher, false, 3.0,
                           "needs the plain, no-cipher and cipher-alone runs");
    benchratio::PrintRatio("full round trip against plain loopback", "full/plain", benchratio::Ratio(full, plain),
                           false, std::nullopt, "needs the plain and full runs");
    benchmark::Shutdown();
    return 0;
}
