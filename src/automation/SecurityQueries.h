#pragma once
// The security-list queries of the automation interface: each forwards to the
// cache's answer (SecurityListQueries.h, AutomationQueries.h) under its lock.
#include <cstdint>
#include <string>
#include <vector>

#include "cache/queries/SecurityListQueries.h"

namespace qxa {

class CTSClient;

namespace automation {

// The derivatives a list text selects ("FUT:*", "OPT:*" or board and code
// items) with their deposits: 0, -2005 with the refused item's text, -2000
// when nothing is selected.
int32_t SelectSecurities(CTSClient& session, const char* list, std::vector<CDepositEntry>& out, std::string& error);
// The client's rights on the listed securities: 0, -2005, -2000.
int32_t GetClientPositionsBySecList(CTSClient& session, const char* client, const char* list,
                                    std::vector<CRightsEntry>& out, std::string& error);
// The decimals and two trading values of a security by market bit and code:
// 0, or -2005 with text 10 ("szSecCode", "Market") or 8 ("Market").
int32_t GetSecurityParams(CTSClient& session, const char* code, uint32_t marketBit, std::string& error,
                          uint8_t& decimals, int32_t& first, int32_t& second);
// Kept for the interface: does nothing, 0.
int32_t GetReserved(CTSClient& session, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);

}  // namespace automation

}  // namespace qxa
