#include "tradeclient/session/PasswordChange.h"

#include <algorithm>
#include <vector>

#include "crypto/Sha1.h"
#include "tradeclient/session/GatedRun.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

constexpr RequestRule kChangePwdRule{kGateSession | kGateSnapshot, OnRequestError::EndSession, 1};
constexpr uint32_t kAnswerTextMax = 65520;
constexpr uint8_t kStatusWithText = 2;

// The key of a password field: its text up to a terminator or its last byte.
struct FieldKey {
    std::array<uint8_t, 32> key{};
    explicit FieldKey(const std::array<char, kPasswordFieldSize>& field) {
        std::array<char, kPasswordFieldSize + 1> text{};
        std::copy(field.begin(), field.end(), text.begin());
        crypto::PasswordKey(text.data(), key.data());
        WipeBytes(text.data(), text.size());
    }
    ~FieldKey() { WipeBytes(key.data(), key.size()); }
    FieldKey(const FieldKey&) = delete;
    FieldKey& operator=(const FieldKey&) = delete;
};

}  // namespace

int32_t ChangePassword(CTSClient& session, ChangePwdRecord& record) {
    bool handedOver = false;
    const int32_t status = GatedRun(session, kChangePwdRule, kChangePwdNotSent,
                                    [&] { return ChangePwdRequest(session, record, &handedOver); });
    // A failure after the request left says nothing of what the server did with it.
    return status == kChangePwdNotSent && handedOver ? kChangePwdUnknown : status;
}

int32_t ChangePwdRequest(CTSClient& session, ChangePwdRecord& record, bool* handedOver) {
    CWriteGuard guard(session.GetLock());
    CSocketStream& stream = session.Stream();
    stream.Reset(true);
    bool written = false;
    {
        const FieldKey oldKey(record.szOldPWD);
        const FieldKey newKey(record.szNewPWD);
        written = stream.WriteBytes(kPasswordFieldSize, oldKey.key.data(), false) &&
                  stream.WriteBytes(8, record.byOldTM.data(), false) &&
                  stream.WriteBytes(kPasswordFieldSize, newKey.key.data(), false) &&
                  stream.WriteBytes(8, record.byNewTM.data(), false);
    }
    if (!written) session.Fail("RQ_CHANGE_PWD send failed", true);
    stream.ResetWrite();
    if (handedOver) *handedOver = true;
    const int32_t length = session.ExecuteRequest(RQ_CHANGE_PWD, "RQ_CHANGE_PWD", kSessionTimeout);
    uint8_t status = 0;
    if (!IsAnswer(kChangePwdRule, length) || !stream.ReadByte(status))
        session.Fail("RQ_CHANGE_PWD incorrect server buffer", true);
    if (status == kStatusWithText) {
        std::vector<char> text(kAnswerTextMax + 1);
        if (!stream.ReadString(kAnswerTextMax, text.data()))
            session.Fail("RQ_CHANGE_PWD incorrect server buffer 2", true);
        record.resultText = text.data();
    }
    return status;
}

}  // namespace qxa
