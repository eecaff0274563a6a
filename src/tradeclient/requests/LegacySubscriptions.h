#pragma once
// The older forms of the subscription requests an automation host may use:
// one item at a time, the whole set sent again with the candle histories of
// the boards whose trades are subscribed, and a change of the quotations of
// two lists of securities (through the pending list of SubscriptionRequests.h).
#include <cstdint>
#include <vector>

#include "model/SubscribeItem.h"

namespace qxa {

class CTSClient;

// Adds the item's changes to its board's counts as they are (only while the
// session is established, for a security the cache holds) and, when the
// board's set of kinds changes, sends that one entry; before the first
// snapshot the change waits in the pending list instead. Always 1; a failed
// exchange goes on to the caller.
int32_t SubscribeOne(CTSClient& session, const CSubscribeItem& item);

// Sends every current subscription again (a reply that carries data is
// "RQ_SUBSCRIBE incorrect server response"), then RQ_HISTORY (11) for each
// candle kind in use on the primary board of a security whose trades are
// subscribed. A failure runs the request failure handling.
void ResubscribeAll(CTSClient& session);

// A security and a board.
struct CSecBoard {
    uint16_t secid = 0;
    uint16_t board = 0;
};
// Quotations unsubscribed for the first list and subscribed for the second
// (the securities the cache does not hold are passed over); both lists are
// emptied.
void ChangeSubscriptions(CTSClient& session, std::vector<CSecBoard>& removals, std::vector<CSecBoard>& additions);

}  // namespace qxa
