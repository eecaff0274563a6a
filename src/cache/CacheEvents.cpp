/*
 * Keeps subscriptions in a map ordered by client, kind and subscriber id, and a bounded queue of
 * events. A template event is built once per all-clients subscriber, with that subscriber's
 * pointer as its key, and goes through QueueEvent. Password results need no subscriber: they share
 * one fixed key and meet their own smaller limit before the general one. Each limit logs once,
 * until ClearQueue resets its flag.
 */
#include "cache/CacheEvents.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "common/Log.h"

namespace qxa {

void CCacheEvents::UnsubscribeEvents(int32_t id) {
    // The id is the last part of the key, so its entries lie scattered and the whole map is
    // scanned; the id's subscriptions for every client and kind go.
    std::erase_if(m_subscribers, [id](const auto& entry) { return entry.first.id == id; });
}

std::vector<std::pair<int32_t, uint64_t>> CCacheEvents::SubscribersOf(int32_t client, uint32_t kind) const {
    std::vector<std::pair<int32_t, uint64_t>> found;
    const int32_t k = static_cast<int32_t>(kind);
    // The lowest possible id makes the search land on the first entry of {client, kind}. Entries
    // of one pair are adjacent, so the loop can stop at the first key that differs.
    for (auto it = m_subscribers.lower_bound({client, k, std::numeric_limits<int32_t>::min()});
         it != m_subscribers.end() && it->first.client == client && it->first.kind == k; ++it) {
        found.emplace_back(it->first.id, it->second);
    }
    return found;
}

std::vector<std::pair<CEventSubscription, uint64_t>> CCacheEvents::SubscriptionsOf(uint32_t kind) const {
    std::vector<std::pair<CEventSubscription, uint64_t>> found;
    // Kind is the middle part of the key, so entries of one kind are not adjacent across clients
    // and no range search can find them.
    for (const auto& [key, pointer] : m_subscribers)
        if (key.kind == static_cast<int32_t>(kind)) found.emplace_back(key, pointer);
    return found;
}

void CCacheEvents::QueueEvent(CCacheEvent event) {
    if (m_queue.size() >= kMaxQueuedEvents) {
        // Making room before the push keeps the size from passing 65536.
        m_queue.erase(m_queue.begin());
        if (!m_eventsDropped) {
            // Kind only: a body may hold a password result's text.
            XCLOG(xclog::warning) << "Cache events: the queue holds " << kMaxQueuedEvents
                                  << " events not taken, the oldest are dropped (kind " << event.kind << " queued)";
            m_eventsDropped = true;
        }
    }
    m_queue.push_back(std::move(event));
}

bool CCacheEvents::QueueTemplateEvent(uint8_t id) {
    bool queued = false;
    for (const auto& [subscriber, pointer] : SubscribersOf(kAllClients, kEventTemplate)) {
        CCacheEvent event;
        event.kind = kEventTemplate;
        event.key = pointer;
        event.subscriber = subscriber;
        event.body.push_back(id);
        QueueEvent(std::move(event));
        queued = true;
    }
    return queued;
}

bool CCacheEvents::PutPasswordResultEvent(uint8_t result, const char* text, uint32_t kind) {
    constexpr uint64_t kKey = std::numeric_limits<uint64_t>::max();
    const auto isResult = [kind](const CCacheEvent& e) { return e.kind == kind && e.key == kKey; };
    // Counted before the new result is queued: with 16 of this kind held, the oldest goes and the
    // new one makes 16 again. The count also guarantees that find_if below finds an element to
    // erase. Results of another kind are counted apart.
    if (static_cast<std::size_t>(std::count_if(m_queue.begin(), m_queue.end(), isResult)) >= kPasswordResultsKept) {
        m_queue.erase(std::find_if(m_queue.begin(), m_queue.end(), isResult));
        if (!m_passwordResultsDropped) {
            XCLOG(xclog::warning) << "Password change results: only the last " << kPasswordResultsKept
                                  << " are kept, the older ones are dropped";
            m_passwordResultsDropped = true;
        }
    }
    CCacheEvent event;
    event.kind = kind;
    event.key = kKey;
    event.body.push_back(result);
    // The text goes in without its terminator; a null or empty text leaves a body of one byte.
    if (text) event.body.insert(event.body.end(), text, text + std::strlen(text));
    QueueEvent(std::move(event));
    return true;
}

}  // namespace qxa
