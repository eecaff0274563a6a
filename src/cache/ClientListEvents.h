#pragma once
// The client events (kind 512) that tell subscribers the client list as a
// whole changed: after the category tables change, every client's template
// may be another. Nothing is queued without a subscriber.
#include <cstddef>
#include <cstdint>

namespace qxa {

struct CacheStores;

// Body of a client event: the all-clients flag (1: no code follows) and the
// client code in 13 bytes.
inline constexpr std::size_t kClientEventBodySize = 14;

// For kAllClients: one event for each all-clients subscriber, and for each
// subscriber of one client an event about that client; for a client id, the
// events of that client's and the all-clients subscribers. An unknown client
// gives no event.
void QueueAllKind512Events(CacheStores& stores, int32_t client);

}  // namespace qxa
