/*
 * Keeps the marks of changed clients in step with the commands posted about them, around the first
 * snapshot and at each connect.
 */
#include "dispatcher/ChangedClients.h"

namespace qxa {

void ChangedClients::MarkPositionsChanged(const std::string& clientId, uint32_t serverRights) {
    if (!IsPositionsEnabled()) return;
    m_positions.Add(clientId);
    if ((serverRights & kPositionRights) != 0) m_commands.Post(GETFORTSPOS);
}

void ChangedClients::OnSnapshotDone(const platform::Event& shutdown, uint32_t serverRights) {
    MarkPositionsChanged(std::string(), serverRights);
    if (shutdown.IsSet()) return;
    m_commands.Post(MYMSG_SERVSTATUS);
    SetPositionsEnabled(true);
}

// m_positionsEnabled is left as it was; only the sets and the pending flush are emptied.
void ChangedClients::ResetForConnect() {
    m_positions.Clear();
    m_limits.Clear();
    m_limitsFlushDue.store(false);
    m_depoChanged.Clear();
}

}  // namespace qxa
