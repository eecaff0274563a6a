#pragma once
// How the commands that take a list of securities read it: `security` children
// by market and code, `secid` children by number.
#include <cstdint>
#include <functional>
#include <optional>

#include <tinyxml.h>

#include "model/SecurityData.h"

namespace qxa {

class CommandContext;

// Each `security` child with a `market` and a `seccode` text, in document
// order: a market that is not a number or not a byte, and a security the cache
// does not hold, are told to the client as an error (and logged) and skipped;
// `found` gets each security held, and false from it stops the walk (and the
// answer is false).
bool ForEachSecurityByMarketCode(CommandContext& context, const TiXmlElement& command,
                                 const std::function<bool(const CSecurityData&)>& found);

// The secid of a text of digits; none for 65535 and above (an id is 16 bits and
// 65535 names none: a longer number names no security rather than another one
// cut to 16 bits). The text must be all digits.
std::optional<uint16_t> SecIdOfDigits(const char* digits);

}  // namespace qxa
