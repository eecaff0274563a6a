#pragma once
// The kinds that have a body, under the names their log texts use.
#include <cstdint>
#include <string_view>

namespace qxa {

// "TRN_NEWORDER" and so on; empty for a kind without a body.
std::string_view TransactionWireName(uint8_t kind);
// The text logged and thrown when the kind's body does not fit the request
// ("RQ_TRANSACT TRN_NEWORDER send failed"); empty for a kind without a body.
std::string_view BodyFailureText(uint8_t kind);

}  // namespace qxa
