#pragma once
// The cache's event queue for subscribers and its list of deferred events (items
// whose event could not be built yet, retried by key after each refresh). No lock
// of its own: the cache holds it under its lock. The writers of the events and
// the subscriber table join it with the stores that raise them.
#include <cstdint>
#include <vector>

namespace qxa {

struct CCacheEvent {
    uint32_t kind = 0;
    uint64_t key = 0;
    std::vector<uint8_t> body;
};

struct CDeferredEvent {
    uint32_t kind = 0;
    uint64_t key = 0;  // names the record in its store
};

class CCacheEvents {
public:
    void Queue(CCacheEvent event) { m_queue.push_back(std::move(event)); }
    void Defer(uint32_t kind, uint64_t key) { m_deferred.push_back({kind, key}); }
    size_t QueuedCount() const { return m_queue.size(); }
    size_t DeferredCount() const { return m_deferred.size(); }
    // The queued events go with the session; the deferred ones are kept: they
    // name records by key, and a retry drops those whose records are gone.
    void ClearQueue() { m_queue.clear(); }

private:
    std::vector<CCacheEvent> m_queue;
    std::vector<CDeferredEvent> m_deferred;
};

}  // namespace qxa
