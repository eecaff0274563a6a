// Events 8 and 9: market trades and history candles.
//
// History candles come newest first, each one's time as a step of candle
// periods: the first step is the newest candle's index since 1970, every later
// one the (negative) step back to the next older candle. So a step never falls
// in 0 to 3, the values that end the event and give the history state.
#include "tradeclient/events/MarketTradeEvents.h"

#include <utility>
#include <vector>

#include "cache/ops/MarketDataOps.h"
#include "cache/stores/TSCache.h"
#include "common/DateTime.h"
#include "tradeclient/events/EventReader.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

// Each bit announces an optional field of a trade. The fields follow the flags word in the order
// ReadTradeFields tests them, which is not quite bit order.
constexpr uint16_t kHasPeriod = 0x0001;
constexpr uint16_t kHasYield = 0x0002;  // with the accrued interest
constexpr uint16_t kHasValue = 0x0004;
constexpr uint16_t kHasSide = 0x0008;
constexpr uint16_t kHasCode = 0x0010;
constexpr uint16_t kHasRepo = 0x0020;
constexpr uint16_t kHasOpenInterest = 0x0040;
constexpr uint16_t kHasShortCode = 0x0080;
constexpr uint16_t kHasMilliseconds = 0x0100;

constexpr const char* kTradeLabel = "NEW_MTRADE: incorrect buffer";
constexpr const char* kHistoryLabel = "ReadHistory: incorrect buffer";

// A candle takes at least 7 bytes on the wire, so one packet's event holds at most this many.
constexpr size_t kPacketSize = 65520;
// 65520 / 7 is 9360, so a block has 9361 slots: the candles of one packet fit with a slot to
// spare, and a longer run is handed over in pieces.
constexpr size_t kHistoryBlock = kPacketSize / 7 + 1;
constexpr int32_t kLastEndCode = 3;
constexpr uint8_t kHistoryGoesOn = 2;

// Returns false at the first field that cannot be read and leaves the trade partly filled, so the
// caller must drop it. The order of the reads is the wire order.
bool ReadTradeFields(CSocketStream& s, CAllTrade& t) {
    int32_t time = 0;
    int32_t openInterest = 0;
    uint16_t flags = 0;
    if (!s.ReadPacked64(t.tradeNo) || !s.ReadPacked32(time) || !s.ReadPacked32(t.price) ||
        !s.ReadPacked32(t.quantity) || !s.ReadWord(flags))
        return false;
    t.time = static_cast<uint32_t>(time);
    if ((flags & kHasPeriod) && !s.ReadChar(t.period)) return false;
    if ((flags & kHasYield) && !s.ReadPacked32(t.yield)) return false;
    if ((flags & kHasValue) && !s.ReadPacked64(t.value)) return false;
    // The yield bit covers two fields with the value's place between them, so the two tests cannot
    // be joined. Flags of 0x0006 bring the yield, the value and then the accrued interest.
    if ((flags & kHasYield) && !s.ReadPacked64(t.accruedInt)) return false;
    if ((flags & kHasSide) && !s.ReadChar(t.side)) return false;
    if ((flags & kHasCode) && !s.ReadString(12, t.code.data())) return false;
    if ((flags & kHasRepo) && (!s.ReadPacked32(t.repoValues[0]) || !s.ReadPacked32(t.repoValues[1]) ||
                               !s.ReadPacked64(t.repoAmounts[0]) || !s.ReadPacked64(t.repoAmounts[1])))
        return false;
    if ((flags & kHasOpenInterest) && !s.ReadPacked32(openInterest)) return false;
    // Without its bit the local is still 0, so the trade gets an open interest of 0.
    t.openInterest = static_cast<uint32_t>(openInterest);
    if ((flags & kHasShortCode) && !s.ReadString(4, t.shortCode.data())) return false;
    if ((flags & kHasMilliseconds) && !s.ReadWord(t.milliseconds)) return false;
    return true;
}

}  // namespace

void ReadAllTrade(CEventContext& c) {
    CAllTrade trade;
    if (!c.stream.ReadWord(trade.secid) || !c.stream.ReadWord(trade.board)) c.Fail(kTradeLabel);
    // The pair owns its values, so they can be used after the cache read has ended.
    const auto [columns, kinds] = c.host.Cache().Read([](const CacheStores& s) {
        return std::make_pair(static_cast<uint32_t>(s.lists.GetSymbolColumnCount(true)), s.lists.CandleKinds());
    });
    // Comes before the old-trade check, so the call is made for an old trade too.
    c.batch.MarketEntry(trade.secid, trade.board, columns, kinds);
    if (!ReadTradeFields(c.stream, trade)) c.Fail(kTradeLabel);
    // A trade without a time took place at the start of the server's day.
    if (trade.time == 0) trade.time = static_cast<uint32_t>(DayStart());
    // The log line is written only after the cache write has returned. An old trade may still
    // bring a line, so the line is handled before the return.
    const AllTradeResult r = c.host.Cache().Write([&](CacheStores& s) { return PutAllTrade(s, trade); });
    if (!r.logLine.empty()) c.host.LogLine() << r.logLine;
    if (r.old) return;
    c.batch.m_AllTrades.push_back(trade);
}

