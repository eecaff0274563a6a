#pragma once
// The order as the order events carry it, and the figures that go with a
// server's denial reason, which the stop-order events and the transaction
// reply carry the same way.
#include <cstdint>
#include <string>

#include "model/SecurityData.h"
#include "model/TradeOrder.h"

namespace qxa {

class CSocketStream;
struct CEventContext;

// The server version from which a condition carries its one-cancels-all group.
inline constexpr uint32_t kVersionOcoGroup = 63;

// What decides the layout of an order body besides its own bytes.
struct OrderBodyFacts {
    uint32_t serverVersion = 0;  // the protocol version the server announced at login
    bool subbrokers = false;     // the server works with subbrokers: a denial carries their byte
};

// The facts of the reply's session: its cache's server version and its
// session record's subbroker switch.
OrderBodyFacts TakeOrderBodyFacts(CEventContext& c);

// Reads the figures of the denial reason `code`. With `subbroker` given it is
// set to 0 and, when the server works with subbrokers, read as one byte first.
// With `readFirst` off (the order events) codes 9, 17, 19 and 21 carry only
// the second figure. Code 30 carries a text, which goes to `text` when given.
// False when a field is missing or the code has no layout (0 and above 32).
bool GetResume(CSocketStream& stream, uint8_t code, uint8_t* subbroker, bool subbrokers, int64_t& first,
               int64_t& second, std::string* text, bool readFirst);

// The order body at the cursor into `order`: fields the body does not carry
// keep the values the record held (the cached copy or a blank record). False
// when not even the security id can be read. With no security (kNoSecurity)
// nothing more is read: event 58 removes the order with it. Any other
// shortfall fails the poll with its group's label. A security the cache does
// not know is registered for inquiry; the kind follows from the board and the
// quantity, the venue text from the client's routing scheme, the state class
// and the balance from the status.
bool ReadOrderBody(CEventContext& c, const OrderBodyFacts& facts, CTradeOrder& order);

// The state class of an order whose status an event set: 1 active or waiting,
// 2 matched, 8 watching, 4 anything else.
uint8_t StateClassOf(uint8_t status);

}  // namespace qxa
