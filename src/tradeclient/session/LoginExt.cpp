// The second login step: RQ_LOGIN_EXT opens it, asks how it stands and
// submits the code the user typed. The client keeps no state of the step; the
// dispatcher walks it with the actions the server answers.
#include "tradeclient/session/LoginExt.h"

#include <array>
#include <cstring>
#include <stdexcept>

#include "model/LoginExtParams.h"
#include "tradeclient/session/GatedRun.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

constexpr int32_t kKindWithValue = 4;
constexpr int32_t kActionWithValue = 7;
constexpr int32_t kActionsKnown = 8;  // actions 0 to 7
// The step runs before the session's gates open.
constexpr RequestRule kLoginExtRule{kGateNone, OnRequestError::EndSession};

}  // namespace

uint32_t LoginExt(CTSClient& session, CLoginExtParams& record) {
    return GatedRun(session, kLoginExtRule, uint32_t{0}, [&] { return LoginExtRequest(session, record); });
}

uint32_t LoginExtRequest(CTSClient& session, CLoginExtParams& record) {
    CWriteGuard guard(session.GetLock());
    CTSCache& cache = session.GetCache();
    CSocketStream& stream = session.Stream();
    stream.Reset(true);
    // The code is a secret: written untraced, never in a dump.
    const std::size_t codeLength = strnlen(record.pin.data(), CLoginExtParams::kPinMax);
    bool written = stream.WritePacked32(record.kind) &&
                   stream.WriteBytes(static_cast<uint32_t>(codeLength), record.pin.data(), false) &&
                   stream.WriteByte(0);
    if (written && record.kind == kKindWithValue) written = stream.WritePacked32(record.value);
    if (!written) session.Fail("RQ_LOGIN_EXT send failed", true);
    stream.ResetWrite();

    const int32_t result = session.ExecuteRequest(RQ_LOGIN_EXT, "RQ_LOGIN_EXT", kLoginExtTimeoutMs);
    // A reply that closes the session still carries the answer.
    if (!IsAnswer(kLoginExtRule, result) && result != TS_ERR_BYE) return 0;

    int32_t action = -1, secondValue = -1;
    std::array<char, CLoginExtParams::kMessageMax + 1> message{};
    if (!stream.ReadPacked32(action)) session.Fail("RQ_LOGIN_EXT Read 1 failed", true);
    if (!stream.ReadPacked32(secondValue)) session.Fail("RQ_LOGIN_EXT Read 2 failed", true);
    if (!stream.ReadString(CLoginExtParams::kMessageMax, message.data()))
        session.Fail("RQ_LOGIN_EXT Read 3 failed", true);
    int32_t value = -1;
    if (action == kActionWithValue) {
        int32_t sent = 0;
        if (stream.ReadPacked32(sent)) {
            value = sent;
            cache.Write([&](CacheStores& s) { s.session.loginExtValue = static_cast<uint32_t>(sent); });
        }
    }
    if (action < 0 || action >= kActionsKnown) session.Fail("RQ_LOGIN_EXT Invalid action", true);
    record.status = action;
    record.secondValue = secondValue;
    record.value = value;
    record.SetMessage(message.data());
    return 1;
}

}  // namespace qxa
