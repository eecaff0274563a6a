#pragma once
// The cache's event queue for subscribers and its list of deferred events (items
// whose event could not be built yet, retried by key after each refresh). No lock
// of its own: the cache holds it under its lock. The writers of the events and
// the subscriber table join it with the stores that raise them.
#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace qxa {

// Event kinds the cache raises.
inline constexpr uint32_t kEventSecurity = 0x10;
inline constexpr uint32_t kEventTemplate = 0x4000;
inline constexpr uint32_t kEventRate = 0x8000;
inline constexpr int32_t kAllClients = -1;

struct CCacheEvent {
    uint32_t kind = 0;
    uint64_t key = 0;  // the subscriber's opaque pointer
    std::vector<uint8_t> body;
    int32_t subscriber = -1;
};

// A subscription: {client or kAllClients, kind, subscriber id}.
struct CEventSubscription {
    int32_t client = kAllClients;
    int32_t kind = 0;
    int32_t id = 0;
    friend auto operator<=>(const CEventSubscription&, const CEventSubscription&) = default;
};

struct CDeferredEvent {
    uint32_t kind = 0;
    uint64_t key = 0;  // names the record in its store
};

class CCacheEvents {
public:
    // Registering a key again replaces its pointer.
    void SubscribeEvents(const CEventSubscription& key, uint64_t pointer) { m_subscribers[key] = pointer; }
    void UnsubscribeEvents(int32_t id);
    // The subscribers of {client, kind}, in subscriber-id order, as {id, pointer}.
    std::vector<std::pair<int32_t, uint64_t>> SubscribersOf(int32_t client, uint32_t kind) const;
    // The subscriptions of a kind, for every client, as {subscription, pointer}.
    std::vector<std::pair<CEventSubscription, uint64_t>> SubscriptionsOf(uint32_t kind) const;
    // The most events the queue holds: a subscriber that stops taking them
    // must not make it grow without end.
    static constexpr std::size_t kMaxQueuedEvents = 65536;
    // Queues the event; past kMaxQueuedEvents the oldest goes, with a log line
    // the first time in a session.
    void QueueEvent(CCacheEvent event);
    const std::vector<CCacheEvent>& GetQueuedEvents() const { return m_queue; }
    // One event of the template kind (body: the template id) for each
    // all-clients subscriber of the kind; true when it queued any.
    bool QueueTemplateEvent(uint8_t id);
    void DeferEvent(uint32_t kind, uint64_t key) { m_deferred.push_back({kind, key}); }
    std::size_t GetQueuedEventCount() const { return m_queue.size(); }
    std::size_t GetDeferredEventCount() const { return m_deferred.size(); }
    // The password-change results the queue keeps: nothing takes them yet, and
    // a server may send any number of them.
    static constexpr std::size_t kPasswordResultsKept = 16;
    // Queues the result of a password change (the kind given, key all ones, the
    // result byte then the text); always true. Past kPasswordResultsKept the
    // oldest result goes, with a log line the first time in a session.
    bool PutPasswordResultEvent(uint8_t result, const char* text, uint32_t kind);
    // The queued events go with the session; the deferred ones are kept: they
    // name records by key, and a retry drops those whose records are gone.
    void ClearQueue() {
        m_queue.clear();
        m_passwordResultsDropped = false;
        m_eventsDropped = false;
    }
    void ClearSubscribers() { m_subscribers.clear(); }

private:
    std::map<CEventSubscription, uint64_t> m_subscribers;
    std::vector<CCacheEvent> m_queue;
    std::vector<CDeferredEvent> m_deferred;
    bool m_passwordResultsDropped = false;
    bool m_eventsDropped = false;
};

}  // namespace qxa
