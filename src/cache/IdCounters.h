#pragma once
// The number of changes counted per client (position-change events). No lock of
// its own: the cache holds it under its lock.
#include <cstdint>
#include <map>

namespace qxa {

class CIdCounters {
public:
    // One more change counted for the client; the new count.
    uint32_t IncIdCounter(uint32_t client) { return ++m_counts[client]; }
    // 0 for a client never counted.
    uint32_t GetIdCounter(uint32_t client) const;
    void Clear() { m_counts.clear(); }

private:
    std::map<uint32_t, uint32_t> m_counts;
};

}  // namespace qxa
