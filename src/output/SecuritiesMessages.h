#pragma once
// The securities messages: `securities` with one `security` per instrument,
// for the securities a poll announced and for all the cache holds, and the
// details of one security, `sec_info`. Every text from the server is
// escaped. The writers take copies of the records, made under the cache's
// read lock, and keep nothing of the cache.
#include <cstdint>
#include <string>
#include <vector>

#include "cache/events/MainData.h"
#include "model/SecurityData.h"

namespace qxa {

class CTSCache;
class CTimeZoneNames;

// What the `security` element shows besides the record: the rights the cache
// gives it for no client in particular.
struct SecurityRights {
    bool tradeable = false;
    bool marketPermit = false;
};
SecurityRights SecurityRightsOf(const CTSCache& cache, uint16_t secid);

// The `security` element of a security a poll announced: empty when the
// security has no board (the element then stops after its start: nothing is
// written for it).
std::string WriteNewSecurityXml(const CSecurityData& security, const SecurityRights& rights, CTimeZoneNames* zoneNames);
// The `security` element in the order of the list of all securities, written
// also for a security without a board.
std::string WriteListedSecurityXml(const CSecurityData& security, const SecurityRights& rights,
                                   CTimeZoneNames* zoneNames);

// "<securities>" and the elements of the batch's new securities the cache
// holds; empty when none of them is held (no message is sent then).
std::string WriteNewSecuritiesMessage(const CTSCache& cache, const std::vector<CNewSecurity>& announced,
                                      CTimeZoneNames* zoneNames);
// "<securities>" with every security the cache holds, by market and code
// (also when it holds none).
std::string WriteAllSecuritiesMessage(const CTSCache& cache, CTimeZoneNames* zoneNames);

// The `sec_info` message of a security whose details have been loaded;
// `secidText` is the attribute's text as the caller gives it.
std::string WriteSecInfoMessage(const CSecurityData& security, const std::string& secidText);

}  // namespace qxa
