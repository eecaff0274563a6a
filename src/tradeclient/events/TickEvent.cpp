// Event 90, TICK: a list of ticks, each trade number and time sent as the
// change from the previous tick of the event.
#include <exception>
#include <new>
#include <stdexcept>

#include "cache/stores/TSCache.h"
#include "common/DateTime.h"
#include "model/ConnectionData.h"
#include "model/TickRecord.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/events/TickEvent.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr uint16_t kListEnd = 65535;

// The reader's own failure texts, told apart from the library's exceptions in its log.
struct TickFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Logged with the trace and thrown, as every reader's failure.
[[noreturn]] void Fail(CEventContext& c, const char* text) {
    c.host.LogLine() << text;
    c.host.DumpTrace();
    throw TickFailure(text);
}

}  // namespace

void ReadTicks(CEventContext& c) {
    // The sums wrap like the server's counters rather than overflow.
    uint64_t tradeNoSum = 0;
    uint32_t timeSum = 0;
    int step = 0;
    const size_t first = c.batch.m_Ticks.size();
    try {
        for (;;) {
            step = 0;
            CTickRecord tick;
            step = 1;
            if (!c.stream.ReadWord(tick.secid)) Fail(c, "TICK: incorrect buffer 1");
            step = 2;
            if (tick.secid == kListEnd) break;
            step = 3;
            int64_t tradeNo = 0;
            int32_t time = 0;
            int32_t milliseconds = 0;
            if (!c.stream.ReadWord(tick.board) || !c.stream.ReadPacked64(tradeNo) || !c.stream.ReadPacked32(time) ||
                !c.stream.ReadPacked32(tick.price) || !c.stream.ReadPacked32(tick.quantity) ||
                !c.stream.ReadChar(tick.period) || !c.stream.ReadChar(tick.side) ||
                !c.stream.ReadPacked32(tick.openInterest) || !c.stream.ReadPacked32(milliseconds))
                Fail(c, "TICK: incorrect buffer 2");
            step = 4;
            tick.milliseconds = static_cast<uint16_t>(milliseconds);
            tradeNoSum += static_cast<uint64_t>(tradeNo);
            tick.tradeNo = static_cast<int64_t>(tradeNoSum);
            timeSum += static_cast<uint32_t>(time);
            tick.time = static_cast<int32_t>(timeSum);
            step = 5;
            if (tick.time == 0) {
                step = 6;
                // A tick without a time took place at the start of the server's day.
                tick.time = static_cast<int32_t>(DayStart());
            }
            step = 7;
            c.batch.m_Ticks.push_back(tick);
        }
        step = 8;
        // The tick table keeps the newest ticks of its subscriptions, and notes
        // the last tick of the subscribe_ticks pairs, so that a resend after a
        // recovered connection goes on from the last one received. Without
        // either the ticks only go to the client: no writer's lock for them.
        if (c.batch.m_Ticks.size() > first &&
            c.host.Cache().Read([](const CacheStores& s) { return s.ticks.WantsTicks(); })) {
            const size_t kept = c.host.Session().ticksKept;
            const auto bounded = c.host.Cache().Write([&](CacheStores& s) {
                for (size_t i = first; i < c.batch.m_Ticks.size(); ++i) {
                    s.ticks.AddTick(c.batch.m_Ticks[i], kept);
                    s.ticks.NoteTick(c.batch.m_Ticks[i]);
                }
                return s.ticks.TakeBoundsReached();
            });
            for (const auto& [secid, board] : bounded)
                c.host.LogLine() << "Tick table: secid " << secid << " board " << board << " keeps its newest " << kept
                                 << " ticks";
        }
    } catch (const TickFailure&) {
        c.host.LogLine() << "CTSClient::ReadTicks exception. Last step was: " << step;
        throw;
    } catch (const std::bad_alloc& e) {
        c.host.LogLine() << "CTSClient::ReadTicks exception. Bad alloc: " << e.what() << ". Last step was: " << step;
        throw;
    } catch (const std::exception& e) {
        c.host.LogLine() << "CTSClient::ReadTicks exception. Std exception: " << e.what()
                         << ". Last step was: " << step;
        throw;
    }
}

}  // namespace qxa
