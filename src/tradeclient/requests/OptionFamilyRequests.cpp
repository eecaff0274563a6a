/*
 * Sends one option family query over the session's stream and copies the text that comes back; the
 * unsupported-request answer touches neither session nor stream.
 */
#include "tradeclient/requests/OptionFamilyRequests.h"

#include "tradeclient/session/RequestExchange.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr RequestRule kFamilyRule{kGateSnapshot, OnRequestError::EndSession, 0};
constexpr uint32_t kOptionsText = 512;

}  // namespace

bool FamilyOptionsRequest(CTSClient& session, const CFamilyOptionsRequest& request, std::string& text) {
    CWriteGuard guard(session.GetLock());
    RunExchange(session, kFamilyRule, RQ_FAMILIY_OPTIONS, "RQ_FAMILIY_OPTIONS", "RQ_FAMILIY_OPTIONS: send failed ",
                [&](CSocketStream& s) {
                    return s.WriteWord(request.familyId) && s.WriteString(6, request.code.data()) &&
                           s.WritePacked32(request.first) && s.WritePacked32(request.second);
                });
    // One zeroed byte beyond the 512 asked for, so the copy below finds an end even when the text
    // fills its whole limit.
    std::string buffer(kOptionsText + 1, '\0');
    NeedReply(session, session.Stream().ReadString(kOptionsText, buffer.data()), "RQ_FAMILY_OPTIONS: incorrect buffer");
    text.assign(buffer.c_str());
    // The result tells emptiness, not success: a failed exchange leaves by exception instead.
    return text.empty();
}

bool NotSupportedRequest(CTSClient&, uint32_t, std::string& text) {
    text = "Request not supported.";
    return false;
}

}  // namespace qxa
