#include "testserver/MainService.h"

#include <algorithm>

#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

constexpr uint8_t kSnapshotEnd = 5;
constexpr uint8_t kWrapper = 95;
constexpr uint8_t kUnknownCode = 96;
constexpr uint8_t kLoadHintShift = 2;
constexpr uint8_t kLoadHintMask = 7;
// A bound on the portions of order events a snapshot takes in.
constexpr size_t kMaxSnapshotOrderPortions = 100000;

}  // namespace

std::vector<uint8_t> MainFiller(uint32_t length, uint32_t target) {
    if (target < length || target - length < kMainFillerMin) return {};
    const uint32_t size = target - length - 3;
    std::vector<uint8_t> filler(target - length, 0);
    filler[0] = kWrapper;
    filler[1] = static_cast<uint8_t>(size >> 8);
    filler[2] = static_cast<uint8_t>(size);
    filler[3] = kUnknownCode;
    return filler;
}

void MainService::QueueReply(std::vector<uint8_t> events) {
    platform::MutexLock g(m_lock);
    m_queued.push_back(std::move(events));
}

void MainService::SetSnapshotEvents(std::vector<std::vector<uint8_t>> events) {
    platform::MutexLock g(m_lock);
    m_snapshot = std::move(events);
    m_current.reset();
}

void MainService::SetAccountEvents(std::vector<std::vector<uint8_t>> events) {
    platform::MutexLock g(m_lock);
    m_accounts = std::move(events);
    m_current.reset();
}

MainService::Snapshot MainService::CurrentSnapshot() {
    if (!m_current) {
        auto joined = std::make_shared<std::vector<std::vector<uint8_t>>>(m_snapshot);
        joined->insert(joined->end(), m_accounts.begin(), m_accounts.end());
        m_current = std::move(joined);
    }
    return m_current;
}

void MainService::SetSnapshotEndApart(bool apart) {
    platform::MutexLock g(m_lock);
    m_endApart = apart;
}

void MainService::SetLoadHint(uint8_t hint) {
    platform::MutexLock g(m_lock);
    m_loadHint = hint & kLoadHintMask;
}

void MainService::FillNextReply(uint32_t bodySize) {
    platform::MutexLock g(m_lock);
    m_fill = bodySize;
}

uint32_t MainService::Polls() const {
    platform::MutexLock g(m_lock);
    return m_polls;
}

size_t MainService::SnapshotsHeld() const {
    platform::MutexLock g(m_lock);
    return static_cast<size_t>(std::count_if(m_snapshotAt.begin(), m_snapshotAt.end(),
                                             [](const auto& entry) { return entry.second.events != nullptr; }));
}

void MainService::OnMain(Connection& c, CSocketStream&, CSocketStream& out, ReplyOptions& o) {
    std::vector<uint8_t> body;
    bool snapshot = false;
    std::optional<uint32_t> fill;
    uint8_t hint = 0;
    // The positions as they stand when a session's snapshot begins; their book
    // has a lock of its own, asked outside this one.
    bool begun = true;
    if (m_positions || m_orders) {
        platform::MutexLock g(m_lock);
        begun = m_snapshotAt.count(SessionKey(c)) != 0;
    }
    std::vector<std::vector<uint8_t>> positions;
    if (!begun && m_positions) positions = m_positions();
    // Positions that count the trader's own trades go with those trades, in
    // one snapshot: the client adds the trades to the positions' opening
    // figures, and a trade that came a poll later would leave the two disagreeing.
    if (!begun && m_orders && !positions.empty() && m_traded && m_traded(c)) {
        for (size_t portion = 0; portion < kMaxSnapshotOrderPortions; ++portion) {
            std::vector<uint8_t> events = m_orders(c, kSnapshotPortion);
            if (events.empty()) break;
            positions.push_back(std::move(events));
        }
    }
    {
        platform::MutexLock g(m_lock);
        ++m_polls;
        const auto [at, first] = m_snapshotAt.try_emplace(SessionKey(c));
        if (first && positions.empty()) {
            at->second.events = CurrentSnapshot();
        } else if (first) {
            auto joined = std::make_shared<std::vector<std::vector<uint8_t>>>(*CurrentSnapshot());
            joined->insert(joined->end(), std::make_move_iterator(positions.begin()),
                           std::make_move_iterator(positions.end()));
            at->second.events = std::move(joined);
        }
        if (at->second.events) {
            const std::vector<std::vector<uint8_t>>& events = *at->second.events;
            // The snapshot holds the securities, then the accounts and positions, then its end.
            snapshot = true;
            size_t& next = at->second.next;
            while (next < events.size() && body.size() + events[next].size() <= kSnapshotPortion) {
                body.insert(body.end(), events[next].begin(), events[next].end());
                ++next;
            }
            if (next < events.size() || (m_endApart && !body.empty())) {
                const auto filler = MainFiller(static_cast<uint32_t>(body.size()), kSnapshotFill);
                body.insert(body.end(), filler.begin(), filler.end());
            } else {
                body.push_back(kSnapshotEnd);
                // Sent whole: the session's entry stays, so that it gets no second
                // snapshot, but its copy of the events goes (a copy per session of a
                // large market would otherwise stay for the server's lifetime).
                at->second.events.reset();
            }
        } else if (!m_queued.empty()) {
            body = std::move(m_queued.front());
            m_queued.pop_front();
        }
        fill = m_fill;
        m_fill.reset();
        hint = m_loadHint;
    }
    // The template, trading and market data services have locks of their own: asked outside this one.
    if (!snapshot && m_notices) {
        const uint32_t room =
            body.size() < kSnapshotPortion ? static_cast<uint32_t>(kSnapshotPortion - body.size()) : 0;
        const auto events = m_notices(room);
        body.insert(body.end(), events.begin(), events.end());
    }
    if (!snapshot && m_orders && body.size() < kSnapshotPortion) {
        const auto events = m_orders(c, static_cast<uint32_t>(kSnapshotPortion - body.size()));
        body.insert(body.end(), events.begin(), events.end());
    }
    if (!snapshot && m_market && body.size() < kSnapshotPortion) {
        const auto events = m_market(c, static_cast<uint32_t>(kSnapshotPortion - body.size()));
        body.insert(body.end(), events.begin(), events.end());
    }
    if (fill) {
        const auto filler = MainFiller(static_cast<uint32_t>(body.size()), *fill);
        body.insert(body.end(), filler.begin(), filler.end());
    }
    out.WriteBytes(static_cast<uint32_t>(body.size()), body.data(), false);
    o.flags = static_cast<uint8_t>(o.flags | (hint << kLoadHintShift));
}

}  // namespace testserver

}  // namespace qxa
