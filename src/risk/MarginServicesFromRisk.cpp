/*
 * Connects the cache's margin calculation to the risk code by filling a set of callbacks. The
 * instrument callback resolves risk through the template store and converts the result; the other
 * two are plain functions that need no store.
 */
#include "risk/MarginServicesFromRisk.h"

#include "risk/OptionMath.h"
#include "risk/RegTCalc.h"
#include "risk/RiskClient.h"
#include "risk/RiskTemplateStore.h"

namespace qxa {

namespace {

// Keeps a coefficient nobody gave apart from one given as 0, which a bare number could not do.
std::optional<double> Given(const CRiskCoefficients& c, std::size_t i) {
    if (!c.Has(i)) return std::nullopt;
    return c.Value(i);
}

CInstrumentMarginRisk MarginRiskOf(const CInstrumentRisk& resolved) {
    CInstrumentMarginRisk risk;
    // A flag byte of 0 gives no right: every right stays allowed.
    if (resolved.flags.m_byte != 0) risk.flags = resolved.flags.m_byte;
    risk.longRate = Given(resolved.coefficients, kCoefLong);
    risk.shortRate = Given(resolved.coefficients, kCoefShort);
    risk.reserveLongRate = Given(resolved.coefficients, kCoefRLong);
    risk.reserveShortRate = Given(resolved.coefficients, kCoefRShort);
    return risk;
}

// The leg type passes through unsigned char so that a negative char is not sign-extended: -1
// becomes 255, not 4294967295.
RegTPosition PositionOf(const CRegTLeg& leg) {
    return RegTPosition(leg.code, leg.underlying, leg.buyOrders, leg.sellOrders, leg.quantity, leg.lotSize,
                        leg.optionValue, leg.price, leg.strike, leg.coefficientA, leg.coefficientB, leg.daysToExpiry,
                        static_cast<uint32_t>(static_cast<unsigned char>(leg.legType)));
}

}  // namespace

// Converts the legs in their order and calculates on the copies, so the caller's legs stay
// unchanged. A refusal gives no value, which differs from a requirement of 0.
std::optional<double> RegTRequirementOfLegs(const std::vector<CRegTLeg>& legs) {
    std::vector<RegTPosition> positions;
    positions.reserve(legs.size());
    for (const CRegTLeg& leg : legs) positions.push_back(PositionOf(leg));
    double maxReg = 0.0;
    // Dump level 0: no text lines are wanted here.
    if (!RegTCalc(positions, 0, &maxReg, nullptr)) return std::nullopt;
    return maxReg;
}

CMarginServices MarginServicesFromRisk(const CRiskTemplateStore& templates) {
    CMarginServices services;
    // The store is captured by reference, while the risk client is built anew for each call and
    // its address serves only that call.
    services.instrumentRisk = [&templates](uint8_t templateId, const CSecurityData& security, const CClient& client) {
        const CRiskClient riskClient = RiskClientOf(client);
        return MarginRiskOf(templates.GetInstrumentRisk(templateId, security, &riskClient));
    };
    services.regTRequirement = &RegTRequirementOfLegs;
    services.optionPrice = &BlackOptionValue;
    return services;
}

}  // namespace qxa
