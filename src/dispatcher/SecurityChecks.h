#pragma once
// Small questions about a security that the dispatcher answers from the cache.
#include <cstdint>

namespace qxa {

class CSecurityData;
class CTSCache;

// Whether the cache holds the security. The text form reads a decimal number
// and keeps its low 16 bits, as the commands give ids.
bool IsKnownSecurity(const CTSCache& cache, uint16_t secid);
bool IsKnownSecurity(const CTSCache& cache, const char* secidText);

// Whether the client's market may trade the security; false for a client the
// cache does not hold.
bool IsSecurityAllowedForClient(const CTSCache& cache, const CSecurityData& security, uint32_t client);

}  // namespace qxa
