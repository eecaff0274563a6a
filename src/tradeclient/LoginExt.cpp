// The second login step: RQ_LOGIN_EXT opens it, asks how it stands and
// submits the code the user typed. The client keeps no state of the step; the
// dispatcher walks it with the actions the server answers.
#include <array>
#include <cstring>
#include <stdexcept>

#include "model/LoginExtParams.h"
#include "tradeclient/TSClient.h"

namespace qxa {

namespace {
constexpr int32_t kKindWithValue = 4;
constexpr int32_t kActionWithValue = 7;
constexpr int32_t kActionsKnown = 8;  // actions 0 to 7
}  // namespace

uint32_t CTSClient::LoginExt(CLoginExtParams& record) {
    try {
        return LoginExtRequest(record);
    } catch (...) {
    }
    OnRequestFailure();
    return 0;
}

uint32_t CTSClient::LoginExtRequest(CLoginExtParams& record) {
    CWriteGuard guard(m_lock);
    m_stream.Reset(true);
    // The code is a secret: written untraced, never in a dump.
    const std::size_t codeLength = strnlen(record.pin.data(), CLoginExtParams::kPinMax);
    bool written = m_stream.WritePacked32(record.kind) &&
                   m_stream.WriteBytes(static_cast<uint32_t>(codeLength), record.pin.data(), false) &&
                   m_stream.WriteByte(0);
    if (written && record.kind == kKindWithValue) written = m_stream.WritePacked32(record.value);
    if (!written) Fail("RQ_LOGIN_EXT send failed", true);
    m_stream.ResetWrite();

    const int32_t result = ExecuteRequest(RQ_LOGIN_EXT, "RQ_LOGIN_EXT", kLoginExtTimeoutMs);
    // A reply that closes the session still carries the answer.
    if (result <= 0 && result != TS_ERR_BYE) return 0;

    int32_t action = -1, secondValue = -1;
    std::array<char, CLoginExtParams::kMessageMax + 1> message{};
    if (!m_stream.ReadPacked32(action)) Fail("RQ_LOGIN_EXT Read 1 failed", true);
    if (!m_stream.ReadPacked32(secondValue)) Fail("RQ_LOGIN_EXT Read 2 failed", true);
    if (!m_stream.ReadString(CLoginExtParams::kMessageMax, message.data())) Fail("RQ_LOGIN_EXT Read 3 failed", true);
    int32_t value = -1;
    if (action == kActionWithValue) {
        int32_t sent = 0;
        if (m_stream.ReadPacked32(sent)) {
            value = sent;
            m_cache.Write([&](CacheStores& s) { s.session.loginExtValue = static_cast<uint32_t>(sent); });
        }
    }
    if (action < 0 || action >= kActionsKnown) Fail("RQ_LOGIN_EXT Invalid action", true);
    record.status = action;
    record.secondValue = secondValue;
    record.value = value;
    record.SetMessage(message.data());
    return 1;
}

}  // namespace qxa
