// The callback XML of a batch of 100,000 small events against its reference,
// measured in the same run:
//   the batch output of 50,000 server messages and 50,000 news headers (read from
//   main data replies into the cache and one batch beforehand) / writing the same
//   XML text from the same decoded records with a plain string builder, as events
//   per second (higher is better; the goal is at least half the builder's speed).
// The ratio is printed at the end with its direction and goal; with
// --benchmark_repetitions the ratio is that of the medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cache/TSCache.h"
#include "common/Calendar.h"
#include "model/FixedChars.h"
#include "model/MainData.h"
#include "model/PackedDate.h"
#include "output/BatchOutput.h"
#include "output/OutputHost.h"
#include "testserver/EventEncoders.h"
#include "support/FakeEventHost.h"
#include "tradeclient/EventDispatch.h"
#include "transport/NetStat.h"
#include "transport/SocketStream.h"

#include "Ratios.h"

using namespace qxa;

namespace {

constexpr int kEvents = 100000;
constexpr size_t kReplyBytes = 60000;  // a main data reply stays below the largest packet

// Keeps the messages' texts, as the callback queue would, and forgets them between runs.
class KeepingHost : public IOutputHost {
public:
    void PushCallbackMessage(const ClientMessage& message) override { texts.push_back(message.text); }
    bool IsReady() const override { return true; }
    void LogException(std::string_view, std::string_view, std::string_view, uint32_t) override { ++failures; }

    std::vector<std::string> texts;
    int failures = 0;
};

// The events, the replies they take and what the event reader made of them.
struct Decoded {
    Decoded() {
        std::vector<std::vector<uint8_t>> replies(1);
        for (int i = 0; i < kEvents; ++i) {
            const std::vector<uint8_t> event =
                i % 2 ? testserver::EncodeNewsHeader({static_cast<uint32_t>(i), 1709629507 + i, "Interfax",
                                                      "Headline number " + std::to_string(i), 0})
                      : testserver::EncodeServerMessage({static_cast<uint8_t>(i % 4 == 0 ? 1 : 0), "Admin",
                                                         1709629507 + i, "Session notice " + std::to_string(i)});
            if (replies.back().size() + event.size() > kReplyBytes) replies.emplace_back();
            replies.back().insert(replies.back().end(), event.begin(), event.end());
        }
        for (const std::vector<uint8_t>& reply : replies) {
            CSocketStream stream;
            stream.SetExternalData(reply.data(), static_cast<uint32_t>(reply.size()));
            testsupport::FakeEventHost reader(stream, false);
            CRQStat stat;
            CEventLoop loop(stream, reader, stat, batch);
            loop.Run();
            // The messages live in the cache the output reads.
            for (size_t k = messages.size(); k < batch.m_Messages.size(); ++k) {
                CServerMessage m;
                reader.cache.Read([&](const CacheStores& s) {
                    return s.messages.GetMessageAt(static_cast<int32_t>(batch.m_Messages[k]), &m);
                });
                batch.m_Messages[k] =
                    static_cast<uint32_t>(cache.Write([&](CacheStores& s) { return s.messages.AddMessage(m); }));
                messages.push_back(m);
            }
        }
        headers = batch.m_NewsHeaders;
        replyCount = replies.size();
    }

    // The output keeps its news headers in the cache: each run starts it afresh.
    mutable CTSCache cache{nullptr};
    CMainData batch;
    std::vector<CServerMessage> messages;
    std::vector<CNewsHeader> headers;
    size_t replyCount = 0;
};

const Decoded& Events() {
    static const Decoded decoded;
    return decoded;
}

// The same text, written plainly from the decoded records: no escaping, no CDATA
// splitting, no lookups (the texts hold nothing to escape or split).
void PlainDateText(std::string& out, const CServerMessage& m) {
    const CUnpackedDate d = UnpackDate(m.date);
    const int64_t moment = calendar::DaysFromCivil(2000 + int64_t{d.year}, int(d.month), int(d.day)) * 86400 + m.time;
    const calendar::Civil c = calendar::CivilFromSeconds(moment);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d/%02d/%04d %d:%02d:%02d", c.day, c.month, int(c.year), c.hour, c.minute,
                  c.second);
    out += buf;
}

