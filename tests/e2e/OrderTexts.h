#pragma once
// What the end-to-end tests of orders say and read: the sample market's ALFA
// on TQBR, the answer's transaction id, an order element's opening tag, the
// server's refusal 6 in the client's words.
#include <cstdint>
#include <string>

namespace e2e {

// ALFA on TQBR: two decimals, lot 10; its book rests bids from 150.20 down and offers from 150.30 up.
inline constexpr uint16_t kAlfa = 1;
inline constexpr uint16_t kTqbr = 1;
inline const char* const kAlfaOnTqbr = "<security><board>TQBR</board><seccode>ALFA</seccode></security>";

inline const char* const kNotAllowed = "<message>Транзакции не разрешены.</message>";

// The id of a success answer's transactionid attribute; -1 for any other answer.
inline int64_t TransactionId(const std::string& answer) {
    const std::string key = "transactionid=\"";
    const size_t at = answer.find(key);
    if (answer.find("success=\"true\"") == std::string::npos || at == std::string::npos) return -1;
    return std::stoll(answer.substr(at + key.size()));
}

inline std::string OrderTag(uint32_t id) { return "<order transactionid=\"" + std::to_string(id) + "\">"; }

}  // namespace e2e
