// The `securities` messages of 10,000 new securities against their reference,
// measured in the same run:
//   the whole path: the bytes of the main data replies (events 40 as the test
//   server writes them) through the event loop and its reader into the cache,
//   then the batch output of each reply's batch / a plain decoder of the same
//   bytes and a plain string builder writing the same texts, as securities per
//   second (higher is better; shown beside the messages bench's goal, which it does
//   not carry: a security is a large record with three indexes in the cache).
// The ratio is printed at the end with its direction and goal; with
// --benchmark_repetitions the ratio is that of the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cache/stores/TSCache.h"
#include "cache/events/MainData.h"
#include "output/BatchOutput.h"
#include "output/OutputHost.h"
#include "support/FakeEventHost.h"
#include "testserver/SecurityEvents.h"
#include "tradeclient/events/EventDispatch.h"
#include "transport/NetStat.h"
#include "transport/SocketStream.h"

#include "PlainReader.h"
#include "Ratios.h"
#include "TimedTexts.h"

using namespace qxa;

namespace {

constexpr int kSecurities = 10000;
constexpr size_t kReplyBytes = 60000;  // a main data reply stays below the largest packet

// Keeps the messages' texts, as the callback queue would.
class KeepingHost : public IOutputHost {
public:
    // The pits messages that follow each batch's securities are written (and
    // timed) but not kept: the plain side builds the securities texts only.
    void PushCallbackMessage(const ClientMessage& message) override {
        if (message.text.rfind("<securities>", 0) == 0) texts.push_back(message.text);
    }
    bool IsReady() const override { return true; }
    void LogException(std::string_view, std::string_view, std::string_view, uint32_t) override { ++failures; }

    std::vector<std::string> texts;
    int failures = 0;
};

// Shares of one market on its main board, in the replies that carry them.
struct Replies {
    Replies() {
        std::vector<uint8_t> reply;
        for (int i = 1; i <= kSecurities; ++i) {
            testserver::SecNewRecord r;
            r.secid = static_cast<uint16_t>(i);
            r.market = 1;
            r.code = "S" + std::to_string(i);
            r.shortName = "Security " + std::to_string(i);
            r.isin = "RU" + std::to_string(1000000000 + i);
            r.decimals = 2;
            r.boards = {testserver::SecNewBoard{1, 10, 1 + i % 9, 2, 0, 1.0, "T0", 1, 0, ""}};
            r.currencyCode = "RUR";
            const std::vector<uint8_t> event = testserver::SecNewEvent(r, testserver::kServerSystemVersion);
            if (reply.size() + event.size() > kReplyBytes) bytes.push_back(std::exchange(reply, {}));
            reply.insert(reply.end(), event.begin(), event.end());
        }
        bytes.push_back(std::move(reply));
    }

