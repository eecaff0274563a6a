#pragma once
// The change of the trader's password on the server (RQ_CHANGE_PWD): each
// password goes as the first 20 bytes of its key, never as text.
#include <array>
#include <cstdint>
#include <string>

#include "model/SecretWipe.h"

namespace qxa {

class CTSClient;

inline constexpr std::size_t kPasswordFieldSize = 20;

// What the change_pass command hands over; both passwords are wiped with it.
struct ChangePwdRecord {
    std::array<char, kPasswordFieldSize> szOldPWD{};  // zero-padded, no terminator when full
    std::array<uint8_t, 8> byOldTM{};
    std::array<char, kPasswordFieldSize> szNewPWD{};
    std::array<uint8_t, 8> byNewTM{};
    std::string resultText;  // the server's text of a refusal with status 2

    ChangePwdRecord() = default;
    ChangePwdRecord(const ChangePwdRecord&) = delete;
    ChangePwdRecord& operator=(const ChangePwdRecord&) = delete;
    ~ChangePwdRecord() {
        WipeBytes(szOldPWD.data(), szOldPWD.size());
        WipeBytes(szNewPWD.data(), szNewPWD.size());
    }
};

// The server's status: 0 changed, 1 wrong old password, 2 refused with a text.
inline constexpr int32_t kChangePwdChanged = 0;
inline constexpr int32_t kChangePwdWrongOld = 1;
// Nothing was changed because nothing was asked: no session, no accepted
// snapshot, or the request could not be written.
inline constexpr int32_t kChangePwdNotSent = -1;
// The request went to the server and the exchange failed after it (a time-out,
// a lost connection, a malformed reply): the server may have taken the new
// password. The session then ends.
inline constexpr int32_t kChangePwdUnknown = -2;

// Sends the change while the session is established and the snapshot accepted:
// the server's status (any other value it sends comes back as it is),
// kChangePwdNotSent or kChangePwdUnknown.
int32_t ChangePassword(CTSClient& session, ChangePwdRecord& record);
// The exchange; it takes the lock itself. `handedOver`, when given, is set once
// the request goes to the executor: from then on the server may have it. Throws
// "RQ_CHANGE_PWD send failed", "RQ_CHANGE_PWD incorrect server buffer",
// "RQ_CHANGE_PWD incorrect server buffer 2" or the executor's failure.
int32_t ChangePwdRequest(CTSClient& session, ChangePwdRecord& record, bool* handedOver = nullptr);

}  // namespace qxa
