#pragma once
// The cache's clients: the records in order of arrival, indexed by id and by
// code. No lock of its own: the cache holds it under its lock.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ClientRecord.h"

namespace qxa {

class CClientStore {
public:
    // Stores the record: a held id is replaced in place (its code re-keyed when
    // it changed), a new one is appended. The replaced record, when there was one.
    std::optional<CClient> Put(const CClient& client);
    // Runs `write` on the held client, then re-keys its code; false when not held.
    bool Update(uint32_t id, const std::function<void(CClient&)>& write);
    // Removes the client; the removed record, nullopt when not held.
    std::optional<CClient> Remove(uint32_t id);

    std::optional<CClient> GetClient(uint32_t id) const;
    const CClient* Find(uint32_t id) const;
    // The client of exactly that code: a code longer than a client's may be
    // never matches by its first characters.
    std::optional<CClient> FindClientByCode(std::string_view code) const;
    // All, or with `onlyTrading` those whose trading flag is set.
    std::vector<CClient> GetClientList(bool onlyTrading) const;
    const std::vector<CClient>& All() const { return m_clients; }
    std::size_t GetClientCount() const { return m_clients.size(); }
    void Clear();

private:
    void Reindex();

    std::vector<CClient> m_clients;
    std::map<uint32_t, std::size_t> m_byId;
    // Codes shared by several clients: the later client wins.
    std::map<std::string, uint32_t, std::less<>> m_byCode;
};

}  // namespace qxa
