#pragma once
// The request and the answer of one exchange of the second login step: what
// the client asks (kind, the code the user typed, a value for kind 4) and what
// the server answers (its action, a number and a text). The code is a secret:
// it is wiped when the record is reset or goes away.
#include <array>
#include <cstdint>
#include <string_view>

#include "model/FixedChars.h"
#include "model/SecretWipe.h"

namespace qxa {

struct CLoginExtParams {
    static constexpr std::size_t kPinMax = 12;
    static constexpr std::size_t kMessageMax = 256;

    // 0 poll how the step stands, 1 submit the code, 2 or 3 open the step (2 by
    // text message), 4 send `value`; -1 none.
    int32_t kind = -1;
    std::array<char, kPinMax + 1> pin{};
    int32_t value = -1;               // sent with kind 4; the server's value after action 7
    int32_t status = -1;              // the server's action, 0 to 7
    int32_t secondValue = -1;         // a number the server sends with the action
    std::array<char, 260> message{};  // the server's text, at most 256 characters
    int32_t spare = -1;

    CLoginExtParams() = default;
    CLoginExtParams(const CLoginExtParams&) = default;
    CLoginExtParams& operator=(const CLoginExtParams&) = default;
    ~CLoginExtParams() { WipePin(); }

    void Init() {
        WipePin();
        *this = CLoginExtParams{};
    }
    void WipePin() { WipeBytes(pin.data(), pin.size()); }
    // At most 12 characters of the code.
    void SetPin(std::string_view code) { SetFixedChars(pin, code, kPinMax); }
    void SetMessage(std::string_view text) { SetFixedChars(message, text, kMessageMax); }
};

// The name the session's login code uses for the same record.
using CLoginExtRecord = CLoginExtParams;

}  // namespace qxa