    std::vector<std::vector<uint8_t>> bytes;
};

const Replies& Load() {
    static const Replies replies;
    return replies;
}

// The reference lists the reader checks each record against, as the initial load leaves them.
void PutReferenceLists(CTSCache& cache) {
    CMarket market;
    market.id = 1;
    std::strcpy(market.code.data(), "STOCK");
    market.keyColumn = 30;
    market.currency = 1;
    cache.Write([&](CacheStores& s) { s.lists.PutMarket(market); });
    CBoard board;
    board.id = 1;
    board.market = 1;
    std::strcpy(board.code.data(), "TQBR");
    board.kindBits = 1;
    board.boardType = 1;
    cache.Write([&](CacheStores& s) { s.lists.PutBoard(board); });
    CSecType type;
    type.id = 0;
    std::strcpy(type.code.data(), "SHARE");
    cache.Write([&](CacheStores& s) { s.lists.PutSecType(type); });
    CSymbolColumn column;
    column.id = 30;
    column.format = 31;
    cache.Write([&](CacheStores& s) { s.lists.PutSymbolColumn(column); });
}

// One run of the whole path; the reader's cache is made, empty, outside the timing.
std::vector<std::string> RunWholePath(benchmark::State* state, const Replies& replies) {
    if (state) state->PauseTiming();
    CSocketStream stream;
    testsupport::FakeEventHost reader(stream, false);
    PutReferenceLists(reader.cache);
    KeepingHost host;
    host.texts.reserve(replies.bytes.size());
    if (state) state->ResumeTiming();
    CBatchOutput output(host, reader.cache);
    for (const std::vector<uint8_t>& reply : replies.bytes) {
        stream.SetExternalData(reply.data(), static_cast<uint32_t>(reply.size()));
        CMainData batch;
        CRQStat stat;
        CEventLoop(stream, reader, stat, batch).Run();
        output.OnCallbackAtom(batch, 0);
    }
    return std::move(host.texts);
}

// The same texts, written plainly from the same bytes: a straightforward
// decoder of the event-40 layout that walks every field but keeps only what
// the text needs, then a plain string builder. No trace, no cache, no escaping
// (the texts hold nothing to escape), no checks beyond the bounds. The board
// and the type come from the reference lists, which hold one of each here.
using benchplain::AppendNumber;
using benchplain::PlainReader;

// One record (the event's body) into its <security> element.
void PlainSecurity(std::string& out, PlainReader in) {
    const uint16_t secid = in.Word();
    const uint8_t market = in.Byte();
    const uint8_t kind = in.Byte();
    in.Byte();  // instrument class, 'E' for shares of market 1
    const std::string_view code = in.Text(25);
    const std::string_view shortName = in.Text(30);
    in.Text(12);  // isin
    in.Byte();    // default decimals
    in.Packed();  // price value
    in.Byte();    // status
    in.Packed();  // rate value
    if (kind == 4 || kind == 5) {
        if (in.Byte() & 12) in.Text(25);  // underlying
    }
    in.Byte();  // extra flags
    int32_t lot = 0, minStep = 0;
    uint8_t decimals = 0;
    double pointCost = 0;
    for (uint16_t board = in.Word(); board != 65535; board = in.Word()) {
        lot = in.Packed();
        minStep = in.Packed();
        decimals = in.Byte();
        in.Byte();  // board byte
        pointCost = in.Double();
        in.Text(12);  // settlement code
        in.Byte();    // primary
        in.Packed();  // accrued interest
    }
    const std::string_view currency = in.Text(4);
    const uint8_t quotesType = in.Byte();
    in.Byte();                               // market 14 kind
    in.Packed();                             // base price
    in.Skip(16);                             // time zone
    if (in.More()) in.Text(5), in.Text(25);  // MIC, ticker
    if (in.More()) in.Packed(), in.Packed(), in.Text(25), in.Text(6);

    out += "<security secid=\"";
    AppendNumber(out, secid);
    out += "\" active=\"false\"><seccode>";
    out += code;
    out += "</seccode><instrclass>E</instrclass><currency>";
    out += currency;
    out += "</currency><board>TQBR</board><shortname>";
    out += shortName;
    out += "</shortname><decimals>";
    AppendNumber(out, unsigned{decimals});
    out += "</decimals><market>";
    AppendNumber(out, unsigned{market});
    out += "</market><sectype>SHARE</sectype><minstep>0.0";  // steps of 1 to 9 hundredths
    AppendNumber(out, minStep);
    out += "</minstep><lotsize>";
    AppendNumber(out, lot);
    out += "</lotsize><point_cost>";
    AppendNumber(out, pointCost);
    out += "</point_cost><quotestype>";
    AppendNumber(out, unsigned{quotesType});
    out += "</quotestype></security>";
}

// Each reply's events: a code byte, a big-endian 2-byte size, the record.
void PlainBuild(std::vector<std::string>& texts, const Replies& replies) {
    for (const std::vector<uint8_t>& reply : replies.bytes) {
        PlainReader in(reply.data(), reply.data() + reply.size());
        std::string out = "<securities>";
        while (in.More()) {
            in.Byte();  // 40
            const uint16_t size = in.Word();
            PlainSecurity(out, in.Sub(size));
        }
        out += "</securities>";
        texts.push_back(std::move(out));
    }
}

void BM_WholePath(benchmark::State& state) {
    const auto& replies = Load();
    benchplain::TimeTexts(state, kSecurities, [&] { return RunWholePath(&state, replies); });
}
BENCHMARK(BM_WholePath)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PlainBuilderReference(benchmark::State& state) {
    const auto& replies = Load();
    benchplain::TimeTexts(state, kSecurities, [&] {
        std::vector<std::string> texts;
        texts.reserve(replies.bytes.size());
        PlainBuild(texts, replies);
        return texts;
    });
}
BENCHMARK(BM_PlainBuilderReference)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Both sides must write the same text, or the ratio means nothing.
    const Replies& replies = Load();
    std::vector<std::string> plain;
    PlainBuild(plain, replies);
    const std::vector<std::string> ours = RunWholePath(nullptr, replies);
    if (!benchplain::SameTexts(ours, plain, "the whole path")) return 1;
    std::printf("%d securities in %zu main data replies\n", kSecurities, replies.bytes.size());
    benchratio::Reporter reporter(benchratio::Figure::RealTime);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios, medians of the same run:\n");
    // Securities per second: the reference's time over ours.
    benchratio::PrintRatio(
        "securities messages from the replies' bytes", "ours/plain builder (securities per second)",
        benchratio::Ratio(reporter.Get("BM_PlainBuilderReference/real_time"), reporter.Get("BM_WholePath/real_time")),
        true, std::nullopt, "not measured");
    benchmark::Shutdown();
    return 0;
}