void PlainBuild(std::vector<std::string>& texts, const Decoded& events) {
    for (const CNewsHeader& h : events.headers) {
        const calendar::Civil c = calendar::CivilFromSeconds(h.time);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%02d.%02d.%04d %02d:%02d:%02d", c.day, c.month, int(c.year), c.hour,
                      c.minute, c.second);
        std::string out = "<news_header><id>";
        out += std::to_string(h.newsId);
        out += "</id><timestamp>";
        out += stamp;
        out += "</timestamp><source><![CDATA[";
        out += h.Source();
        out += "]]></source><title><![CDATA[";
        out += h.title;
        out += "]]></title></news_header>";
        texts.push_back(std::move(out));
    }
    std::string out = "<messages>";
    for (const CServerMessage& m : events.messages) {
        out += "<message><date>";
        PlainDateText(out, m);
        out += "</date><urgent>";
        out += m.IsUrgent() ? "Y" : "N";
        out += "</urgent><from>";
        out += FixedCharsView(m.from);
        out += "</from><text><![CDATA[";
        out += m.text;
        out += "]]></text></message>";
    }
    out += "</messages>";
    texts.push_back(std::move(out));
}

// One run: a copy of the batch (made outside the timing), then its messages.
std::vector<std::string> RunOutput(benchmark::State* state, const Decoded& events) {
    KeepingHost host;
    CBatchOutput output(host, events.cache);
    if (state) state->PauseTiming();
    events.cache.Write([](CacheStores& s) { s.news.Clear(); });
    CMainData batch = events.batch;
    host.texts.reserve(events.headers.size() + 1);
    if (state) state->ResumeTiming();
    output.OnCallbackAtom(batch, 0);
    return std::move(host.texts);
}

void BM_BatchOutput(benchmark::State& state) {
    const Decoded& events = Events();
    for (auto _ : state) {
        std::vector<std::string> texts = RunOutput(&state, events);
        benchmark::DoNotOptimize(texts.data());
        state.PauseTiming();
        texts.clear();
        texts.shrink_to_fit();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEvents);
}
BENCHMARK(BM_BatchOutput)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PlainBuilderReference(benchmark::State& state) {
    const Decoded& events = Events();
    for (auto _ : state) {
        std::vector<std::string> texts;
        texts.reserve(events.headers.size() + 1);
        PlainBuild(texts, events);
        benchmark::DoNotOptimize(texts.data());
        state.PauseTiming();
        texts.clear();
        texts.shrink_to_fit();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEvents);
}
BENCHMARK(BM_PlainBuilderReference)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Both sides must write the same text, or the ratio means nothing.
    const Decoded& events = Events();
    if (events.messages.size() + events.headers.size() != size_t(kEvents)) {
        std::fprintf(stderr, "the replies gave %zu messages and %zu headers, not %d events\n", events.messages.size(),
                     events.headers.size(), kEvents);
        return 1;
    }
    std::vector<std::string> plain;
    PlainBuild(plain, events);
    if (RunOutput(nullptr, events) != plain) {
        std::fprintf(stderr, "the batch output and the plain builder wrote different texts\n");
        return 1;
    }
    std::printf("%d events in %zu main data replies\n", kEvents, events.replyCount);
    benchratio::Reporter reporter(benchratio::Figure::RealTime);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios, medians of the same run:\n");
    // Events per second: the reference's time over ours.
    benchratio::PrintRatio(
        "callback XML of a batch of 100,000 events", "ours/plain builder (events per second)",
        benchratio::Ratio(reporter.Get("BM_PlainBuilderReference/real_time"), reporter.Get("BM_BatchOutput/real_time")),
        true, 0.5, "not measured");
    benchmark::Shutdown();
    return 0;
}
