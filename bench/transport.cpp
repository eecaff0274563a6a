// Round trip of a 64 KiB packet over loopback: framed, checksummed and
// enciphered by the stream on both ends, against the same bytes sent plainly.
// The figure is the ratio of the two, printed at the end.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "crypto/ProtocolConstants.h"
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

// Both ends as in the protocol: requests in gamma mode, replies in cipher feedback.
void BM_FramedEncryptedRoundTrip(benchmark::State& state) {
    TcpPair pair;
    const crypto::StreamKeySetting keys = crypto::DefaultStreamKeySetting();
    std::vector<uint8_t> payload(kBody);
    for (uint32_t i = 0; i < kBody; ++i) payload[i] = static_cast<uint8_t>(i * 31);

    std::thread server([&, fd = pair.server] {
        CSocketStream s(fd);
        s.SetKeySync(keys.synchro.data(), keys.key.data(), false);
        s.SetReceiveMode(1);
        s.SetSendMode(2);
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
    c.SetSendMode(1);
    c.SetReceiveMode(2);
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
BENCHMARK(BM_FramedEncryptedRoundTrip)->UseRealTime();

// Keeps each benchmark's time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto plain = m_times.find("BM_PlainLoopbackRoundTrip/real_time");
        const auto framed = m_times.find("BM_FramedEncryptedRoundTrip/real_time");
        if (plain != m_times.end() && framed != m_times.end() && plain->second > 0)
            std::printf("64 KiB round trip, framed and enciphered / plain loopback: %.2f\n",
                        framed->second / plain->second);
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
