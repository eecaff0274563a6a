#pragma once
// The margin services the cache's margin figures ask for, answered by the risk
// room: an instrument's flags and coefficients under the client's template,
// the RegT requirement of the client's legs, and the option price model.
#include "cache/margin/MarginServices.h"

namespace qxa {

class CRiskTemplateStore;

// The services over the template store, which must outlive them. They take the
// store's lock, which comes after the cache's, and nothing else.
CMarginServices MarginServicesFromRisk(const CRiskTemplateStore& templates);

// The RegT maximum requirement of the legs in currency units; none when the
// calculation refuses them (a negative order quantity).
std::optional<double> RegTRequirementOfLegs(const std::vector<CRegTLeg>& legs);

}  // namespace qxa
