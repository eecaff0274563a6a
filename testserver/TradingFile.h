#pragma once
// The `<orders>` section of the market file (MARKET.md): the resting orders the
// books start with, and the traders' US-form trades, reports, multileg orders
// and multileg trades, read after the securities they name.
#include "testserver/MarketFileReader.h"
#include "testserver/MarketModel.h"

namespace qxa {

namespace testserver {

namespace marketfile {

// Fills `m.orders`, `m.usTrades`, `m.reports`, `m.multilegOrders` and `m.multilegTrades`; a fault is thrown as
// FileError with its line.
void ReadOrders(const Reader& r, const pugi::xml_node& section, MarketModel& m);

}  // namespace marketfile

}  // namespace testserver

}  // namespace qxa
