/*
 * Holds client records in a vector in arrival order, with one map from id to vector position and
 * another from code to id. A lookup by code goes through both maps, so they have to change
 * together with the vector. Put and Update correct just the entries they affect, while Remove
 * shifts positions and therefore rebuilds both maps.
 */
#include "cache/stores/ClientStore.h"

namespace qxa {

std::optional<CClient> CClientStore::Put(const CClient& client) {
    const auto it = m_byId.find(client.m_id);
    if (it == m_byId.end()) {
        // The size is read before the append, which makes it the position the new record is about
        // to take.
        m_byId[client.m_id] = m_clients.size();
        m_clients.push_back(client);
        m_byCode[std::string(client.Code())] = client.m_id;
        return std::nullopt;
    }
    CClient& held = m_clients[it->second];
    std::optional<CClient> old = held;
    held = client;
    // A client announced again under another code is found by the new code only.
    if (old->Code() != client.Code()) {
        const auto code = m_byCode.find(old->Code());
        // The entry goes only if it still names this client. With clients 1 and 2 both under code
        // A, the entry holds 2; moving client 1 to code B must leave A pointing at 2.
        if (code != m_byCode.end() && code->second == client.m_id) m_byCode.erase(code);
    }
    m_byCode[std::string(client.Code())] = client.m_id;
    return old;
}

bool CClientStore::Update(uint32_t id, const std::function<void(CClient&)>& write) {
    const auto it = m_byId.find(id);
    if (it == m_byId.end()) return false;
    CClient& held = m_clients[it->second];
    // A copy, because the callback may overwrite the code inside the record.
    const std::string oldCode(held.Code());
    write(held);
    // The id is put back whatever the callback wrote, since m_byId still finds the record under
    // it.
    held.m_id = id;
    if (oldCode != held.Code()) {
        const auto code = m_byCode.find(oldCode);
        if (code != m_byCode.end() && code->second == id) m_byCode.erase(code);
        m_byCode[std::string(held.Code())] = id;
    }
    return true;
}

std::optional<CClient> CClientStore::Remove(uint32_t id) {
    const auto it = m_byId.find(id);
    if (it == m_byId.end()) return std::nullopt;
    std::optional<CClient> removed = m_clients[it->second];
    m_clients.erase(m_clients.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Every record behind the erased one has moved down a place, so the stored positions no longer
    // fit.
    Reindex();
    return removed;
}

void CClientStore::Reindex() {
    m_byId.clear();
    m_byCode.clear();
    // Walking in vector order lets the last holder of a shared code win; after that holder is
    // removed, the code falls to the last one remaining.
    for (std::size_t i = 0; i < m_clients.size(); ++i) {
        m_byId[m_clients[i].m_id] = i;
        m_byCode[std::string(m_clients[i].Code())] = m_clients[i].m_id;
    }
}

std::optional<CClient> CClientStore::GetClient(uint32_t id) const {
    const CClient* client = Find(id);
    if (!client) return std::nullopt;
    return *client;
}

const CClient* CClientStore::Find(uint32_t id) const {
    const auto it = m_byId.find(id);
    // The pointer leads into the vector: an append or a removal can invalidate it.
    return it == m_byId.end() ? nullptr : &m_clients[it->second];
}

std::optional<CClient> CClientStore::FindClientByCode(std::string_view code) const {
    if (code.empty() || code.size() > kClientCodeMax) return std::nullopt;
    const auto it = m_byCode.find(code);
    if (it == m_byCode.end()) return std::nullopt;
    return GetClient(it->second);
}

std::vector<CClient> CClientStore::GetClientList(bool onlyTrading) const {
    std::vector<CClient> list;
    for (const CClient& client : m_clients) {
        if (!onlyTrading || client.m_tradingFlag != 0) list.push_back(client);
    }
    return list;
}

void CClientStore::Clear() {
    m_clients.clear();
    m_byId.clear();
    m_byCode.clear();
}

}  // namespace qxa
