/*
 * Runs a table of writers over one change batch, each inside its own guard, and pushes the text
 * each of them yields to the host. Most blocks only hand their part of the batch to a writer
 * elsewhere; the boards, positions, limits flush and server messages are worked out here. Blocks
 * also pass work on through shared state: the client blocks and the union block share
 * m_clientUnions, and the account book gathers position reports and touched unions that later
 * blocks read. The output keeps the time of the last limits flush from batch to batch.
 */
#include "output/BatchOutput.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "cache/stores/TSCache.h"
#include "cache/events/MainData.h"
#include "output/AllTradesMessage.h"
#include "output/CandlesMessage.h"
#include "output/ClientAnnouncements.h"
#include "output/GuardedRun.h"
#include "output/NewsMessages.h"
#include "output/OrdersMessage.h"
#include "output/OutputHost.h"
#include "output/PitsMessage.h"
#include "output/PositionsMessage.h"
#include "output/QuotationsMessage.h"
#include "output/QuotesMessage.h"
#include "output/ReferenceMessages.h"
#include "output/SecInfoUpdates.h"
#include "output/SecuritiesMessages.h"
#include "output/ServerMessages.h"
#include "output/ServerStatus.h"
#include "output/TicksMessage.h"
#include "output/TradesMessage.h"
#include "output/UsTradesMessage.h"

