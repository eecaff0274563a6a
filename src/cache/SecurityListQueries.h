#pragma once
// The cache's queries for an automation host that select securities by a list
// text ("board:code" items separated by ','; the board "*" is any board): the
// deposits of derivatives, a client's rights, and the trading values of one
// security. They take the stores, not the cache: the caller holds the cache's
// lock (CTSCache::Read). A refusal writes its text, in the session's language,
// into `error` when one is given.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cache/CacheStores.h"
#include "cache/ClientRights.h"
#include "cache/HostQueryRecords.h"

namespace qxa {

// The list's items in order; empty items are passed over.
std::vector<std::string_view> SplitSecurityList(std::string_view text);

// The deposits of the listed securities of the market named "FORTS"; no text,
// an empty one, or the item "FUT:*" ("OPT:*") selects every future (option)
// of markets 4 and 5. 0 with one entry per security, in id order;
// kQueryNothingSelected when nothing is selected; kQueryBadParameter (text 27
// with "szSecList" and the item) for an item that is not "board:code" or
// names no such security.
int32_t GetDerivativesDeposits(const CacheStores& stores, const char* secList, std::string* error,
                               std::vector<CDepositEntry>& out);

// The client's rights (of the four) on the listed securities of any market.
// 0 with one entry per security, in id order; kQueryBadParameter for a client
// not known (text 8 with "szClient") or a bad item (text 27, as above; with an
// empty item for a list without any); kQueryNothingSelected when nothing is
// selected. `templateFlags` as GetSecurityRights.
int32_t GetClientSecurityRights(const CacheStores& stores, const char* clientCode, const char* secList,
                                std::string* error, std::vector<CSecurityRightsEntry>& out,
                                const TemplateFlagsFn& templateFlags = {});

// The security of the code on the market of the bit: 0 with its primary
// board's decimals (else its own) and its current price and rate. The code
// "USD000UTSTOM" on market 15, while the cache does not hold it, gives the
// EDP rate of "USD" as both values. kQueryBadParameter for a bit that is not
// a market's (text 8 with "Market") or no such security or rate (text 10 with
// "szSecCode" and "Market").
int32_t GetSecurityTradingInfo(const CacheStores& stores, const char* secCode, uint32_t marketBit, std::string* error,
                               CSecurityTradingInfo& out);

}  // namespace qxa
