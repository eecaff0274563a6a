#pragma once
// The cache's event queue for subscribers, its subscriber table and its list of
// deferred events (items whose event could not be built yet, retried by key
// after each inquiry of unknown securities). No lock of its own: the cache
// holds it under its lock. The writers of the events join it with the stores
// that raise them (EventQueueOps.h and the operations files of each kind).
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <variant>
#include <vector>

#include "cache/events/EventBodies.h"

namespace qxa {

class CTimeZoneNames;
struct CWebOrder;
struct tagCWebTrade;
struct CWebSecurity;
struct CWebStop;
struct CWebMultilegOrder;
struct CWebMultilegTrade;

// Event kinds the cache raises (orders, trades, clients and unions have theirs
// beside their operations: OrderEvents.h, TradeOps.h, ClientOps.h).
inline constexpr uint32_t kEventListEntry = 0x8;
inline constexpr uint32_t kEventSecurity = 0x10;
inline constexpr uint32_t kEventPasswordResult = 0x100;
inline constexpr uint32_t kEventPosition = 0x400;
inline constexpr uint32_t kEventSession = 0x800;
inline constexpr uint32_t kEventTemplate = 0x4000;
inline constexpr uint32_t kEventRate = 0x8000;
inline constexpr uint32_t kEventMultilegOrder = 0x10000;
inline constexpr uint32_t kEventMultilegTrade = 0x20000;
inline constexpr uint32_t kEventRouting = 0x40000;
inline constexpr int32_t kAllClients = -1;

// One event: its kind (one bit), the subscriber's opaque pointer and id, and
// the body of its kind, owned by the event. Moving hands the body on.
class CCacheEvent {
public:
    CCacheEvent();
    // Creates the zeroed body of the kind unless `noBody` (an end marker); an
    // unknown kind gets none.
    CCacheEvent(uint32_t kind, uint64_t key, int32_t subscriber, bool noBody = false);
    ~CCacheEvent();
    CCacheEvent(CCacheEvent&&) noexcept;
    CCacheEvent& operator=(CCacheEvent&&) noexcept;
    CCacheEvent(const CCacheEvent&) = delete;
    CCacheEvent& operator=(const CCacheEvent&) = delete;

    // True when the event carries the body of its kind.
    bool HasBody() const;
    // The body when it is of type T, else null.
    template <typename T>
    T* Body() {
        auto* slot = std::get_if<std::unique_ptr<T>>(&m_body);
        return slot ? slot->get() : nullptr;
    }
    template <typename T>
    const T* Body() const {
        auto* slot = std::get_if<std::unique_ptr<T>>(&m_body);
        return slot ? slot->get() : nullptr;
    }

    // Fill a position-change body (kind 1024 only; other kinds are left alone).
    // The market bit is that of the market, or for a security that of its
    // market and kind; the register code that of the settlement index.
    void SetMoneyPosition(const char* clientCode, uint8_t market, uint8_t settlement, double oldAmount,
                          double newAmount);
    void SetFortsMoney(const char* clientCode, double oldAmount, double newAmount);
    void SetSecPosition(const char* clientCode, uint8_t market, uint8_t secKind, const char* secCode,
                        uint8_t settlement, int64_t oldQuantity, int64_t newQuantity);

    uint32_t kind = 0;
    uint64_t key = 0;  // the subscriber's opaque pointer, never dereferenced here
    int32_t subscriber = -1;

private:
    using Slot = std::variant<
        std::monostate, std::unique_ptr<CWebOrder>, std::unique_ptr<tagCWebTrade>, std::unique_ptr<CListEntryBody>,
        std::unique_ptr<CWebSecurity>, std::unique_ptr<CWebStop>, std::unique_ptr<CPasswordResultBody>,
        std::unique_ptr<CClientEventBody>, std::unique_ptr<CWebMultilegOrder>, std::unique_ptr<CWebMultilegTrade>,
        std::unique_ptr<CRoutingEventBody>, std::unique_ptr<CWebPosition>, std::unique_ptr<CSessionEventBody>,
        std::unique_ptr<CUnionEventBody>, std::unique_ptr<CCategoryTemplateBody>, std::unique_ptr<CTemplateEventBody>,
        std::unique_ptr<CRateEventBody>>;
    Slot m_body;
};

// The register code of a settlement index: "C", "T0", "Y0" … "W"; "--" past 7.
const char* SettlementText(uint8_t index);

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
    friend bool operator==(const CDeferredEvent&, const CDeferredEvent&) = default;
};

