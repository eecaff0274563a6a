#pragma once
// The securities inquiry: the securities the readers met without knowing them.
#include <cstdint>
#include <vector>

namespace qxa {

class CMainData;
class CTSClient;

inline constexpr uint32_t kEveryClient = 0xFFFFFFFFu;

// Rounds of one inquiry or details request at most.
inline constexpr uint32_t kMaxInquiryRounds = 32;

// Asks the server for the securities the readers met without knowing them
// (the cache's waiting ids), stores what comes (announced in the batch when
// one is given), logs and drops the ids that did not come, then replays the
// operations kept back for the securities that are now held. The number
// of securities received. Nothing is sent without a session; a failed
// exchange runs the request-failure handling.
int32_t InquirePendingSecurities(CTSClient& session, CMainData* batch);
// Puts the unknown securities of the client's security positions (every
// client's for kEveryClient) into the inquiry set and, when there were any,
// inquires them. How many were put in; -1 when that failed (the session's
// request-failure handling has run).
int32_t InquireSecurity(CTSClient& session, uint32_t client);
// The exchanges of one inquiry: the ids received, in the order they came.
// Each round asks only for the ids still missing and the inquiry ends after
// a reply that brings none of them, or after kMaxInquiryRounds. Throws on a
// failed exchange or a malformed reply.
std::vector<uint16_t> InquireSecurityRequest(CTSClient& session, const std::vector<uint16_t>& ids, CMainData* batch);

}  // namespace qxa
