#pragma once
// The message an order, report or cancel command answers with when the server
// refuses its transaction: a Russian text chosen by the refusal status, with the
// figures of the reply filled in. Texts are Windows-1251.
#include <cstdint>
#include <string>

namespace qxa {

// The text for `status` (1 to 32) into `out`, which is also returned.
// - `subbroker` not 0: the restriction is the subbroker's; statuses with a text of
//   their own for it take that one, the others are preceded by "Subbroker constrain: ".
// - `figureA`: an amount in hundredths (shown with two decimals, trailing zeros cut
//   to one), a price mantissa for statuses 23 and 24 (shown with `priceDecimals`) or
//   a count of lots.
// - `figureB`: a count, or tenths of a percent for status 32.
// - `serverText`: the server's own text, which status 30 shows; may be null.
// Any other status gives the text of a malformed request, without the prefix.
std::string& GetTransactionResultText(std::string& out, uint8_t status, uint8_t subbroker, int64_t figureA,
                                      int64_t figureB, const char* serverText, uint8_t priceDecimals);

}  // namespace qxa
