#pragma once
// The united portfolio record from a finished portfolio calculation: the
// portfolio total gives the top figures, the currency totals, asset totals,
// money holdings and security holdings the rows the section mask asks for.
// Amounts of the calculation are hundredths; the record's are currency units.
#include <cstdint>

#include "model/UnitedPortfolio.h"
#include "risk/PortfolioCalc.h"
#include "risk/PortfolioMarket.h"
#include "risk/RiskTemplate.h"

namespace qxa {

// Fills `record`'s figures and rows (its codes are the caller's). A security
// the market no longer holds is written under "???" with 0 decimals, a unit
// of 1 and no board currency.
void FillUnitedPortfolio(const CPortfolioCalc& calc, const CRiskTemplate& risk, const IPortfolioMarket& market,
                         uint32_t sections, CUnitedPortfolio& record);

}  // namespace qxa
