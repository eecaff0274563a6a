#pragma once
// The number of changes counted per client (position-change events). No lock of
// its own: the cache holds it under its lock.
#include <cstddef>
#include <cstdint>
#include <map>

namespace qxa {

class CIdCounters {
public:
    // The clients counted at most: the ids come from the server, any u32.
    static constexpr std::size_t kMaxClients = 100000;

    // One more change counted for the client; the new count. A client not yet
    // counted when kMaxClients are is not taken: 0, with a log line the first
    // time in a session.
    uint32_t IncIdCounter(uint32_t client);
    // 0 for a client never counted.
    uint32_t GetIdCounter(uint32_t client) const;
    std::size_t Count() const { return m_counts.size(); }
    // A removed client's count goes with it.
    void Erase(uint32_t client) { m_counts.erase(client); }
    void Clear() {
        m_counts.clear();
        m_refused = false;
    }

private:
    std::map<uint32_t, uint32_t> m_counts;
    bool m_refused = false;
};

}  // namespace qxa
