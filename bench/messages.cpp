// The callback XML of 100,000 small events against its reference, measured in the
// same run:
//   the whole path: the bytes of the main data replies (50,000 server messages and
//   50,000 news headers, as the test server writes them) through the event loop
//   and its readers into the cache and each reply's batch, then the batch output /
//   a plain decoder of the same bytes and a plain string builder writing the same
//   texts, as events per second (higher is better; the goal is at least half the
//   reference's speed).
// The ratio is printed at the end with its direction and goal; with
// --benchmark_repetitions the ratio is that of the medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cache/stores/TSCache.h"
#include "common/Calendar.h"
#include "cache/events/MainData.h"
#include "output/BatchOutput.h"
#include "output/OutputHost.h"
#include "support/FakeEventHost.h"
#include "testserver/EventEncoders.h"
#include "tradeclient/events/EventDispatch.h"
#include "transport/NetStat.h"
#include "transport/SocketStream.h"

#include "FixedIterations.h"
#include "PlainReader.h"
#include "Ratios.h"
#include "TimedTexts.h"

using namespace qxa;
using benchplain::AppendNumber;
using benchplain::PlainReader;

namespace {

constexpr int kEvents = 100000;
constexpr size_t kReplyBytes = 60000;  // a main data reply stays below the largest packet
constexpr uint8_t kMessageEvent = 1;
constexpr uint8_t kNewsEvent = 53;

// Keeps the messages' texts, as the callback queue would.
class KeepingHost : public IOutputHost {
public:
    void PushCallbackMessage(const ClientMessage& message) override { texts.push_back(message.text); }
    bool IsReady() const override { return true; }
    void LogException(std::string_view, std::string_view, std::string_view, uint32_t) override { ++failures; }

