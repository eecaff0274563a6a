#pragma once
// The `<risk-templates>` section of the market file (MARKET.md): the template
// files the server holds, how they are cut into pieces and the changes it
// announces later. Template files are named relative to the market file.
#include <string>

#include "testserver/MarketFileReader.h"
#include "testserver/MarketModel.h"

namespace qxa {

namespace testserver {

namespace marketfile {

// Fills `m.riskTemplates`, reading each template file under `baseDir` (empty:
// the current directory) unless its name is absolute; a fault is thrown as
// FileError with its line.
void ReadRiskTemplates(const Reader& r, const pugi::xml_node& section, MarketModel& m, const std::string& baseDir);

}  // namespace marketfile

}  // namespace testserver

}  // namespace qxa
