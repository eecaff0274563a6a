/*
 * Holds unions by id, each with its members keyed by client code, and picks the member that may
 * trade a security. The table finds the union and passes the work to its entry, where one shared
 * market test decides which members match. A member copies what that test needs from the client
 * when it is added, so matching never goes back to the client record. A union has to be in the
 * table before clients can join it.
 */
#include "cache/stores/UnionTable.h"

#include "model/FixedChars.h"
#include "model/SecurityData.h"

namespace qxa {

CUnionEntry::CUnionEntry(std::string_view code, std::string_view name) { SetTexts(code, name); }

void CUnionEntry::SetTexts(std::string_view code, std::string_view name) {
    SetFixedChars(m_code, code);
    SetFixedChars(m_name, name);
}

std::string_view CUnionEntry::Code() const { return FixedCharsView(m_code); }
std::string_view CUnionEntry::Name() const { return FixedCharsView(m_name); }

bool CUnionEntry::HasClient(uint32_t clientId) const {
    // Members are keyed by code, so finding an id takes a walk over all of them.
    for (const auto& [code, member] : m_members) {
        if (member.clientId == clientId) return true;
    }
    return false;
}

bool CUnionEntry::HasCode(std::string_view clientCode) const { return m_members.find(clientCode) != m_members.end(); }

bool CUnionEntry::AddClient(const CClient& client) {
    // Both id and code must be new; the emplace below therefore always inserts.
    if (HasClient(client.m_id) || HasCode(client.Code())) return false;
    CUnionMember member;
    member.clientId = client.m_id;
    member.market = client.GetMarket(false);
    member.derivatives = client.m_derivativesAccount[0];
    member.classFilter = client.m_classFilter;
    // Forces a terminating zero, which leaves at most 15 characters of filter.
    member.classFilter.back() = 0;
    m_members.emplace(std::string(client.Code()), member);
    return true;
}

bool CUnionEntry::RemoveClientId(uint32_t clientId) {
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        if (it->second.clientId == clientId) {
            m_members.erase(it);
            return true;
        }
    }
    return false;
}

namespace {

bool Matches(const CUnionMember& m, uint8_t secMarket, uint8_t secKind, char classLetter) {
    return IsSecurityAllowedOnMarket(secMarket, secKind, m.market, static_cast<uint8_t>(m.derivatives), classLetter,
                                     FixedCharsView(m.classFilter));
}

}  // namespace

// Members are visited in order of client code. Say ids 7 and 9 match in that order: asked for 9,
// or for 7, the second match returns false with the choice unchanged; asked for none, or for 5,
// the loop runs out, the choice becomes 7 and the result is false. With no match the choice
// becomes kNoChoice.
bool CUnionEntry::FindClient(uint8_t secMarket, uint8_t secKind, int64_t& chosen, char classLetter) const {
    const int64_t asked = chosen;
    int64_t pick = kNoChoice;
    uint32_t matches = 0;
    for (const auto& [code, member] : m_members) {
        if (!Matches(member, secMarket, secKind, classLetter)) continue;
        const int64_t id = member.clientId;
        if (pick == kNoChoice || id == asked) pick = id;
        if (pick == asked && asked != kNoChoice && matches != 0) return false;
        ++matches;
    }
    chosen = pick;
    return matches == 1;
}

// Unlike FindClient it never stops early, so the count is complete and the choice is always
// written. With 7 and 9 matching and 9 asked for, it returns 2 and leaves 9.
uint32_t CUnionEntry::CountMatching(uint8_t secMarket, uint8_t secKind, int64_t& chosen, char classLetter) const {
    const int64_t asked = chosen;
    int64_t pick = kNoChoice;
    uint32_t matches = 0;
    for (const auto& [code, member] : m_members) {
        if (!Matches(member, secMarket, secKind, classLetter)) continue;
        const int64_t id = member.clientId;
        if (pick == kNoChoice || id == asked) pick = id;
        ++matches;
    }
    chosen = pick;
    return matches;
}

bool CUnionTable::Add(uint32_t unionId, const CUnionRecord& record) {
    return m_entries.try_emplace(unionId, record.Code(), record.Name()).second;
}

bool CUnionTable::Rename(uint32_t unionId, const CUnionRecord& record) {
    const auto it = m_entries.find(unionId);
    if (it == m_entries.end()) return false;
    it->second.SetTexts(record.Code(), record.Name());
    return true;
}

std::optional<CUnionEntry> CUnionTable::Get(uint32_t unionId) const {
    const CUnionEntry* entry = Find(unionId);
    if (!entry) return std::nullopt;
    return *entry;
}

const CUnionEntry* CUnionTable::Find(uint32_t unionId) const {
    const auto it = m_entries.find(unionId);
    return it == m_entries.end() ? nullptr : &it->second;
}

bool CUnionTable::AddClient(const CClient& client) {
    const auto it = m_entries.find(client.m_unionId);
    return it != m_entries.end() && it->second.AddClient(client);
}

// Taking out the last member leaves the empty union in the table; RemoveIfEmpty is the separate
// step that drops it.
bool CUnionTable::RemoveClientId(uint32_t unionId, uint32_t clientId) {
    const auto it = m_entries.find(unionId);
    return it != m_entries.end() && it->second.RemoveClientId(clientId);
}

bool CUnionTable::RemoveIfEmpty(uint32_t unionId) {
    const auto it = m_entries.find(unionId);
    if (it == m_entries.end() || !it->second.IsEmpty()) return false;
    m_entries.erase(it);
    return true;
}

std::vector<std::pair<std::string, uint32_t>> CUnionTable::ListIds() const {
    std::vector<std::pair<std::string, uint32_t>> list;
    for (const auto& [id, entry] : m_entries) {
        if (!entry.IsEmpty()) list.emplace_back(std::string(entry.Code()), id);
    }
    return list;
}

bool CUnionTable::FindClient(uint32_t unionId, uint8_t secMarket, uint8_t secKind, int64_t& chosen,
                             char classLetter) const {
    const CUnionEntry* entry = Find(unionId);
    return entry && entry->FindClient(secMarket, secKind, chosen, classLetter);
}

uint32_t CUnionTable::FindByCode(std::string_view code, uint8_t secMarket, uint8_t secKind, int64_t& unionId,
                                 int64_t& chosen, char classLetter) const {
    const CUnionEntry* entry = nullptr;
    if (unionId < 1) {
        // Ids ascend in the map, so of several unions sharing a code the lowest id wins.
        for (const auto& [id, held] : m_entries) {
            if (held.Code() == code) {
                entry = &held;
                unionId = id;
                break;
            }
        }
    } else {
        const CUnionEntry* held = Find(static_cast<uint32_t>(unionId));
        if (held && held->Code() == code) entry = held;
    }
    // Here the choice stays as passed. A union that is found but has no matching member also gives
    // 0, yet keeps its id in unionId and sets the choice to kNoChoice, so unionId tells the two
    // cases apart.
    if (!entry) {
        unionId = -1;
        return 0;
    }
    return entry->CountMatching(secMarket, secKind, chosen, classLetter);
}

}  // namespace qxa
