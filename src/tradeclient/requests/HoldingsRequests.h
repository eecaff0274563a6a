#pragma once
// RQ_CLIENT_HOLDINGS (42) and RQ_CLIENT_LIMITS (43): a client's derivatives
// holdings and money, and its limits, asked for on demand. A list the server
// sends in pages (a reply without the end record) is asked for again until
// the end record comes, a page brings nothing new or kMaxListPages pages have
// come; each page is one exchange, so no other request waits for the whole list.
#include <cstdint>
#include <optional>

#include "model/ClientHoldings.h"
#include "model/ClientLimits.h"

namespace qxa {

class CSocketStream;
class CTSClient;

inline constexpr uint32_t kMaxListPages = 64;

// Bits of the start-up flag word that switch groups of reply fields on.
inline constexpr uint16_t kStartupFlagExtras = 2;
inline constexpr uint16_t kStartupFlagLimits = 4;

// With the session established and the first snapshot accepted, the client's
// holdings, every page of them; none when the gate is closed (nothing is
// sent), the session is aborting, or a page failed (then the request failure
// handling has ended the session).
std::optional<CClientHoldings> GetClientHoldings(CTSClient& session, const CClientHoldingsRequest& request);
// The same for the client's limits.
std::optional<CClientLimits> GetClientLimits(CTSClient& session, const CClientLimitsRequest& request);

// One exchange, under the session's lock: the reply's page, none without
// sending when the session's abort event is set. Throws its label on a failure
// (logged with the stream's trace). The securities the page names that the
// cache does not know are inquired after it.
std::optional<CClientHoldings> ClientHoldingsRequest(CTSClient& session, const CClientHoldingsRequest& request);
CClientLimits ClientLimitsRequest(CTSClient& session, const CClientLimitsRequest& request);

// The reply readers, from the stream's cursor to the end of its data, into a
// result that holds the request's fields: nullptr, or the label of the field
// that could not be read (the result is then partly filled).
const char* ReadClientHoldingsReply(CSocketStream& stream, uint16_t startupFlags, CClientHoldings& result);
const char* ReadClientLimitsReply(CSocketStream& stream, uint16_t startupFlags, CClientLimits& result);

}  // namespace qxa
