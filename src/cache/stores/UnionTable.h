#pragma once
// The unions with their member clients, as the account texts and the choice of
// a union's member for a security need them. No lock of its own.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cache/stores/KeyCounters.h"
#include "model/ClientRecord.h"

namespace qxa {

struct CUnionMember {
    uint32_t clientId = kNoClient;
    uint8_t market = 0;    // as held, market 5 not given as 4
    char derivatives = 0;  // the first character of the derivatives account
    std::array<char, 16> classFilter{};
};

inline constexpr int64_t kNoChoice = -1;

class CUnionEntry {
public:
    CUnionEntry() = default;
    CUnionEntry(std::string_view code, std::string_view name);

    std::string_view Code() const;
    std::string_view Name() const;
    bool HasClient(uint32_t clientId) const;
    bool HasCode(std::string_view clientCode) const;
    // Refused when a member of that id or of that code is held.
    bool AddClient(const CClient& client);
    bool RemoveClientId(uint32_t clientId);
    bool IsEmpty() const { return m_members.empty(); }
    void SetTexts(std::string_view code, std::string_view name);
    const std::map<std::string, CUnionMember, std::less<>>& Members() const { return m_members; }
    // The member that may trade the security. `chosen` is the member asked for
    // (kNoChoice: any) and becomes the first match, or the one asked for when it
    // matches; true when exactly one member matches. When the one asked for
    // matches after another did, false at once with `chosen` unchanged.
    bool FindClient(uint8_t secMarket, uint8_t secKind, int64_t& chosen, char classLetter) const;
    // The number of members that may trade the security; `chosen` as above.
    uint32_t CountMatching(uint8_t secMarket, uint8_t secKind, int64_t& chosen, char classLetter) const;

private:
    std::array<char, 21> m_code{};
    std::array<char, 33> m_name{};
    std::map<std::string, CUnionMember, std::less<>> m_members;  // by client code
};

class CUnionTable {
public:
    // Inserts {code, name, no members} for an id not held; a held union keeps
    // what it has. True when inserted.
    bool Add(uint32_t unionId, const CUnionRecord& record);
    // A held union takes the record's code and name and keeps its members;
    // false when not held.
    bool Rename(uint32_t unionId, const CUnionRecord& record);
    bool Remove(uint32_t unionId) { return m_entries.erase(unionId) != 0; }
    std::optional<CUnionEntry> Get(uint32_t unionId) const;
    const CUnionEntry* Find(uint32_t unionId) const;
    // Into the entry of the client's union; false when that union is not held
    // or the member is refused.
    bool AddClient(const CClient& client);
    bool RemoveClientId(uint32_t unionId, uint32_t clientId);
    bool RemoveIfEmpty(uint32_t unionId);
    bool IsEmpty() const { return m_entries.empty(); }
    // The unions with at least one member, by id.
    std::vector<std::pair<std::string, uint32_t>> ListIds() const;
    bool FindClient(uint32_t unionId, uint8_t secMarket, uint8_t secKind, int64_t& chosen, char classLetter) const;
    // `unionId` below 1: the first union of that code, its id written; else the
    // union given when it has that code. Its matching members; none: -1 and 0.
    uint32_t FindByCode(std::string_view code, uint8_t secMarket, uint8_t secKind, int64_t& unionId, int64_t& chosen,
                        char classLetter) const;
    std::size_t Count() const { return m_entries.size(); }
    void Clear() { m_entries.clear(); }

private:
    std::map<uint32_t, CUnionEntry> m_entries;
};

}  // namespace qxa
