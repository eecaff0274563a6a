#pragma once
// What the test server answers RQ_MAIN with: each session's first poll gets
// the market's snapshot (its securities, accounts and positions) and its end (event 5); later polls get, one reply per
// poll, what a test queued, or nothing, then the notices due (changed risk
// templates), the session's order events and market data. The load hint goes into every reply's
// flags; a reply can be filled to a given size (with a wrapped event the
// client skips) to make the client poll again at once.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Mutex.h"
#include "testserver/Connection.h"

namespace qxa {

class CSocketStream;

namespace testserver {

// The smallest filler: a wrapper of size 1 around one unknown code.
inline constexpr uint32_t kMainFillerMin = 4;
// The events of one snapshot reply take at most this many bytes; such a reply
// is filled to kSnapshotFill, past the client's poll-again mark.
inline constexpr uint32_t kSnapshotPortion = 65000;
inline constexpr uint32_t kSnapshotFill = 65400;

// The events of the market data a session is streamed, at most `room` bytes,
// for a poll after its snapshot.
using MarketSource = std::function<std::vector<uint8_t>(const Connection&, uint32_t room)>;

class MainService {
public:
    // Set before the server starts.
    void SetMarketSource(MarketSource source) { m_market = std::move(source); }
    // The session's order events, asked before its market data (set before the server starts).
    void SetOrderSource(MarketSource source) { m_orders = std::move(source); }
    // The notices a later poll carries before the session's order events (the
    // changes of risk templates), at most `room` bytes; asked at every poll
    // after a snapshot, also when there is no room (set before the server starts).
    void SetNoticeSource(std::function<std::vector<uint8_t>(uint32_t room)> source) { m_notices = std::move(source); }
    // Whether the session's trader has own trades the kept positions count: its
    // order events then go in its snapshot, after the positions (set before the
    // server starts).
    void SetTradedSource(std::function<bool(const Connection&)> source) { m_traded = std::move(source); }
    // The position events a session's snapshot carries after its accounts, asked
    // as the snapshot begins (set before the server starts).
    void SetPositionSource(std::function<std::vector<std::vector<uint8_t>>()> source) {
        m_positions = std::move(source);
    }
    // The events of one reply to a later poll, as bytes (codes and fields).
    void QueueReply(std::vector<uint8_t> events);
    // The events each session's snapshot carries before its end (the market's
    // securities), one event each. A snapshot larger than one reply goes out in
    // replies filled to make the client poll again at once.
    void SetSnapshotEvents(std::vector<std::vector<uint8_t>> events);
    // The account events the snapshot carries after the securities. A session
    // keeps the snapshot it began with.
    void SetAccountEvents(std::vector<std::vector<uint8_t>> events);
    // The load hint 0 to 7 of every reply.
    void SetLoadHint(uint8_t hint);
    // The snapshot's end goes in a reply of its own, after the one that
    // brought its last events (filled to make the client poll again).
    void SetSnapshotEndApart(bool apart);
    // The next reply's body is filled to this many bytes (no filler when its
    // events leave fewer than kMainFillerMin bytes to fill).
    void FillNextReply(uint32_t bodySize);
    uint32_t Polls() const;
    // The sessions whose snapshot is still going out: each holds its copy of the events.
    size_t SnapshotsHeld() const;

    void OnMain(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o);

private:
    MarketSource m_market;                                           // set before the server starts, read only after
    MarketSource m_orders;                                           // the same
    std::function<std::vector<std::vector<uint8_t>>()> m_positions;  // the same
    std::function<std::vector<uint8_t>(uint32_t)> m_notices;         // the same
    std::function<bool(const Connection&)> m_traded;                 // the same
    mutable platform::Mutex m_lock;
    using Snapshot = std::shared_ptr<const std::vector<std::vector<uint8_t>>>;
    struct SessionSnapshot {
        Snapshot events;  // none once the end went out
        size_t next = 0;
    };
    Snapshot CurrentSnapshot() QXA_REQUIRES(m_lock);

    std::map<uint64_t, SessionSnapshot> m_snapshotAt QXA_GUARDED_BY(m_lock);
    std::deque<std::vector<uint8_t>> m_queued QXA_GUARDED_BY(m_lock);
    std::vector<std::vector<uint8_t>> m_snapshot QXA_GUARDED_BY(m_lock);
    std::vector<std::vector<uint8_t>> m_accounts QXA_GUARDED_BY(m_lock);
    Snapshot m_current QXA_GUARDED_BY(m_lock);  // both, joined; none after a change
    std::optional<uint32_t> m_fill QXA_GUARDED_BY(m_lock);
    uint8_t m_loadHint QXA_GUARDED_BY(m_lock) = 0;
    bool m_endApart QXA_GUARDED_BY(m_lock) = false;
    uint32_t m_polls QXA_GUARDED_BY(m_lock) = 0;
};

// The filler bytes that bring a body of `length` bytes to `target`.
std::vector<uint8_t> MainFiller(uint32_t length, uint32_t target);

}  // namespace testserver

}  // namespace qxa
