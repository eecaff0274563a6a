#pragma once
// What must hold of the cache's order store whatever the server sent: every
// order is kept under its own id and with a security, its texts stay within
// their bounds, and every index names a stored order. Aborts when one fails.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cache/stores/CacheStores.h"
#include "cache/stores/OrderPredicates.h"
#include "cache/stores/OrderStore.h"

namespace fuzzcheck {

template <std::size_t N>
void CheckTerminated(const std::array<char, N>& text) {
    if (std::memchr(text.data(), 0, N) == nullptr) std::abort();
}

inline void CheckOrderStore(const qxa::CacheStores& s) {
    const qxa::COrderStore& orders = s.orders;
    for (const auto& [key, order] : orders.All()) {
        if (static_cast<uint32_t>(key) != order.transactionId) std::abort();
        // The order events never keep the removal marker as a security; a
        // report's order copies the report's security as it came.
        if (order.body.secId == 65535 && !qxa::IsReportKind(order.kind)) std::abort();
        CheckTerminated(order.author);
        CheckTerminated(order.route);
        CheckTerminated(order.body.brokerRef);
        CheckTerminated(order.body.settleCode);
        if (order.result.size() > 512) std::abort();
    }
    for (const auto& [client, ids] : orders.ClientEntries()) {
        for (const uint32_t id : ids) {
            const qxa::CTradeOrder* order = orders.Find(id);
            if (order == nullptr || static_cast<uint32_t>(order->body.client) != client) std::abort();
        }
    }
    for (const auto& [number, id] : orders.NumberEntries()) {
        if (orders.Find(id) == nullptr) std::abort();
    }
    for (const auto& [key, entry] : orders.ActiveEntries()) {
        const qxa::CTradeOrder* order = orders.Find(static_cast<uint32_t>(key.transactionId));
        if (order == nullptr || !qxa::InActiveIndexes(*order)) std::abort();
    }
    for (const auto& [key, balance] : orders.PriceEntries()) {
        if (orders.Find(static_cast<uint32_t>(key.transactionId)) == nullptr) std::abort();
    }
}

}  // namespace fuzzcheck
