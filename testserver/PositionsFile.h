#pragma once
// The `<money>` section of the market file (MARKET.md): the clients' money and
// security positions, derivatives money, memberships in aggregate clients, the
// derivatives session and the page size of the holdings and limits replies,
// read after the clients and securities it names.
#include "testserver/MarketFileReader.h"
#include "testserver/MarketModel.h"

namespace qxa {

namespace testserver {

namespace marketfile {

// Fills `m.money` and `m.positions`; a fault is thrown as FileError with its line.
void ReadMoney(const Reader& r, const pugi::xml_node& section, MarketModel& m);

}  // namespace marketfile

}  // namespace testserver

}  // namespace qxa
