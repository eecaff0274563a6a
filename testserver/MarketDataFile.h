#pragma once
// The `<market-data>` section of the market file (MARKET.md): read after the
// reference lists and securities it refers to.
#include "testserver/MarketFileReader.h"
#include "testserver/MarketModel.h"

namespace qxa {

namespace testserver {

namespace marketfile {

// Fills `m.marketData`; a fault is thrown as FileError with its line.
void ReadMarketData(const Reader& r, const pugi::xml_node& section, MarketModel& m);

}  // namespace marketfile

}  // namespace testserver

}  // namespace qxa
