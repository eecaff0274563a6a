#pragma once
// The `--market` file: an XML description of the scripted market (format in
// MARKET.md). A file that is not well formed, holds an unknown element or
// attribute, a value out of its range, a text too long for its field or not
// representable in Windows-1251, a repeated id or a reference to an id the file
// does not define is refused as a whole, with a message that names the line.
#include <string>
#include <string_view>

#include "testserver/MarketModel.h"

namespace qxa {

namespace testserver {

// False with `error` set ("line 12: <board id=\"3\">: ..."); `model` is left
// alone then. Files the market names (its risk templates) are read under
// `baseDir` (empty: the current directory).
bool ParseMarket(std::string_view xml, MarketModel& model, std::string& error, const std::string& baseDir = {});
// The same for a file, whose directory the files it names are read under; the
// message begins with the path.
bool LoadMarketFile(const std::string& path, MarketModel& model, std::string& error);

}  // namespace testserver

}  // namespace qxa
