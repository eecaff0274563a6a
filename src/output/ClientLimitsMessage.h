#pragma once
// The limits message of one client as the server answered them (kind 6).
#include <cstdint>
#include <string>
#include <string_view>

#include "model/ClientLimits.h"

namespace qxa {

// <clientlimits client="CODE"> with the non-zero figures of each record of the
// client, in a fixed order (the collateral figures last), then
// </clientlimits>; also without any child. Records of another client are not
// shown; the list ends at its end record. The code is escaped.
std::string WriteClientLimitsXml(std::string_view clientCode, uint32_t clientId, const CClientLimits& reply);

}  // namespace qxa
