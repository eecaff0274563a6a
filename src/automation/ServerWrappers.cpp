/*
 * Wraps single server requests for the automation interface. Each wrapper hands GatedRun the gates
 * it needs, whether a failure ends or keeps the session, a fallback result and the request itself.
 * The request's own answer is returned when it runs through, so callers see a plain value instead
 * of an exception.
 */
#include "automation/ServerWrappers.h"

#include "automation/WrapperRules.h"
#include "tradeclient/requests/IndexListRequest.h"
#include "tradeclient/requests/MarginPosRequests.h"
#include "tradeclient/requests/OptionFamilyRequests.h"
#include "tradeclient/requests/ServerConfigRequests.h"
#include "tradeclient/requests/SettleCodeRequests.h"
#include "tradeclient/requests/SubscriptionRequests.h"
#include "tradeclient/requests/TickListRequests.h"

namespace qxa::automation {

bool GetServerConfig(CTSClient& session, const char* name, CServerConfig& out) {
    return GatedRun(session, EndsSession(kSessionAndSnapshot), false,
                    [&] { return GetConfigRequest(session, name, out); });
}

uint16_t AttachClient(CTSClient& session, const char* clientCode, uint8_t flag, std::string& message) {
    return GatedRun(session, KeepsSession(kGateSession), kAttachNotRead,
                    [&] { return AttachClientRequest(session, clientCode, flag, message); });
}

void SubscribeRpsRepo(CTSClient& session, uint8_t mode) {
    // The comma expression drops the request's result and yields 1, which gives the lambda an int
    // like the fallback 0. Neither reaches the caller.
    GatedRun(session, KeepsSession(kGateSession), 0, [&] { return RpsRepoSubscribeRequest(session, mode), 1; });
}

bool RequestNotSupported(CTSClient& session, uint32_t code, std::string& text) {
    return GatedRun(session, EndsSession(kGateSnapshot), false,
                    [&] { return NotSupportedRequest(session, code, text); });
}

uint8_t GetFamilyOptions(CTSClient& session, const CFamilyOptionsRequest& request, std::string& text) {
    // The cast and the typed zero keep the request's result and the fallback the same type.
    return GatedRun(session, EndsSession(kGateSnapshot), uint8_t{0},
                    [&] { return static_cast<uint8_t>(FamilyOptionsRequest(session, request, text)); });
}

uint32_t GetTicks(CTSClient& session, CTicksRequest& request) {
    // This wrapper asks for no gate. The request object is passed by reference, so TicksRequest
    // works on the caller's own.
    return GatedRun(session, KeepsSession(kGateNone), uint32_t{0}, [&] { return TicksRequest(session, request); });
}

std::optional<std::vector<CSettleCodeRecord>> GetSettleCodes(CTSClient& session, int32_t flag) {
    using Result = std::optional<std::vector<CSettleCodeRecord>>;
    // The fallback is an optional without a value, which a caller can tell from a list that holds
    // no records.
    return GatedRun(session, EndsSession(kSessionAndSnapshot), Result(),
                    [&] { return Result(SettleCodeRequest(session, flag)); });
}

std::optional<CSecSettleCodes> GetSecSettleCodes(CTSClient& session, const CSecSettleCodes& record) {
    using Result = std::optional<CSecSettleCodes>;
    return GatedRun(session, EndsSession(kSessionAndSnapshot), Result(),
                    [&] { return Result(SecSettleCodeRequest(session, record)); });
}

bool GetFondPortfolio(CTSClient& session, CFondPortfolio& record) {
    return GatedRun(session, EndsSession(kSessionAndLoaded), false,
                    [&] { return FondPortfolioRequest(session, record); });
}

uint8_t GetIndexList(CTSClient& session, std::vector<CIndexRecord>* out) {
    // Either loaded reference data or the refresh override is enough. That choice is tested here,
    // and only the session gate is left to GatedRun. A null out also returns 0 before anything is
    // sent.
    if (!out || !(session.IsReferenceDataLoaded() || session.RefreshOverridden())) return 0;
    return GatedRun(session, EndsSession(kGateSession), uint8_t{0},
                    [&] { return static_cast<uint8_t>(IndexListRequest(session, out)); });
}

}  // namespace qxa::automation
