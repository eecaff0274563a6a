#pragma once
// The clients whose positions or limits must be sent again, by client id; the empty
// id stands for every client. Each set has its own leaf lock: nothing else is taken
// while it is held, and the WorkUp thread swaps a set out before it sends anything.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "dispatcher/LockedSet.h"
#include "dispatcher/PostedCommands.h"
#include "platform/Event.h"
#include "platform/Mutex.h"

namespace qxa {

// Client codes; the empty code stands for every client.
using ChangedClientSet = LockedSet<std::string>;

class ChangedClients {
public:
    // The server rights bits that let a client see its positions.
    static constexpr uint32_t kPositionRights = 1u | 4u;

    explicit ChangedClients(PostedCommands& commands) : m_commands(commands) {}

    // When position reports are on: the client's positions are to be sent again, and,
    // when the server's rights mask (read by the caller before, from the cache) allows
    // positions, GETFORTSPOS is posted. The post follows the set's update, outside its lock.
    void MarkPositionsChanged(const std::string& clientId, uint32_t serverRights);
    void MarkLimitsChanged(const std::string& clientId) { m_limits.Add(clientId); }
    // Event 50: the client's security positions changed.
    void MarkDepoChanged(uint32_t clientId) { m_depoChanged.Add(clientId); }

    // The first snapshot is complete (on the WorkUp thread): every client's positions
    // when reports are on already; then, unless the connection is shutting down, the
    // first server status is posted and position reports are on from now on.
    void OnSnapshotDone(const platform::Event& shutdown, uint32_t serverRights);

    // Whether position reports are on: from the connect when positions are wanted at
    // start-up, else from the first snapshot's end.
    bool IsPositionsEnabled() const { return m_positionsEnabled.load(); }
    void SetPositionsEnabled(bool on) { m_positionsEnabled.store(on); }

    ChangedClientSet& Positions() { return m_positions; }
    ChangedClientSet& Limits() { return m_limits; }
    LockedSet<uint32_t>& DepoChangedClients() { return m_depoChanged; }

    // Clients wait for their derivatives holdings; the post asks the WorkUp thread
    // to send them (GETFORTSPOS).
    bool HasChangedPositions() const { return m_positions.Size() != 0; }
    void PostFortsPositions() { m_commands.Post(GETFORTSPOS); }

    // The batch output asks for the changed-limits clients' holdings; the
    // dispatcher asks the server once the batch is written.
    void RequestLimitsFlush() { m_limitsFlushDue.store(true); }
    bool TakeLimitsFlush() { return m_limitsFlushDue.exchange(false); }

    // A new connection starts with every set empty.
    void ResetForConnect();

private:
    PostedCommands& m_commands;
    std::atomic<bool> m_positionsEnabled{false};
    std::atomic<bool> m_limitsFlushDue{false};
    ChangedClientSet m_positions;
    ChangedClientSet m_limits;
    LockedSet<uint32_t> m_depoChanged;  // client ids
};

}  // namespace qxa
