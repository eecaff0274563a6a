#pragma once
// The `<accounts>` section of the market file and the `<client>` records of
// `<clients>` (MARKET.md): the accounts are read before the other sections so
// that a client may name a union or routing scheme wherever the section stands.
#include "testserver/MarketFileReader.h"
#include "testserver/MarketModel.h"

namespace qxa {

namespace testserver {

namespace marketfile {

// Fills `m.accounts`; a fault is thrown as FileError with its line.
void ReadAccounts(const Reader& r, const pugi::xml_node& section, MarketModel& m);
// One `<client>`, checked against the accounts and the markets read so far.
ClientRecord ReadClient(const Reader& r, const pugi::xml_node& e, const MarketModel& m);

}  // namespace marketfile

}  // namespace testserver

}  // namespace qxa
