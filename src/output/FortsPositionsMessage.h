#pragma once
// The derivatives holdings of a client as the server answered them: one
// forts_position per position, then forts_money, forts_collaterals and
// spot_limit, the body of a "positions" message (kind 5).
#include <cstdint>
#include <string>
#include <vector>

#include "model/ClientHoldings.h"
#include "model/ClientRecord.h"

namespace qxa {

class CTSCache;

struct FortsPositionsText {
    std::string body;  // empty when there is nothing to say
    // Securities of the positions that the cache does not know.
    std::vector<uint16_t> unknownSecurities;
};

// `client` is the client asked for; a position or the money of another client
// of the answer shows that client's code as the cache holds it (empty when it
// does not). The list ends at its end record or at a position without a
// security. Every text is escaped.
FortsPositionsText WriteFortsPositionsXml(const CTSCache& cache, const CClient& client, const CClientHoldings& reply);

// A client of kind mct has no derivatives holdings to ask for.
bool WantsHoldings(const CClient& client);

}  // namespace qxa
