#pragma once
// The market-data subscriptions of the session: the changes recorded per
// security and board, their sending with RQ_SUBSCRIBE, the quotations of the
// securities an inquiry brought, the re-sending of the whole set after a
// recovered connection, and RQ_RPSREPO_SUBSCR.
#include <cstdint>

#include "model/UniSec.h"

namespace qxa {

class CTSClient;

// Records one change in the pending list (completed against the cache: see
// RecordSubscriptionChange). Nothing is recorded while the session is not
// established, nor for a security or a board the cache does not hold. Always 1.
int32_t UpdateSubscription(CTSClient& session, const CUniSec& change);

// Sends the pending changes: 0 when they went out, -1 when nothing was sent
// (no session, no accepted snapshot, a session ending after a failed request)
// or the exchange failed (the session then ends). Without `changesOnly` the
// securities that gained a subscription but have no details yet are asked for.
int32_t Subscribe(CTSClient& session, bool changesOnly);

// Without `changesOnly` the pending candle changes go first (RQ_HISTORY_EXT)
// and the deals after the passes (RQ_GET_RPSREPO, DealLoading.h). The
// RQ_SUBSCRIBE passes; it takes the lock itself. False, nothing sent,
// while the session's abort event is signalled. Throws "RQ_SUBSCRIBE failed"
// or the executor's failure.
bool SubscribeRequest(CTSClient& session, bool changesOnly);

// The quotations of the kind-17 securities the inquiries brought since the
// last call, subscribed on their primary boards; the set is emptied.
void SubscribeNewSecurities(CTSClient& session);

// Sends the full state of every subscribed board again, counts unchanged: a
// server that resumed the session over a new connection may have lost them.
// 1 sent (or nothing to send), 0 not: the gates are closed or the exchange
// failed (the session then ends).
uint32_t ResendSubscriptions(CTSClient& session);

// One RQ_RPSREPO_SUBSCR with the mode byte. Throws "RQ_RPSREPO_SUBSCR send
// failed" or the executor's failure.
void RpsRepoSubscribeRequest(CTSClient& session, uint8_t mode);

}  // namespace qxa
