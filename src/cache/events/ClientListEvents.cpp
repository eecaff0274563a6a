/*
 * Builds the client, union and category-template events and appends them to the cache's event
 * queue, one per matching subscription. The Queue functions ask the subscriber table who wants the
 * kind and call the matching Put function for each, which fills a body and hands the event to the
 * queue. The caller must hold the cache's lock, as the queue and the subscriber table have none of
 * their own.
 */
#include "cache/events/ClientListEvents.h"

#include "cache/ops/ClientOps.h"
#include "cache/stores/CacheStores.h"
#include "model/FixedChars.h"

namespace qxa {

// The event is local until it is queued, so the early return for an unknown client drops it
// together with its body and the queue stays as it was.
bool PutClientEvent(CacheStores& stores, int32_t client, uint64_t pointer, int32_t id) {
    CCacheEvent event(kEventClient, pointer, id);
    CClientEventBody& body = *event.Body<CClientEventBody>();
    if (client == kAllClients) {
        body.allClients = 1;
    } else {
        const CClient* record = stores.clients.Find(static_cast<uint32_t>(client));
        if (!record) return false;
        SetFixedChars(body.clientCode, FixedCharsView(record->m_code));
    }
    stores.events.QueueEvent(std::move(event));
    return true;
}

bool QueueClientEvent(CacheStores& stores, int32_t client) {
    bool last = false;
    for (const auto& [id, pointer] : stores.events.SubscribersOf(kAllClients, kEventClient))
        last = PutClientEvent(stores, client, pointer, id);
    if (client != kAllClients) {
        for (const auto& [id, pointer] : stores.events.SubscribersOf(client, kEventClient))
            last = PutClientEvent(stores, client, pointer, id);
        return last;
    }
    // A change of the whole list also reaches those who follow one client, each told of its own
    // client. All-clients keys are skipped here because the first loop has already served them.
    for (const auto& [key, pointer] : stores.events.SubscriptionsOf(kEventClient))
        if (key.client != kAllClients) last = PutClientEvent(stores, key.client, pointer, key.id);
    return last;
}

bool PutUnionEvent(CacheStores& stores, const CUnionRecord& record, uint64_t pointer, int32_t id) {
    CCacheEvent event(kEventUnion, pointer, id);
    CUnionEventBody& body = *event.Body<CUnionEventBody>();
    body.unionCode = record.code;
    // Ends the text even when the record's code fills the whole array.
    body.unionCode.back() = 0;
    body.category = record.category;
    stores.events.QueueEvent(std::move(event));
    return true;
}

bool QueueUnionEvent(CacheStores& stores, const CUnionRecord& record) {
    bool queued = false;
    for (const auto& [id, pointer] : stores.events.SubscribersOf(kAllClients, kEventUnion))
        queued = PutUnionEvent(stores, record, pointer, id) || queued;
    return queued;
}

bool PutCategoryTemplateEvent(CacheStores& stores, uint8_t category, uint8_t templateId, uint64_t pointer, int32_t id) {
    CCacheEvent event(kEventUnionCategory, pointer, id);
    *event.Body<CCategoryTemplateBody>() = {category, templateId};
    stores.events.QueueEvent(std::move(event));
    return true;
}

bool QueueCategoryTemplateEvent(CacheStores& stores, uint8_t category, uint8_t templateId) {
    bool queued = false;
    for (const auto& [id, pointer] : stores.events.SubscribersOf(kAllClients, kEventUnionCategory))
        queued = PutCategoryTemplateEvent(stores, category, templateId, pointer, id) || queued;
    return queued;
}

}  // namespace qxa
