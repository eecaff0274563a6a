// The market data's callback XML against its reference, measured in the same run:
//   100,000 items of the change batches of 100 polls (50,000 book lines of the
//   line book, each a removed and a new level or a new one, and 50,000 market
//   trades of 40 securities) through the batch output into `quotes` and
//   `alltrades` messages / a plain string builder writing the same texts from the
//   same records, as items per second (higher is better; the goal is at least
//   half the reference's speed).
// The ratio is printed at the end with its direction and goal; with
// --benchmark_repetitions the ratio is that of the medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cache/events/MainData.h"
#include "cache/ops/SecurityOps.h"
#include "cache/stores/TSCache.h"
#include "common/Calendar.h"
#include "model/FixedChars.h"
#include "model/SecurityData.h"
#include "output/BatchOutput.h"
#include "output/OutputHost.h"

#include "PlainReader.h"
#include "Ratios.h"
#include "TimedTexts.h"

using namespace qxa;
using benchplain::AppendNumber;

namespace {

constexpr int kPolls = 100;
constexpr int kBookLinesPerPoll = 500;
constexpr int kTradesPerPoll = 500;
// 100 polls of 1,000 items make 100,000. A book row counts as one item even when it is written as
// two quotes.
constexpr int kItems = kPolls * (kBookLinesPerPoll + kTradesPerPoll);
constexpr int kSecurities = 40;
// Securities take the ids 100 to 139; the plain builder subtracts this to index its table.
constexpr uint16_t kFirstSecid = 100;
constexpr uint32_t kStart = 1709629507;

// What the plain builder knows of each security, as a table of its own.
struct PlainSecurity {
    std::string code;
    std::string board;
    uint32_t decimals;
    // Makes the plain builder write the open interest even when it is 0.
    bool derivatives;
};

// The single source of the securities' properties: FillCache and PlainTable both call it, so the
// two sides agree. Even numbers are shares with two decimals, odd ones futures with none: 3 gives
// SEC3 on SPBFUT.
PlainSecurity PlainOf(int i) {
    return {"SEC" + std::to_string(i), i % 2 ? "SPBFUT" : "TQBR", static_cast<uint32_t>(i % 2 ? 0 : 2), i % 2 == 1};
}

// Must keep to the same parity as PlainOf: id 1 is filled in as TQBR and 2 as SPBFUT.
uint16_t BoardOf(int i) { return static_cast<uint16_t>(i % 2 ? 2 : 1); }

class KeepingHost : public IOutputHost {
public:
    // The message is const, so its text is copied, and that copy is part of our side's timing.
    void PushCallbackMessage(const ClientMessage& message) override { texts.push_back(message.text); }
    bool IsReady() const override { return true; }
    void LogException(std::string_view, std::string_view, std::string_view, uint32_t) override { ++failures; }