// Reads what the candles need from the cache once, then collects candles in a block and merges it
// whenever it is full or the event ends.
void ReadHistory(CEventContext& c) {
    uint16_t secid = 0;
    uint16_t board = 0;
    uint8_t kind = 0;
    uint8_t withOpenInterest = 0;
    if (!c.stream.ReadWord(secid) || !c.stream.ReadWord(board) || !c.stream.ReadByte(kind) ||
        !c.stream.ReadByte(withOpenInterest))
        c.Fail(kHistoryLabel);
    // The last trade number is taken before any candle of this event is merged, and every block of
    // the event is merged with that same number.
    struct Facts {
        uint32_t columns;
        std::vector<CCandleKind> kinds;
        int32_t period;
        int32_t shift;
        uint64_t lastTradeNo;
    };
    const Facts f = c.host.Cache().Read([&](const CacheStores& s) {
        return Facts{static_cast<uint32_t>(s.lists.GetSymbolColumnCount(true)), s.lists.CandleKinds(),
                     s.lists.GetCandlePeriod(kind), s.lists.GetCandleShift(kind), GetLastAllTradeNo(s, secid, board)};
    });
    CSymbolData* copy = c.batch.MarketEntry(secid, board, f.columns, f.kinds);
    uint8_t state = kHistoryGoesOn;
    // Filled from the back, because the newest candle comes first: the used part then runs from
    // oldest to newest. After three candles next is 9358 and slots 9358 to 9360 are in use.
    std::vector<CCandle> block(kHistoryBlock);
    size_t next = block.size();  // the slot filled last
    uint64_t index = 0;          // wraps rather than overflows on a hostile step
    bool ended = false;
    // Merges the used slots into the cache and, where the batch has an entry, into its copy with
    // the same arguments. It also runs with no candles, so the end state is passed on even when
    // the event ends right after a full block.
    auto handOver = [&] {
        const std::vector<CCandle> filled(block.begin() + static_cast<std::ptrdiff_t>(next), block.end());
        c.host.Cache().Write(
            [&](CacheStores& s) { return MergeHistory(s, secid, board, kind, f.lastTradeNo, state, filled, 0); });
        if (copy) copy->m_candles.MergeHistory(kind, f.lastTradeNo, state, filled, 0);
        next = block.size();
    };
    while (!ended) {
        int32_t step = 0;
        if (!c.stream.ReadPacked32(step)) c.Fail(kHistoryLabel);
        // Only here does the state change; blocks handed over earlier carry kHistoryGoesOn.
        if (step >= 0 && step <= kLastEndCode) {
            state = static_cast<uint8_t>(step);
            ended = true;
        } else {
            CCandle candle;
            int32_t closeStep = 0, highStep = 0, lowStep = 0;
            if (!c.stream.ReadPacked32(candle.open) || !c.stream.ReadPacked32(closeStep) ||
                !c.stream.ReadPacked32(highStep) || !c.stream.ReadPacked32(lowStep) ||
                !c.stream.ReadPacked32(candle.trades) || !c.stream.ReadPacked32(candle.volume) ||
                (withOpenInterest && !c.stream.ReadPacked32(candle.openInterest)))
                c.Fail(kHistoryLabel);
            // The sum runs on across blocks. A step of -1 is widened to 64 bits and wraps the sum
            // down by one: steps 1000 and -1 give index 999, which with a period of 60 and a shift
            // of 0 is time 59940.
            index += static_cast<uint64_t>(int64_t{step});
            // Kept as the server's 32-bit seconds.
            candle.time = static_cast<uint32_t>(index * static_cast<uint64_t>(int64_t{f.period}) -
                                                static_cast<uint64_t>(int64_t{f.shift}));
            // Close, high and low are sent as distances from the open: an open of 100 and a close
            // step of -3 give 97. The unsigned sums wrap where signed ones would be undefined.
            candle.close = static_cast<int32_t>(static_cast<uint32_t>(candle.open) + static_cast<uint32_t>(closeStep));
            candle.high = static_cast<int32_t>(static_cast<uint32_t>(candle.open) + static_cast<uint32_t>(highStep));
            candle.low = static_cast<int32_t>(static_cast<uint32_t>(candle.open) + static_cast<uint32_t>(lowStep));
            block[--next] = candle;
        }
        // Emptying a full block here keeps the next --next from passing below slot 0.
        if (ended || next == 0) handOver();
    }
}

}  // namespace qxa
