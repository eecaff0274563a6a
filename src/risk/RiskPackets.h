#pragma once
// The risk packets of the cache: for a request item, a new item with its kind,
// security and client ids and one risk record per client id, in the same
// order. A record starts as CPacketClientEntry::Init makes it and is appended
// whether or not it could be filled.
#include "cache/stores/TSCache.h"
#include "risk/SecPacketItem.h"

namespace qxa {

class CRiskTemplateStore;

// Filled from the margin record for the mct clients (kind 4) only.
CSecPacketItem BuildMarginRiskPacket(const CTSCache& cache, const CRiskTemplateStore& templates,
                                     const CSecPacketItem& request);
// Filled from a portfolio calculation for every client the cache holds.
CSecPacketItem BuildPortfolioRiskPacket(const CTSCache& cache, const CRiskTemplateStore& templates,
                                        const CSecPacketItem& request);
// The same for the clients that have a union only.
CSecPacketItem BuildUnionRiskPacket(const CTSCache& cache, const CRiskTemplateStore& templates,
                                    const CSecPacketItem& request);

}  // namespace qxa
