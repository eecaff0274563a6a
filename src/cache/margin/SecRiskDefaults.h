#pragma once
// The completion of a security's risk record from the security alone, where
// no client and no risk template say more. No lock: the caller's copy of the
// security and its own record.
#include "cache/margin/SecRiskParams.h"
#include "model/Pit.h"
#include "model/SecurityData.h"

namespace qxa {

// Fills only what the record lacks: a coefficient of 0 (with its reserve) takes
// the security's base coefficient (hundredths of a percent: 10000 is 1.0); the
// two percentages and the derivatives flag as CSecRiskParams::FillDefaults;
// a flag not set the security's own right, tradeable only when the board of
// `pit` (none: any) is one of the security's.
void CompleteCoefficients(const CSecurityData& security, const CPit* pit, CSecRiskParams& record);

}  // namespace qxa