namespace qxa {

// The blocks in their order. A null writer is a block whose writer is still to
// come: it keeps its place and sends nothing.
using B = CBatchOutput;
// The order is more than the order of messages. The clients block adds position reports that the
// changed positions block takes, so it must run earlier. The unions block reads the touched
// unions, which the orders and trades of the batch name, so it must stay behind them.
const B::Block B::kBlocks[] = {
    {"Intraday status callback", &B::SendOvernight, __LINE__},
    {"New securities callback", &B::SendNewSecurities, __LINE__},
    {"Pits callback", &B::SendBatchPits, __LINE__},
    {"Boards callback", &B::SendBatchBoards, __LINE__},
    {"Candles callback", &B::SendBatchCandles, __LINE__},
    {"All trades callback", &B::SendBatchAllTrades, __LINE__},
    {"Quotations callback", &B::SendBatchQuotations, __LINE__},
    {"Quotes callback", &B::SendBatchQuotes, __LINE__},
    {"Clients callback", &B::SendBatchClients, __LINE__},
    {"callback out client", &B::SendBatchRemovedClients, __LINE__},
    {"callback orders", &B::SendBatchOrders, __LINE__},
    {"callback own trades", &B::SendBatchTrades, __LINE__},
    {"callback us trades", &B::SendBatchUsTrades, __LINE__},
    {"callback changed positions", &B::SendChangedPositions, __LINE__},
    {"Limits flush", &B::SendLimitsFlush, __LINE__},
    {"callback ticks", &B::SendBatchTicks, __LINE__},
    {"callback news", &B::SendBatchNews, __LINE__},
    {"callback SecInfoUpd", &B::SendBatchSecInfoUpdates, __LINE__},
    {"Server messages callback", &B::SendServerMessages, __LINE__},
    {"Unions callback", &B::SendBatchUnions, __LINE__},
};

// Being noexcept, this ends the process if an exception leaves it, so each step that can throw
// belongs inside a guard. That is why even the clearing of the touched unions has one, and why a
// failure there does not stop the blocks.
void CBatchOutput::OnCallbackAtom(CMainData& batch, uint32_t snapshotCompleted) noexcept {
    // The orders and trades of this batch alone name the unions it touched.
    RunGuarded(m_host, "Touched unions", __LINE__, [&] { m_host.Accounts().ClearTouchedUnions(); });
    for (const Block& block : kBlocks) {
        if (!block.run) continue;
        RunGuarded(m_host, block.name, block.line, [&] { (this->*block.run)(block, batch, snapshotCompleted); });
    }
}

void CBatchOutput::SendOvernight(const Block&, CMainData& batch, uint32_t) {
    // Only the value 0 announces the overnight state; another value is a different notice.
    bool announced = false;
    // Several such notices in one batch still lead to a single status message.
    for (const CEventKindPair& notice : batch.m_Notices) {
        if (notice == CEventKindPair(kOvernightEvent, 0)) announced = true;
    }
    if (!announced) return;
    SendOvernightStatus(m_host, m_cache);
}

void CBatchOutput::SendBatchPits(const Block&, CMainData& batch, uint32_t) {
    // Also when no `securities` message went out: the boards of the same records.
    if (batch.m_NewSecurities.empty()) return;
    std::string text = WritePitsMessage(m_cache, batch.m_NewSecurities);
    if (!text.empty()) m_host.PushCallbackMessage(ClientMessage(std::move(text), 0));
}

void CBatchOutput::SendBatchBoards(const Block& self, CMainData& batch, uint32_t) {
    std::string elements;
    // A board is added only after its whole element has been written, so one that fails leaves
    // nothing in the text. If none succeeds, no message is pushed.
    ForEachGuarded(m_host, self.name, self.line, batch.m_Boards,
                   [&](const CBoard& board) { elements += WriteBoardXml(board); });
    if (elements.empty()) return;
    m_host.PushCallbackMessage(ClientMessage("<boards>" + elements + "</boards>", 0));
}

void CBatchOutput::SendBatchCandles(const Block&, CMainData& batch, uint32_t) {
    // The namespace must be spelled out: the plain name would find this member and not the free
    // function. The candles are taken out of m_MarketData, which the quotations and quotes blocks
    // read afterwards.
    qxa::SendBatchCandles(m_host, m_cache, batch, m_host.IsUtcTime());
}

void CBatchOutput::SendBatchAllTrades(const Block&, CMainData& batch, uint32_t) {
    std::string text = WriteAllTradesMessage(batch.m_AllTrades, m_cache, m_host.IsUtcTime());
    if (!text.empty()) m_host.PushCallbackMessage(ClientMessage(std::move(text), 0));
}

void CBatchOutput::SendBatchQuotations(const Block&, CMainData& batch, uint32_t) {
    std::string text = WriteQuotationsMessage(batch.m_MarketData, batch.m_SecParams, m_cache, m_host.IsUtcTime());
    if (!text.empty()) m_host.PushCallbackMessage(ClientMessage(std::move(text), 0));
}

void CBatchOutput::SendBatchQuotes(const Block&, CMainData& batch, uint32_t) {
    std::string text = WriteQuotesMessage(batch.m_MarketData, m_cache);
    if (!text.empty()) m_host.PushCallbackMessage(ClientMessage(std::move(text), 0));
}

void CBatchOutput::SendBatchClients(const Block& self, CMainData& batch, uint32_t snapshotCompleted) {
    // The unions object goes along by reference, so the clients counted here are the ones the
    // removal block later takes out of their unions.
    SendClients({m_host, m_cache, m_clientUnions, self.name, self.line}, batch, snapshotCompleted);
}

void CBatchOutput::SendBatchRemovedClients(const Block& self, CMainData& batch, uint32_t snapshotCompleted) {
    SendRemovedClients({m_host, m_cache, m_clientUnions, self.name, self.line}, batch, snapshotCompleted);
}

void CBatchOutput::SendBatchUnions(const Block& self, CMainData&, uint32_t snapshotCompleted) {
    SendUnionsAtBatchEnd({m_host, m_cache, m_clientUnions, self.name, self.line}, snapshotCompleted);
}

void CBatchOutput::SendBatchOrders(const Block&, CMainData& batch, uint32_t) {
    SendOrders(m_host, m_cache, batch.m_Orders);
}

void CBatchOutput::SendBatchTrades(const Block& self, CMainData& batch, uint32_t) {
    SendTrades(m_host, m_cache, batch.m_Trades, self.name, self.line);
}

void CBatchOutput::SendBatchUsTrades(const Block& self, CMainData& batch, uint32_t) {
    SendUsTrades(m_host, m_cache, batch.m_USTrades, self.name, self.line);
}

// Gathers client ids in the account book, then sends one positions message per gathered id. The
// book keeps a set, so a client reported by both its own change and a changed position is sent
// once.
void CBatchOutput::SendChangedPositions(const Block& self, CMainData& batch, uint32_t snapshotCompleted) {
    IAccountBook& accounts = m_host.Accounts();
    // Before the snapshot is accepted the reports only gather.
    if (m_host.IsReady()) {
        // The batch that ends the snapshot reports every client of the list, whatever the batch
        // itself changed; later batches report only the ids they carry.
        if (snapshotCompleted != 0) {
            const auto clients = m_cache.Read([](const CacheStores& s) { return s.clients.GetClientList(false); });
            for (const CClient& client : clients) accounts.ReportPositions(client.m_id);
        } else {
            for (const uint32_t id : batch.m_ChangedPositions) accounts.ReportPositions(id);
        }
        // Read once before the loop, so all clients of this batch are written with the same
        // settings.
        const PositionSettings settings = accounts.PositionOptions();
        const bool withEquity = accounts.GetPositionsPushPeriod() != 0;
        // Taking the reports empties the set. This happens only when the host is ready, so ids
        // gathered earlier by the clients block wait for the first ready batch.
        ForEachGuarded(m_host, self.name, self.line, accounts.TakePositionReports(),
                       [&](uint32_t id) { SendPositionsOfClient(m_host, m_cache, id, settings, withEquity); });
    }
    // Outside the ready test on purpose of order: the request for holdings does not depend on
    // whether reports may be sent yet.
    if (accounts.IsAutoPositions() && accounts.HasChangedPositions()) accounts.PostFortsPositions();
}

// Driven by batches, not by a timer: when the period has passed, the flush still waits for the
// next batch. The snapshot's batch flushes at once and leaves the time of the last periodic flush
// as it was.
void CBatchOutput::SendLimitsFlush(const Block&, CMainData&, uint32_t snapshotCompleted) {
    IAccountBook& accounts = m_host.Accounts();
    if (!accounts.IsAutoPositions() || !m_host.IsReady()) return;
    if (snapshotCompleted != 0) {
        accounts.FlushChangedLimits();
        return;
    }
    const int64_t now =
        m_nowMs
            ? m_nowMs()
            : std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    // A negative value means the period has not started. With a first batch at 10000 the mark
    // becomes 10000; a batch at 14999 is 4999 ms later and returns, one at 15000 flushes and moves
    // the mark to 15000. A clock given through SetClock must therefore not return negative times.
    if (m_lastLimitsFlush < 0) m_lastLimitsFlush = now;
    if (now - m_lastLimitsFlush < kLimitsFlushPeriodMs) return;
    m_lastLimitsFlush = now;
    accounts.FlushChangedLimits();
}

void CBatchOutput::SendBatchTicks(const Block&, CMainData& batch, uint32_t) {
    SendTicks(m_host, batch.m_Ticks, m_cache, m_host.IsUtcTime());
}

void CBatchOutput::SendBatchNews(const Block&, CMainData& batch, uint32_t) {
    SendNews(m_host, batch.m_NewsHeaders, batch.m_NewsBodies, m_host.IsUtcTime(), m_cache);
}

void CBatchOutput::SendBatchSecInfoUpdates(const Block& self, CMainData& batch, uint32_t) {
    // The same m_SecParams have already gone into the quotations message of this batch.
    SendSecInfoUpdates(m_host, batch.m_SecParams, m_cache, self.name, self.line);
}

void CBatchOutput::SendServerMessages(const Block& self, CMainData& batch, uint32_t) {
    // Copies, taken a few at a time under the cache's lock: one hold per message would
    // cost more than the copy, one for the whole batch could keep a writer waiting
    // long. An index the cache does not hold is passed over.
    constexpr size_t kCopiesPerHold = 64;
    const std::vector<uint32_t>& indexes = batch.m_Messages;
    std::vector<CServerMessage> messages;
    messages.reserve(indexes.size());
    // With 150 indexes the holds cover 0 to 63, 64 to 127 and 128 to 149, and writers can get in
    // between them.
    for (size_t from = 0; from < indexes.size(); from += kCopiesPerHold) {
        const size_t to = std::min(indexes.size(), from + kCopiesPerHold);
        m_cache.Read([&](const CacheStores& s) {
            for (size_t i = from; i < to; ++i) {
                CServerMessage message;
                // The range is tested before the cast, since a larger index would turn negative.
                if (indexes[i] <= INT32_MAX && s.messages.GetMessageAt(static_cast<int32_t>(indexes[i]), &message))
                    messages.push_back(std::move(message));
            }
        });
    }
    const bool utcTime = m_host.IsUtcTime();
    // Read once, so a batch written across midnight measures all its messages against the same
    // day.
    const CLocalToday today = LocalToday();
    // One allocation for the whole text: a batch may carry many thousands of messages.
    size_t estimate = 32;
    for (const CServerMessage& m : messages) estimate += kServerMessageMarkup + sizeof m.from + m.text.size();
    std::string out;
    out.reserve(estimate);
    out += "<messages>";
    // The length with only the opening tag. If it is unchanged after the loop, no message was
    // found or all of them failed, and nothing is pushed.
    const size_t none = out.size();
    ForEachGuarded(m_host, self.name, self.line, messages, [&](const CServerMessage& m) {
        const size_t before = out.size();
        try {
            AppendServerMessageXml(out, m, utcTime, m_cache, today);
        } catch (...) {
            out.resize(before);  // a message that fails leaves nothing half written
            // Thrown on so that ForEachGuarded logs the failure and goes on with the next message.
            throw;
        }
    });
    if (out.size() == none) return;
    out += "</messages>";
    m_host.PushCallbackMessage(ClientMessage(std::move(out), 0));
}

void CBatchOutput::SendNewSecurities(const Block&, CMainData& batch, uint32_t) {
    if (batch.m_NewSecurities.empty()) return;
    // m_zoneNames may be null here, as the constructor allows.
    std::string text = WriteNewSecuritiesMessage(m_cache, batch.m_NewSecurities, m_zoneNames);
    if (!text.empty()) m_host.PushCallbackMessage(ClientMessage(std::move(text), 0));
}

}  // namespace qxa
