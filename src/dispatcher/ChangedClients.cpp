#include "dispatcher/ChangedClients.h"

namespace qxa {

void ChangedClientSet::Add(const std::string& clientId) {
    platform::MutexLock lock(m_mutex);
    m_ids.insert(clientId);
}

std::set<std::string> ChangedClientSet::TakeAll() {
    std::set<std::string> taken;
    platform::MutexLock lock(m_mutex);
    taken.swap(m_ids);
    return taken;
}

void ChangedClientSet::Clear() {
    platform::MutexLock lock(m_mutex);
    m_ids.clear();
}

bool ChangedClientSet::Contains(const std::string& clientId) const {
    platform::MutexLock lock(m_mutex);
    return m_ids.count(clientId) != 0;
}

std::size_t ChangedClientSet::Size() const {
    platform::MutexLock lock(m_mutex);
    return m_ids.size();
}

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

void ChangedClients::ResetForConnect() {
    m_positions.Clear();
    m_limits.Clear();
}

}  // namespace qxa