class CCacheEvents {
public:
    // Registering a key again replaces its pointer.
    void SubscribeEvents(const CEventSubscription& key, uint64_t pointer) { m_subscribers[key] = pointer; }
    // Removes the subscriber's entries and its queued events; those of others
    // and the password results (id -1) stay.
    void UnsubscribeEvents(int32_t id);
    // The subscribers of {client, kind}, in subscriber-id order, as {id, pointer}.
    // One map lookup and no allocation when there is none.
    std::vector<std::pair<int32_t, uint64_t>> SubscribersOf(int32_t client, uint32_t kind) const;
    // The subscriptions of a kind, for every client, as {subscription, pointer}.
    std::vector<std::pair<CEventSubscription, uint64_t>> SubscriptionsOf(uint32_t kind) const;
    bool HasSubscribers() const { return !m_subscribers.empty(); }
    // Calls write(pointer, id) for each subscriber of {kAllClients, kind}, then
    // (for a client) of {client, kind}; the result of the last call, false
    // when there was none.
    template <typename Write>
    bool FanOut(int32_t client, uint32_t kind, Write&& write) const {
        bool last = false;
        for (const auto& [id, pointer] : SubscribersOf(kAllClients, kind)) last = write(pointer, id);
        if (client == kAllClients) return last;
        for (const auto& [id, pointer] : SubscribersOf(client, kind)) last = write(pointer, id);
        return last;
    }
    // The most events the queue holds: a subscriber that stops taking them
    // must not make it grow without end.
    static constexpr std::size_t kMaxQueuedEvents = 65536;
    // Queues the event; past kMaxQueuedEvents the oldest goes, with a log line
    // the first time in a session.
    void QueueEvent(CCacheEvent event);
    const std::vector<CCacheEvent>& GetQueuedEvents() const { return m_queue; }
    // Hands every queued event over into `out` (emptied first); false when the
    // queue was empty.
    bool TakeEvents(std::vector<CCacheEvent>& out);
    // One event of the template kind for each all-clients subscriber of the
    // kind; true when it queued any.
    bool QueueTemplateEvent(uint8_t id);
    bool PutTemplateEvent(uint8_t id, uint64_t pointer, int32_t subscriber);
    // A body-less end of a snapshot; always true.
    bool PutSnapshotEndEvent(uint32_t kind, uint64_t pointer, int32_t subscriber);
    void DeferEvent(uint32_t kind, uint64_t key) { m_deferred.push_back({kind, key}); }
    // The deferred events, each once in the order first deferred; the list is emptied.
    std::vector<CDeferredEvent> TakeDeferredEvents();
    std::size_t GetQueuedEventCount() const { return m_queue.size(); }
    // How many events were ever queued (a count that the queue's bound does not cut).
    uint64_t QueuedTotal() const { return m_queuedTotal; }
    std::size_t GetDeferredEventCount() const { return m_deferred.size(); }
    // The password-change results the queue keeps: nothing takes them yet, and
    // a server may send any number of them.
    static constexpr std::size_t kPasswordResultsKept = 16;
    // Queues the result of a password change (the kind given, pointer 0, id -1);
    // always true. Past kPasswordResultsKept the oldest result goes, with a log
    // line the first time in a session.
    bool PutPasswordResultEvent(uint8_t result, const char* text, uint32_t kind);
    // The names of the zone keys for the security events; without them the
    // name is empty. Not owned; it has a leaf lock of its own.
    void UseZoneNames(CTimeZoneNames* names) { m_zoneNames = names; }
    CTimeZoneNames* ZoneNames() const { return m_zoneNames; }
    // The queued events and the subscribers go with the session; the deferred
    // ones are kept: they name records by key, and a retry drops those whose
    // records are gone.
    void Clear() {
        ClearQueue();
        m_subscribers.clear();
    }
    void ClearQueue() {
        m_queue.clear();
        m_passwordResultsDropped = false;
        m_eventsDropped = false;
    }

private:
    std::map<CEventSubscription, uint64_t> m_subscribers;
    std::vector<CCacheEvent> m_queue;
    std::vector<CDeferredEvent> m_deferred;
    CTimeZoneNames* m_zoneNames = nullptr;
    uint64_t m_queuedTotal = 0;
    bool m_passwordResultsDropped = false;
    bool m_eventsDropped = false;
};

}  // namespace qxa