    std::vector<std::string> texts;
    int failures = 0;
};

// Gives the cache the two boards and 40 securities the records refer to. A change here has to be
// matched in the plain builder's table, or the comparison in main fails.
void FillCache(CTSCache& cache) {
    cache.Write([](CacheStores& s) {
        for (uint16_t id : {1, 2}) {
            CBoard board;
            board.id = id;
            SetFixedChars(board.code, id == 1 ? "TQBR" : "SPBFUT");
            s.lists.PutBoard(board);
        }
        for (int i = 0; i < kSecurities; ++i) {
            const PlainSecurity plain = PlainOf(i);
            CSecurityData sec;
            sec.m_wSymbol = static_cast<uint16_t>(kFirstSecid + i);
            sec.m_bySecType = plain.derivatives ? kKindFuture : kKindShare;
            sec.m_byMarket = plain.derivatives ? 4 : 1;
            SetFixedChars(sec.m_code, plain.code);
            CPit pit;
            // Each security has one pit, on the same board that its book lines and trades name.
            pit.m_BoardID = BoardOf(i);
            pit.decimals = static_cast<uint8_t>(plain.decimals);
            pit.primary = 1;
            sec.PlacePit(pit);
            PutSecurity(s, sec);
        }
    });
}

CBookLine Line(bool ask, int32_t price, int32_t quantity) {
    CBookLine line;
    line.flags = ask ? CBookLine::kAsk : 0;
    line.price = price;
    line.quantity = quantity;
    SetFixedChars(line.source, "MM01");
    return line;
}

// The counter n runs on through both inner loops and all polls, and every varying value comes from
// it, so each run gets the same records. Poll 0 has book lines for n = 0 to 499 and trades for 500
// to 999; poll 1 goes on at 1000.
std::vector<CMainData> MakeBatches() {
    std::vector<CMainData> batches(kPolls);
    int n = 0;
    for (CMainData& batch : batches) {
        for (int k = 0; k < kBookLinesPerPoll; ++k, ++n) {
            const int i = n % kSecurities;
            CSymbolMap& symbols = batch.m_MarketData[static_cast<uint16_t>(kFirstSecid + i)];
            // GetBookChanges is dereferenced below without a check, so the board's entry has to
            // exist first. In each batch the first line of a security adds it and later ones find
            // it.
            if (!symbols.Contains(BoardOf(i))) symbols.Add(0, BoardOf(i));
            CBookRow row;
            const bool ask = n % 3 == 0;
            row.newLine = Line(ask, 10000 + n % 997, 1 + n % 50);
            row.flags = CBookRow::kInserted;
            // Odd rows replace a level, even ones only add one. As 40 is even, odd n also means an
            // odd security, so the replaced levels all belong to futures. For n = 1005: security
            // 5, an ask, old price 10014 and new price 10008, both with quantity 6.
            if (n % 2) {
                row.oldLine = Line(ask, 10000 + n % 991, 1 + n % 40);
                row.flags |= ask ? CBookRow::kAskRemoved : CBookRow::kBidRemoved;
            }
            symbols.GetBookChanges(BoardOf(i))->push_back(row);
        }
        for (int k = 0; k < kTradesPerPoll; ++k, ++n) {
            const int i = n % kSecurities;
            CAllTrade trade;
            trade.secid = static_cast<uint16_t>(kFirstSecid + i);
            trade.board = BoardOf(i);
            trade.time = kStart + static_cast<uint32_t>(n);
            trade.price = 10000 + n % 1000;
            trade.quantity = 1 + n % 100;
            // Starts above the 32-bit range, so both sides have to format a 64-bit number.
            trade.tradeNo = 5000000000LL + n;
            trade.period = 'N';
            trade.side = n % 2 ? 'B' : 'S';
            // Every seventh trade has 0, which covers both cases of the element: a share leaves it
            // out, a future writes 0.
            trade.openInterest = static_cast<uint32_t>(n % 7);
            batch.m_AllTrades.push_back(trade);
        }
    }
    return batches;
}

const std::vector<CMainData>& Batches() {
    // Built on the first call, which main makes before the benchmarks run, so making the records
    // is never timed.
    static const std::vector<CMainData> batches = MakeBatches();
    return batches;
}

// The same batches are handed over on every call, so this relies on OnCallbackAtom leaving their
// contents as they were; otherwise later iterations would write other texts than the ones main
// compared.
std::vector<std::string> RunOutput(const CTSCache& cache, const std::vector<CMainData>& batches) {
    KeepingHost host;
    // Two messages are expected per batch, one of trades and one of quotes.
    host.texts.reserve(2 * batches.size());
    CBatchOutput output(host, const_cast<CTSCache&>(cache));
    for (const CMainData& batch : batches) output.OnCallbackAtom(const_cast<CMainData&>(batch), 0);
    // A member of a local object is not moved on return by itself; without std::move all the texts
    // would be copied within the timing.
    return std::move(host.texts);
}

// The plain builder: the same texts from the same records, with a table of the
// securities' codes and decimals; no cache, no escaping (the texts hold nothing to
// escape), no checks.
void Two(std::string& out, int value) {
    // Takes 0 to 99 and keeps the leading zero: 7 becomes "07".
    out += char('0' + value / 10);
    out += char('0' + value % 10);
}

// Writes a scaled integer as a decimal without trailing zeros, but with at least one digit after
// the point: with two decimals 10050 gives "100.5" and 10000 gives "100.0". Any count other than 0
// and 2 is scaled by 10; the table holds just those two.
void Price(std::string& out, int32_t mantissa, uint32_t decimals) {
    if (decimals == 0) {
        AppendNumber(out, mantissa);
        return;
    }
    const int32_t scale = decimals == 2 ? 100 : 10;
    AppendNumber(out, mantissa / scale);
    out += '.';
    int32_t fraction = mantissa % scale;
    // Adding the scale and cutting the first digit keeps leading zeros: 10007 leaves 7, 107
    // becomes "07", and the price is "100.07". This needs a mantissa that is not negative, and all
    // prices here start at 10000.
    std::string digits = std::to_string(fraction + scale).substr(1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    out += digits;
}

// Day, month, year, then the time of day, each padded to two digits except the year.
void Time(std::string& out, uint32_t t) {
    const calendar::Civil c = calendar::CivilFromSeconds(t);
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
}

// A removed level is written with -1 in place of its quantity; the side's element still comes from
// the line itself.
void PlainQuote(std::string& out, uint16_t secid, const PlainSecurity& s, const CBookLine& line, bool gone) {
    out += "<quote secid=\"";
    AppendNumber(out, secid);
    out.append("\"><board>").append(s.board).append("</board><seccode>").append(s.code);
    out.append("</seccode><source>").append(FixedCharsView(line.source)).append("</source><price>");
    Price(out, line.price, s.decimals);
    out += "</price><yield>";
    AppendNumber(out, line.yield);
    out += line.IsAsk() ? "</yield><sell>" : "</yield><buy>";
    AppendNumber(out, gone ? -1 : line.quantity);
    out += line.IsAsk() ? "</sell></quote>" : "</buy></quote>";
}

// Appends two texts per batch, trades before quotes. SameTexts compares by position and character,
// so this order and the line breaks, which the trades have and the quotes lack, must match the
// batch output.
void PlainBuild(std::vector<std::string>& texts, const std::vector<PlainSecurity>& table,
                const std::vector<CMainData>& batches) {
    for (const CMainData& batch : batches) {
        std::string trades = "<alltrades>\n";
        for (const CAllTrade& t : batch.m_AllTrades) {
            // Indexed without a bounds check: every secid in the batches must lie in 100 to 139.
            const PlainSecurity& s = table[t.secid - kFirstSecid];
            trades += "<trade secid=\"";
            AppendNumber(trades, t.secid);
            trades += "\"><tradeno>";
            AppendNumber(trades, t.tradeNo);
            trades.append("</tradeno><board>").append(s.board).append("</board><time>");
            Time(trades, t.time);
            trades += "</time><price>";
            Price(trades, t.price, s.decimals);
            trades += "</price><quantity>";
            AppendNumber(trades, t.quantity);
            trades += "</quantity><buysell>";
            trades += t.side;
            trades += "</buysell>";
            if (s.derivatives || t.openInterest) {
                trades += "<openinterest>";
                AppendNumber(trades, t.openInterest);
                trades += "</openinterest>";
            }
            trades.append("<seccode>").append(s.code).append("</seccode><period>");
            trades += t.period;
            trades += "</period></trade>";
        }
        trades += "</alltrades>\n";
        texts.push_back(std::move(trades));
        std::string quotes = "<quotes>";
        // Quotes come out in the containers' own iteration order, so the texts match only while
        // the batch output visits securities and boards in that order too.
        for (const auto& [secid, symbols] : batch.m_MarketData) {
            const PlainSecurity& s = table[secid - kFirstSecid];
            for (const auto& [board, data] : symbols.Boards()) {
                for (const CBookRow& row : data.m_bookChanges) {
                    if (row.flags & (CBookRow::kBidRemoved | CBookRow::kAskRemoved))
                        PlainQuote(quotes, secid, s, row.oldLine, true);
                    // Follows the removal, so a replaced level gives two quotes: for n = 1005 a
                    // sell of -1 at 10014, then a sell of 6 at 10008.
                    if (row.flags & CBookRow::kInserted) PlainQuote(quotes, secid, s, row.newLine, false);
                }
            }
        }
        quotes += "</quotes>";
        texts.push_back(std::move(quotes));
    }
}

// Position i must hold security kFirstSecid + i, as PlainBuild finds entries by that difference.
std::vector<PlainSecurity> PlainTable() {
    std::vector<PlainSecurity> table;
    for (int i = 0; i < kSecurities; ++i) table.push_back(PlainOf(i));
    return table;
}

// Filled on the first call, from main's comparison, so the benchmarks find it ready. It is kept on
// the heap for the life of the process, and its destructor does not run at exit.
CTSCache& Cache() {
    static CTSCache* cache = [] {
        auto* c = new CTSCache(nullptr);
        FillCache(*c);
        return c;
    }();
    return *cache;
}

void BM_BatchOutput(benchmark::State& state) {
    const auto& batches = Batches();
    // Each iteration also makes a fresh host and batch output, so their construction counts
    // towards our time.
    benchplain::TimeTexts(state, kItems, [&] { return RunOutput(Cache(), batches); });
}
// UseRealTime adds "/real_time" to the reported name, and main has to look the figures up with
// that suffix.
BENCHMARK(BM_BatchOutput)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PlainBuilderReference(benchmark::State& state) {
    const auto& batches = Batches();
    // Made before the loop, as the cache is for the other side, so neither side's lookup data is
    // timed.
    const std::vector<PlainSecurity> table = PlainTable();
    benchplain::TimeTexts(state, kItems, [&] {
        std::vector<std::string> texts;
        // The same reservation as in RunOutput, so neither list of texts has to grow during the
        // run.
        texts.reserve(2 * batches.size());
        PlainBuild(texts, table, batches);
        return texts;
    });
}
BENCHMARK(BM_PlainBuilderReference)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Both sides must write the same text, or the ratio means nothing.
    const auto& batches = Batches();
    std::vector<std::string> plain;
    PlainBuild(plain, PlainTable(), batches);
    const std::vector<std::string> ours = RunOutput(Cache(), batches);
    // Ends with exit code 1 before anything is measured; SameTexts has by then printed the first
    // difference.
    if (!benchplain::SameTexts(ours, plain, "the batch output")) return 1;
    std::printf("%d book lines and trades in %d change batches\n", kItems, kPolls);
    // Keeps times, so the division is turned round to get a speed ratio: 40 ms for the plain
    // builder and 80 ms for ours give 0.50, which just meets the goal.
    benchratio::Reporter reporter(benchratio::Figure::RealTime);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios, medians of the same run:\n");
    // Items per second: the reference's time over ours.
    benchratio::PrintRatio(
        "quotes and alltrades XML of 100,000 items", "ours/plain builder (items per second)",
        benchratio::Ratio(reporter.Get("BM_PlainBuilderReference/real_time"), reporter.Get("BM_BatchOutput/real_time")),
        true, 0.5, "not measured");
    benchmark::Shutdown();
    return 0;
}
