#pragma once
// The test server's own answer to RQ_MARGIN_POS_EX (105) when a test set no
// reply for it: no margin money and an empty position in every security asked
// for, in the order asked, then the end of the list.
#include <cstdint>
#include <vector>

namespace qxa::testserver {

// `body` is the request: the client id (packed), the flag byte, one 16-bit id
// per security. A body that cannot be read is answered with the money part and
// the end of the list alone.
std::vector<uint8_t> MarginPosExAnswer(const std::vector<uint8_t>& body);

}  // namespace qxa::testserver
