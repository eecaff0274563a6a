#pragma once
// Which clients belong to which aggregate clients. An aggregate's positions
// include those of its members, so every change of a member's positions is
// also applied to each of its aggregates. No lock of its own: the cache holds
// it under its lock.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

namespace qxa {

class CClientBelongs {
public:
    // The start and end marker of GetNext; never an aggregate id.
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    void Add(uint32_t client, uint32_t aggregate);
    void Remove(uint32_t client, uint32_t aggregate);
    // The aggregate after `aggregate` (after none for kNone) of the client's;
    // false with `aggregate` kNone at the end, false and unchanged for a client
    // of no aggregate.
    bool GetNext(uint32_t client, uint32_t& aggregate) const;
    std::set<uint32_t> GetAggregates(uint32_t client) const;
    std::set<uint32_t> GetAggregateMembers(uint32_t aggregate) const;
    bool Belongs(uint32_t client, uint32_t aggregate) const;
    // The aggregate's members leave it; its own memberships stay.
    void RemoveAggregate(uint32_t aggregate);
    // The client leaves every aggregate, and its own members leave it.
    void RemoveClient(uint32_t client);
    std::size_t MembershipCount() const { return m_memberships.size(); }
    std::size_t AggregateCount() const { return m_members.size(); }
    void Clear() {
        m_memberships.clear();
        m_members.clear();
    }

private:
    // Both sides of every pair; no set is empty.
    std::map<uint32_t, std::set<uint32_t>> m_memberships;  // client -> its aggregates
    std::map<uint32_t, std::set<uint32_t>> m_members;      // aggregate -> its clients
};

// Runs visit(aggregate) for each aggregate of the client that is not on
// `path`, the clients a change came through, with the client on it meanwhile:
// a ring of memberships cannot send a change round for ever.
template <class Visit>
void ForEachAggregate(const CClientBelongs& belongs, uint32_t client, std::set<uint32_t>& path, Visit&& visit) {
    uint32_t aggregate = CClientBelongs::kNone;
    if (!belongs.GetNext(client, aggregate)) return;
    const bool entered = path.insert(client).second;
    do {
        if (path.count(aggregate) == 0) visit(aggregate);
    } while (belongs.GetNext(client, aggregate) && aggregate != CClientBelongs::kNone);
    if (entered) path.erase(client);
}

// Per client and security, the largest value stored: the transaction sender's
// record of what a client held before a sale. No lock of its own.
class CClientSecMaxTable {
public:
    // Kept when the pair has none yet or the value is larger.
    void PutMax(uint32_t client, uint16_t secId, int64_t value);
    bool Get(uint32_t client, uint16_t secId, int64_t& out) const;
    void RemoveClient(uint32_t client);
    std::size_t Count() const { return m_values.size(); }
    void Clear() { m_values.clear(); }

private:
    std::map<std::pair<uint32_t, uint16_t>, int64_t> m_values;
};

}  // namespace qxa
