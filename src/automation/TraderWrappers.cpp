/*
 * Runs each trader, message and report request through GatedRun, with a rule that names its gates
 * and ends the session on an exception. The third argument is what the caller gets when the gate
 * is closed or the request fails; otherwise the request's own return value passes through, except
 * in UpdateSubscriptions, which makes its own.
 */
#include "automation/TraderWrappers.h"

#include "automation/WrapperRules.h"
#include "tradeclient/requests/ReportRequests.h"
#include "tradeclient/requests/TraderRequests.h"

namespace qxa::automation {

namespace {

constexpr RequestRule kTraderRule = EndsSession(kSessionAndSnapshot);
// The reports need the session alone, so they do not wait for an accepted snapshot as the trader
// requests do.
constexpr RequestRule kReportRule = EndsSession(kGateSession);

}  // namespace

// No value stands for a closed gate as well as for a failed request. The error text is handed to
// the request alone, so a closed gate leaves it as the caller set it.
std::optional<CValidateTrader> ValidateTrader(CTSClient& session, const CValidateTrader& request, std::string& error) {
    return GatedRun(session, kTraderRule, std::optional<CValidateTrader>(),
                    [&] { return ValidateTraderRequest(session, request, error); });
}

int32_t ChangeTraderPassword(CTSClient& session, CChangeTraderPwd& record) {
    return GatedRun(session, kTraderRule, int32_t{-1}, [&] { return ChangeTraderPwdRequest(session, record); });
}

// A 0 returned by the request itself looks the same to the caller as the failure value.
uint32_t GetClientList(CTSClient& session, CClientListRequest& record) {
    return GatedRun(session, kTraderRule, uint32_t{0}, [&] { return ClientListRequest(session, record); });
}

std::optional<CSecInitRecord> SecInitVerify(CTSClient& session, const CSecInitRecord& request, uint32_t owner) {
    return GatedRun(session, kTraderRule, std::optional<CSecInitRecord>(),
                    [&] { return SecInitVerifyRequest(session, request, owner); });
}

uint8_t SendTextMessage(CTSClient& session, CServerMessage& message) {
    return GatedRun(session, kTraderRule, uint8_t{0}, [&] { return SendMessageRequest(session, message); });
}

uint8_t GetReportInfo(CTSClient& session, CReportInfo& record) {
    return GatedRun(session, kReportRule, uint8_t{0}, [&] { return ReportInfoRequest(session, record); });
}

uint8_t GetReport(CTSClient& session, const CReportRequest& request) {
    return GatedRun(session, kReportRule, uint8_t{0}, [&] { return GetReportRequest(session, request); });
}

int32_t UpdateSubscriptions(CTSClient& session, std::vector<CSecBoard>& removals, std::vector<CSecBoard>& additions) {
    // The comma operator gives 1 as soon as ChangeSubscriptions returns, so a 0 here means that
    // the call threw.
    return GatedRun(session, EndsSession(kGateNone), int32_t{0},
                    [&] { return ChangeSubscriptions(session, removals, additions), int32_t{1}; });
}

}  // namespace qxa::automation
