#pragma once
// The money_position lines of one money position of a client.
#include <string>
#include <string_view>

#include "cache/positions/Asset.h"
#include "model/ClientRecord.h"

namespace qxa {

// One line per register the position holds: with micexRegisters every register
// with its own figures and its name, otherwise only register 1 (T0), showing the
// sum of registers 0 to 2. Nothing for a position with nothing in registers 0 to 5.
// `currency` is the position's currency code as stored ("RUR" stays "RUR"); every
// text is escaped.
void AppendMoneyPositions(std::string& out, const CClient& client, std::string_view unionCode,
                          std::string_view currency, const CAsset& asset, bool micexRegisters);

}  // namespace qxa
