#pragma once
// The `<edp-rates>` section of the market file (MARKET.md): the EDP rate
// records every snapshot carries after the securities.
#include "testserver/MarketFileReader.h"
#include "testserver/MarketModel.h"

namespace qxa {

namespace testserver {

namespace marketfile {

// Fills `m.edpRates`; a fault is thrown as FileError with its line.
void ReadEdpRates(const Reader& r, const pugi::xml_node& section, MarketModel& m);

}  // namespace marketfile

}  // namespace testserver

}  // namespace qxa
