#pragma once
// One client's risk record for one security, worked out in three ways: from
// its margin record (mct clients), from its portfolio summary, or from a
// portfolio calculation of the client or of its union. Each takes the cache's
// read lock for what it reads (the portfolio calculation itself runs after
// the lock is released) and the template store's after it; they only read.
#include <cstdint>

#include "cache/stores/TSCache.h"
#include "model/PacketClientEntry.h"

namespace qxa {

class CRiskTemplateStore;

// What a record is asked for: the bits of a packet item's kind byte.
inline constexpr uint8_t kRiskBalance = 1;    // the balance and the factors
inline constexpr uint8_t kRiskAmount = 2;     // the client's amount
inline constexpr uint8_t kRiskAmountNet = 4;  // the amount net of the requirement

// Each fills `out` (initialised by the caller, CPacketClientEntry::Init) and
// is true when the figures were worked out. False, `out` unchanged, for a
// client or a security the cache does not hold, and for a client the way
// cannot value (no margin record; nothing the portfolio could load).

// From the margin record: the balance of the record's position (factors 1.0);
// the amount is the record's money, less its RegT requirement when net, at
// least 0, times the first factor, truncated.
bool CalcClientSecurityRisk(const CTSCache& cache, const CRiskTemplateStore& templates, uint32_t clientId,
                            uint16_t secId, uint8_t flags, CPacketClientEntry& out);

// From the portfolio summary in the client's currency: the balance of the
// security's entry (factors its long and short coefficients, then 1.0, 1.0);
// the amount is the summary's value (net: its free amount S13) times the
// first factor, truncated, at least 0.
bool CalcClientSecurityRiskBySummary(const CTSCache& cache, const CRiskTemplateStore& templates, uint32_t clientId,
                                     uint16_t secId, uint8_t flags, CPacketClientEntry& out);

// From a portfolio calculation of the client (of its union when it has one)
// with the security listed: the holding's balance, rate and four base
// coefficients; the amount is the portfolio's value (net: the cover less the
// initial requirement, at least 0) times the first factor, rounded, at least 0.
bool CalcClientSecurityRiskByPortfolio(const CTSCache& cache, const CRiskTemplateStore& templates, uint32_t clientId,
                                       uint16_t secId, uint8_t flags, CPacketClientEntry& out);

}  // namespace qxa