    std::vector<std::string> texts;
    int failures = 0;
};

// Every other event a server message, the others news headers, in replies.
std::vector<std::vector<uint8_t>> MakeReplies() {
    std::vector<std::vector<uint8_t>> replies(1);
    for (int i = 0; i < kEvents; ++i) {
        const std::vector<uint8_t> event =
            i % 2 ? testserver::EncodeNewsHeader({static_cast<uint32_t>(i), 1709629507 + i, "Interfax",
                                                  "Headline number " + std::to_string(i), 0})
                  : testserver::EncodeServerMessage({static_cast<uint8_t>(i % 4 == 0 ? 1 : 0), "Admin", 1709629507 + i,
                                                     "Session notice " + std::to_string(i)});
        if (replies.back().size() + event.size() > kReplyBytes) replies.emplace_back();
        replies.back().insert(replies.back().end(), event.begin(), event.end());
    }
    return replies;
}

const std::vector<std::vector<uint8_t>>& Replies() {
    static const std::vector<std::vector<uint8_t>> replies = MakeReplies();
    return replies;
}

// One run of the whole path; the reader's cache is made, empty, outside the timing.
std::vector<std::string> RunWholePath(benchmark::State* state, const std::vector<std::vector<uint8_t>>& replies) {
    if (state) state->PauseTiming();
    CSocketStream stream;
    testsupport::FakeEventHost reader(stream, false);
    KeepingHost host;
    host.texts.reserve(size_t(kEvents) / 2 + replies.size());
    if (state) state->ResumeTiming();
    CBatchOutput output(host, reader.cache);
    for (const std::vector<uint8_t>& reply : replies) {
        stream.SetExternalData(reply.data(), static_cast<uint32_t>(reply.size()));
        CMainData batch;
        CRQStat stat;
        CEventLoop(stream, reader, stat, batch).Run();
        output.OnCallbackAtom(batch, 0);
    }
    return std::move(host.texts);
}

// The same texts, written plainly from the same bytes: each event's fields read in
// their order, then a plain string builder. No trace, no cache, no escaping or CDATA
// splitting (the texts hold nothing to escape or split), no checks beyond the bounds.
void Two(std::string& out, int value) {
    out += char('0' + value / 10);
    out += char('0' + value % 10);
}

void PlainBuild(std::vector<std::string>& texts, const std::vector<std::vector<uint8_t>>& replies) {
    for (const std::vector<uint8_t>& reply : replies) {
        PlainReader in(reply.data(), reply.data() + reply.size());
        // A reply's news headers go out before its server messages, one message each.
        std::string messages;
        while (in.More()) {
            const uint8_t code = in.Byte();
            if (code == kNewsEvent) {
                const int32_t id = in.Packed();
                const calendar::Civil c = calendar::CivilFromSeconds(in.Packed());
                const std::string_view source = in.Text(16);
                const std::string_view title = in.Text(128);
                in.Byte();  // flags
                std::string out = "<news_header><id>";
                AppendNumber(out, id);
                out += "</id><timestamp>";
                Two(out, c.day);
                out += '.';
                Two(out, c.month);
                out += '.';
                AppendNumber(out, int(c.year));
                out += ' ';
                Two(out, c.hour);
                out += ':';
                Two(out, c.minute);
                out += ':';
                Two(out, c.second);
                out.append("</timestamp><source><![CDATA[").append(source);
                out.append("]]></source><title><![CDATA[").append(title).append("]]></title></news_header>");
                texts.push_back(std::move(out));
            } else if (code == kMessageEvent) {
                const uint8_t flags = in.Byte();
                const std::string_view from = in.Text(20);
                // A wall time: its day and time of day as the server's calendar has them.
                const calendar::Civil c = calendar::CivilFromSeconds(in.Packed());
                const std::string_view text = in.Text(1024);
                if (messages.empty()) messages = "<messages>";
                messages += "<message><date>";
                AppendNumber(messages, c.day);
                messages += '/';
                Two(messages, c.month);
                messages += '/';
                AppendNumber(messages, int(c.year));
                messages += ' ';
                AppendNumber(messages, c.hour);
                messages += ':';
                Two(messages, c.minute);
                messages += ':';
                Two(messages, c.second);
                messages.append("</date><urgent>").append(flags & 9 ? "Y" : "N").append("</urgent><from>");
                messages.append(from).append("</from><text><![CDATA[").append(text).append("]]></text></message>");
            } else {
                throw std::runtime_error("an event the reference does not read: " + std::to_string(unsigned{code}));
            }
        }
        if (!messages.empty()) texts.push_back(messages + "</messages>");
    }
}

void BM_WholePath(benchmark::State& state) {
    const auto& replies = Replies();
    benchplain::TimeTexts(state, kEvents, [&] { return RunWholePath(&state, replies); });
}
BENCHMARK(BM_WholePath)->UseRealTime()->Apply(benchiter::FixedIterations)->Unit(benchmark::kMillisecond);

void BM_PlainBuilderReference(benchmark::State& state) {
    const auto& replies = Replies();
    benchplain::TimeTexts(state, kEvents, [&] {
        std::vector<std::string> texts;
        texts.reserve(size_t(kEvents) / 2 + replies.size());
        PlainBuild(texts, replies);
        return texts;
    });
}
BENCHMARK(BM_PlainBuilderReference)->UseRealTime()->Apply(benchiter::FixedIterations)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Both sides must write the same text, or the ratio means nothing.
    const auto& replies = Replies();
    std::vector<std::string> plain;
    PlainBuild(plain, replies);
    const std::vector<std::string> ours = RunWholePath(nullptr, replies);
    if (!benchplain::SameTexts(ours, plain, "the whole path")) return 1;
    std::printf("%d events in %zu main data replies\n", kEvents, replies.size());
    benchratio::Reporter reporter(benchratio::Figure::RealTime);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios, medians of the same run:\n");
    // Events per second: the reference's time over ours.
    benchratio::PrintRatio(
        "callback XML of 100,000 events from the replies' bytes", "ours/plain builder (events per second)",
        benchratio::Ratio(reporter.Get("BM_PlainBuilderReference/real_time"), reporter.Get("BM_WholePath/real_time")),
        true, 0.5, "not measured");
    benchmark::Shutdown();
    return 0;
}
