/*
 * Builds cache events and holds them until they are taken. An event's kind decides the type of its
 * body, and the setters fill that body only when the kind fits. CCacheEvents finds subscribers,
 * copies their pointer and id into each event and puts it in a bounded queue, from which
 * TakeEvents hands over everything at once. Deferred items are kept apart from the queue and come
 * back through TakeDeferredEvents for a retry.
 */
#include "cache/events/CacheEvents.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "cache/events/ClientMultilegRecords.h"
#include "cache/events/ClientOrderRecords.h"
#include "cache/events/ClientTradeRecords.h"
#include "cache/events/OrderEvents.h"
#include "cache/events/WebSecurity.h"
#include "cache/ops/ClientOps.h"
#include "cache/ops/TradeOps.h"
#include "common/Log.h"
#include "model/FixedChars.h"
#include "model/MarketBits.h"

namespace qxa {

namespace {

// With noBody the slot still gets its type T but holds a null pointer.
template <typename T>
std::unique_ptr<T> Fresh(bool noBody) {
    return noBody ? nullptr : std::make_unique<T>();
}

// The market whose bit a derivatives money position carries.
constexpr uint8_t kDerivativesMarket = 4;

}  // namespace

// Selects the body type by kind. A kind that matches no case leaves the body as it was
// default-constructed, so readers should ask HasBody first.
CCacheEvent::CCacheEvent(uint32_t kindBit, uint64_t pointer, int32_t id, bool noBody)
    : kind(kindBit), key(pointer), subscriber(id) {
    switch (kindBit) {
        case kEventOrder:
        case kEventConditionalOrder: m_body = Fresh<CWebOrder>(noBody); break;
        case kEventTrade: m_body = Fresh<tagCWebTrade>(noBody); break;
        case kEventListEntry: m_body = Fresh<CListEntryBody>(noBody); break;
        case kEventSecurity: m_body = Fresh<CWebSecurity>(noBody); break;
        case kEventStopOrder: m_body = Fresh<CWebStop>(noBody); break;
        case kEventPasswordResult: m_body = Fresh<CPasswordResultBody>(noBody); break;
        case kEventClient: m_body = Fresh<CClientEventBody>(noBody); break;
        case kEventMultilegOrder: m_body = Fresh<CWebMultilegOrder>(noBody); break;
        case kEventMultilegTrade: m_body = Fresh<CWebMultilegTrade>(noBody); break;
        case kEventRouting: m_body = Fresh<CRoutingEventBody>(noBody); break;
        case kEventPosition: m_body = Fresh<CWebPosition>(noBody); break;
        case kEventSession: m_body = Fresh<CSessionEventBody>(noBody); break;
        case kEventUnion: m_body = Fresh<CUnionEventBody>(noBody); break;
        case kEventUnionCategory: m_body = Fresh<CCategoryTemplateBody>(noBody); break;
        case kEventTemplate: m_body = Fresh<CTemplateEventBody>(noBody); break;
        case kEventRate: m_body = Fresh<CRateEventBody>(noBody); break;
        default: break;
    }
}

CCacheEvent::CCacheEvent() = default;
CCacheEvent::~CCacheEvent() = default;
CCacheEvent::CCacheEvent(CCacheEvent&&) noexcept = default;
CCacheEvent& CCacheEvent::operator=(CCacheEvent&&) noexcept = default;

// False in two cases: no body type was selected, or the type was selected with noBody and its
// pointer is null.
bool CCacheEvent::HasBody() const {
    return std::visit(
        [](const auto& slot) {
            if constexpr (std::is_same_v<std::decay_t<decltype(slot)>, std::monostate>) {
                return false;
            } else {
                return slot != nullptr;
            }
        },
        m_body);
}

// Does nothing unless this is a position event with a body. The security code and quantities are
// not written here, and money = 1 tells the reader to use the money fields.
void CCacheEvent::SetMoneyPosition(const char* clientCode, uint8_t market, uint8_t settlement, double oldAmount,
                                   double newAmount) {
    CWebPosition* body = kind == kEventPosition ? Body<CWebPosition>() : nullptr;
    if (!body) return;
    SetFixedChars(body->clientCode, clientCode ? clientCode : "");
    body->marketBit = MarketToBit(market, kSecTypeNone);
    SetFixedChars(body->settlement, SettlementText(settlement));
    body->money = 1;
    body->oldMoney = oldAmount;
    body->newMoney = newAmount;
}

// Like SetMoneyPosition, but the market is fixed to the derivatives one and the settlement text to
// "FR".
void CCacheEvent::SetFortsMoney(const char* clientCode, double oldAmount, double newAmount) {
    CWebPosition* body = kind == kEventPosition ? Body<CWebPosition>() : nullptr;
    if (!body) return;
    SetFixedChars(body->clientCode, clientCode ? clientCode : "");
    body->marketBit = MarketToBit(kDerivativesMarket, kSecTypeNone);
    SetFixedChars(body->settlement, "FR");
    body->money = 1;
    body->oldMoney = oldAmount;
    body->newMoney = newAmount;
}

// The security form of a position: money = 0 marks it, the amounts are zeroed and the quantities
// carry the change. Here the market bit depends on the security kind as well.
void CCacheEvent::SetSecPosition(const char* clientCode, uint8_t market, uint8_t secKind, const char* secCode,
                                 uint8_t settlement, int64_t oldQuantity, int64_t newQuantity) {
    CWebPosition* body = kind == kEventPosition ? Body<CWebPosition>() : nullptr;
    if (!body) return;
    SetFixedChars(body->clientCode, clientCode ? clientCode : "");
    body->marketBit = MarketToBit(market, secKind);
    SetFixedChars(body->settlement, SettlementText(settlement));
    body->money = 0;
    body->oldMoney = 0.0;
    body->newMoney = 0.0;
    const std::string_view code = secCode ? secCode : "";
    // A null or empty code is replaced by kNoSecurityCode, so the field is not left blank.
    SetFixedChars(body->secCode, code.empty() ? kNoSecurityCode : code);
    body->oldQuantity = oldQuantity;
    body->newQuantity = newQuantity;
}

const char* SettlementText(uint8_t index) {
    static constexpr const char* kTexts[] = {"C", "T0", "Y0", "Y1", "Y2", "Y3", "R", "W"};
    // Index 2 gives "Y0" and index 7 gives "W"; from 8 on there is no entry and the result is
    // "--".
    return index < std::size(kTexts) ? kTexts[index] : "--";
}

// Events already queued for this id go too, so a later TakeEvents does not deliver to a subscriber
// that has left.
void CCacheEvents::UnsubscribeEvents(int32_t id) {
    std::erase_if(m_subscribers, [id](const auto& entry) { return entry.first.id == id; });
    std::erase_if(m_queue, [id](const CCacheEvent& event) { return event.subscriber == id; });
}

std::vector<std::pair<int32_t, uint64_t>> CCacheEvents::SubscribersOf(int32_t client, uint32_t kind) const {
    std::vector<std::pair<int32_t, uint64_t>> found;
    const int32_t k = static_cast<int32_t>(kind);
    // Relies on the map being ordered by client, then kind, then id. Starting at the smallest
    // int32_t id includes negative ids, and the loop ends at the first other client or kind.
    for (auto it = m_subscribers.lower_bound({client, k, std::numeric_limits<int32_t>::min()});
         it != m_subscribers.end() && it->first.client == client && it->first.kind == k; ++it) {
        found.emplace_back(it->first.id, it->second);
    }
    return found;
}

// The client comes before the kind in the map's order, so entries of one kind are scattered and
// the whole map is scanned.
std::vector<std::pair<CEventSubscription, uint64_t>> CCacheEvents::SubscriptionsOf(uint32_t kind) const {
    std::vector<std::pair<CEventSubscription, uint64_t>> found;
    for (const auto& [key, pointer] : m_subscribers)
        if (key.kind == static_cast<int32_t>(kind)) found.emplace_back(key, pointer);
    return found;
}

void CCacheEvents::QueueEvent(CCacheEvent event) {
    // A full queue loses its oldest event to make room, so the new one is always stored.
    if (m_queue.size() >= kMaxQueuedEvents) {
        m_queue.erase(m_queue.begin());
        // The flag limits the warning to the first drop, as a reader that has stopped would
        // otherwise cause a log line for each event.
        if (!m_eventsDropped) {
            // Kind only: a body may hold a password result's text.
            XCLOG(xclog::warning) << "Cache events: the queue holds " << kMaxQueuedEvents
                                  << " events not taken, the oldest are dropped (kind " << event.kind << " queued)";
            m_eventsDropped = true;
        }
    }
    m_queue.push_back(std::move(event));
    // Counts events ever queued, including those dropped or taken since, so it can exceed the
    // queue's size.
    ++m_queuedTotal;
}

// Hands over the whole queue by swap, without copying events. When nothing is queued, out is
// emptied and the result is false.
bool CCacheEvents::TakeEvents(std::vector<CCacheEvent>& out) {
    out.clear();
    if (m_queue.empty()) return false;
    out.swap(m_queue);
    m_queue.clear();
    return true;
}

bool CCacheEvents::PutTemplateEvent(uint8_t id, uint64_t pointer, int32_t subscriber) {
    CCacheEvent event(kEventTemplate, pointer, subscriber);
    // The dereference relies on the constructor having made this body for kEventTemplate.
    event.Body<CTemplateEventBody>()->templateId = id;
    QueueEvent(std::move(event));
    return true;
}

bool CCacheEvents::QueueTemplateEvent(uint8_t id) {
    bool queued = false;
    // The put stands before the || so that it runs for each subscriber; the other way round, the
    // first success would skip the rest.
    for (const auto& [subscriber, pointer] : SubscribersOf(kAllClients, kEventTemplate))
        queued = PutTemplateEvent(id, pointer, subscriber) || queued;
    return queued;
}

// Queues an event with no body under the same kind as the records, so the receiver knows the end
// of the snapshot by HasBody being false.
bool CCacheEvents::PutSnapshotEndEvent(uint32_t kind, uint64_t pointer, int32_t subscriber) {
    QueueEvent(CCacheEvent(kind, pointer, subscriber, true));
    return true;
}

// Keeps the order of first appearance: A, B, A comes back as A, B. The deferred list is empty
// afterwards.
std::vector<CDeferredEvent> CCacheEvents::TakeDeferredEvents() {
    std::vector<CDeferredEvent> taken;
    // An item deferred for several subscribers is retried once: the retry
    // serves them all.
    for (const CDeferredEvent& entry : m_deferred)
        if (std::find(taken.begin(), taken.end(), entry) == taken.end()) taken.push_back(entry);
    m_deferred.clear();
    return taken;
}

bool CCacheEvents::PutPasswordResultEvent(uint8_t result, const char* text, uint32_t kind) {
    const auto isResult = [kind](const CCacheEvent& e) { return e.kind == kind && e.subscriber == -1; };
    // Results have their own limit, counted over events of this kind with subscriber -1. The queue
    // is in order of arrival, so the first match erased is the oldest result.
    if (static_cast<std::size_t>(std::count_if(m_queue.begin(), m_queue.end(), isResult)) >= kPasswordResultsKept) {
        m_queue.erase(std::find_if(m_queue.begin(), m_queue.end(), isResult));
        if (!m_passwordResultsDropped) {
            XCLOG(xclog::warning) << "Password change results: only the last " << kPasswordResultsKept
                                  << " are kept, the older ones are dropped";
            m_passwordResultsDropped = true;
        }
    }
    CCacheEvent event(kind, 0, -1);
    if (CPasswordResultBody* body = event.Body<CPasswordResultBody>()) {
        // The server's result text has 12 characters.
        SetFixedChars(body->text, text ? text : "", 12);
        body->result = result;
    }
    // The general queue limit still applies here, so a result can also be pushed out by other
    // events.
    QueueEvent(std::move(event));
    return true;
}

}  // namespace qxa
