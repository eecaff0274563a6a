#pragma once
// The change-batch output: after every main data poll, the batch of what the
// poll's events changed becomes the client's messages, block by block in a fixed
// order (overnight, securities, pits, boards, candles, all trades, quotations,
// quotes, clients and unions, removed clients, orders, trades, US trades,
// positions, the limits flush, ticks, news, parameter updates, server messages,
// the end-of-batch union work), each message pushed as soon as its text is
// complete, so the client sees them in this order.
//
// Every block is guarded: a block that fails is logged under its name and the
// next block runs; in a list, a record that fails is logged and passed over.
#include <cstdint>
#include <functional>
#include <string_view>

#include "output/ClientUnions.h"

namespace qxa {

class CMainData;
class CTSCache;
class CTimeZoneNames;
class IOutputHost;

class CBatchOutput {
public:
    // All outlive the output; without zone names no security shows its zone. The
    // news messages keep the headers in the cache's news store.
    CBatchOutput(IOutputHost& host, CTSCache& cache, CTimeZoneNames* zoneNames = nullptr)
        : m_host(host), m_cache(cache), m_zoneNames(zoneNames) {}

    // `snapshotCompleted` is non-zero for the batch that carried the end of the
    // server's first snapshot. The batch stays the caller's. Lets nothing out.
    void OnCallbackAtom(CMainData& batch, uint32_t snapshotCompleted) noexcept;

    // A new connection counts the unions of its clients from nothing; the host
    // empties its union counts with it.
    void ResetClientUnions() { m_clientUnions.Clear(); }

    // The limits flush outside the snapshot's batch runs at most once in this
    // period, on a monotonic clock in milliseconds (a test gives its own).
    static constexpr int64_t kLimitsFlushPeriodMs = 5000;
    void SetClock(std::function<int64_t()> nowMs) { m_nowMs = std::move(nowMs); }

private:
    // One block of the output: its name and line for the failure lines, its writer.
    struct Block {
        std::string_view name;
        void (CBatchOutput::*run)(const Block& self, CMainData& batch, uint32_t snapshotCompleted);
        uint32_t line;
    };
    static const Block kBlocks[];

    void SendOvernight(const Block& self, CMainData& batch, uint32_t snapshotCompleted);
    void SendBatchPits(const Block& self, CMainData& batch, uint32_t snapshotCompleted);
    void SendBatchBoards(const Block& self, CMainData& batch, uint32_t snapshotCompleted);
    void SendNewSecurities(const Block& self, CMainData& batch, uint32_t snapshotCompleted);
    void SendBatchCandles(const Block& self, CMainData& batch, uint32_t snapshotCompleted);
    void SendBatchAllTrades(const Block& self, CMainData& batch, uint32_t snapshotCompleted);
    void SendBatchQuotations(const Block& self, CMainData& batch, uint32_t snapshotCompleted);
    void SendBatchQuotes(const Block& self, CMainData& batch, uint32_t snapshotCompleted);
    void SendBatchClients(const Block& self, CMainData& batch, uint32_t snapshotCompleted);
    void SendBatchRemovedClients(const Block& self, CMainData& batch, uint32_t snapshotCompleted);
    void SendBatchOrders(const Block& self, CMainData& batch, uint32_t snapshotCompleted);
    void SendBatchTrades(const Block& self, CMainData& batch, uint32_t snapshotCompleted);
    void SendBatchUsTrades(const Block& self, CMainData& batch, uint32_t snapshotCompleted);
    void SendChangedPositions(const Block& self, CMainData& batch, uint32_t snapshotCompleted);
    void SendLimitsFlush(const Block& self, CMainData& batch, uint32_t snapshotCompleted);
    void SendBatchUnions(const Block& self, CMainData& batch, uint32_t snapshotCompleted);
    void SendBatchTicks(const Block& self, CMainData& batch, uint32_t snapshotCompleted);
    void SendBatchNews(const Block& self, CMainData& batch, uint32_t snapshotCompleted);
    void SendBatchSecInfoUpdates(const Block& self, CMainData& batch, uint32_t snapshotCompleted);
    void SendServerMessages(const Block& self, CMainData& batch, uint32_t snapshotCompleted);

    IOutputHost& m_host;
    CTSCache& m_cache;
    CTimeZoneNames* m_zoneNames;
    ClientUnions m_clientUnions;
    std::function<int64_t()> m_nowMs;
    int64_t m_lastLimitsFlush = -1;  // none yet: the clock starts at the first batch
};

// The overnight notice: event 24 with the value 0.
inline constexpr uint32_t kOvernightEvent = 24;

}  // namespace qxa
