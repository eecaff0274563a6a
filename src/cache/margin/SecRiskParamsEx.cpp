/*
 * Looks up risk parameters by client, then by board, with the client's own parameters answering
 * for a board without an override. Deletion takes two steps: MarkDeleted flags entries and Purge
 * erases them, and in between the lookups still return them.
 */
#include "cache/margin/SecRiskParamsEx.h"

#include <iterator>

namespace qxa {

// The deletion mark goes too, so a reset entry survives the next Purge.
void CSecRiskParamsEx::Reset() {
    m_own.ResetFlags();
    m_boards.clear();
    deleted = 0;
}

CSecRiskParams CSecRiskParamsEx::GetBoard(uint16_t board) const { return *GetBoardPtr(board); }

// Never null. The pointer refers into this object and is good only while the object and that
// override exist.
const CSecRiskParams* CSecRiskParamsEx::GetBoardPtr(uint16_t board) const {
    const auto it = m_boards.find(board);
    return it != m_boards.end() ? &it->second : &m_own;
}

std::optional<CSecRiskParamsEx> CSecRiskParamsMap::GetClient(uint32_t client) const {
    const CSecRiskParamsEx* found = FindClient(client);
    return found ? std::optional<CSecRiskParamsEx>(*found) : std::nullopt;
}

const CSecRiskParamsEx* CSecRiskParamsMap::FindClient(uint32_t client) const {
    const auto it = m_clients.find(client);
    return it != m_clients.end() ? &it->second : nullptr;
}

// out is left untouched when the client has no entry.
bool CSecRiskParamsMap::Get(uint32_t client, uint16_t board, CSecRiskParams& out) const {
    const CSecRiskParams* found = GetPtr(client, board);
    if (!found) return false;
    out = *found;
    return true;
}

const CSecRiskParams* CSecRiskParamsMap::GetPtr(uint32_t client, uint16_t board) const {
    const CSecRiskParamsEx* entry = FindClient(client);
    return entry ? entry->GetBoardPtr(board) : nullptr;
}

void CSecRiskParamsMap::MarkDeleted(uint32_t client) {
    if (client == kAllClientIds) {
        for (auto& [id, entry] : m_clients) entry.deleted = 1;
        return;
    }
    const auto it = m_clients.find(client);
    if (it != m_clients.end()) it->second.deleted = 1;
}

bool CSecRiskParamsMap::IsDeleted(uint32_t client) const {
    const CSecRiskParamsEx* entry = FindClient(client);
    return !entry || entry->deleted != 0;
}

// Pointers from FindClient or GetPtr into an erased entry are invalid afterwards.
void CSecRiskParamsMap::Purge() {
    std::erase_if(m_clients, [](const auto& entry) { return entry.second.deleted != 0; });
}

}  // namespace qxa
