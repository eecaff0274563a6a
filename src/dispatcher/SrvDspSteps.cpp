// The dispatcher's steps of one connection, as the connection states run them.
#include "dispatcher/SrvDsp.h"

namespace qxa {

bool CSrvDsp::PrepareConnection(const TiXmlElement& /*element*/, std::string& result) {
    result = "Not available";
    return false;
}
bool CSrvDsp::Init() { return false; }
int32_t CSrvDsp::Login(int32_t /*mode*/) { return kLoginFailed; }
bool CSrvDsp::IsAuthComplete() const { return true; }
bool CSrvDsp::IsSmsAuth() const { return m_connectionSetup.options.smsAuth; }
bool CSrvDsp::LoginExt(uint32_t /*kind*/, int32_t& /*status*/) { return false; }
bool CSrvDsp::HasPushPeriods() const { return GetUnitedLimitsPushPeriod() != 0 || GetPositionsPushPeriod() != 0; }
void CSrvDsp::StartTaskRunner() {}
void CSrvDsp::StopTaskRunnerAndClearPushes() {}
bool CSrvDsp::LoadStaticData() { return false; }
void CSrvDsp::SendMarkets() {}
void CSrvDsp::SendBoards() {}
void CSrvDsp::SendCandleKinds() {}
void CSrvDsp::SendPendingPositions() {}
void CSrvDsp::ReadyLoop(platform::Event& /*shutdown*/) {}
void CSrvDsp::Logout(bool /*force*/) {}
void CSrvDsp::DumpStreamTrace() {}
void CSrvDsp::ReportWorkUpFailure(std::string_view /*what*/) {}
void CSrvDsp::SendStatusMessage(std::string_view text) { m_channel.Push(ClientMessage(std::string(text), 1)); }
void CSrvDsp::OnCallbackAtom(CMainData& batch, bool snapshotEnd) { m_batchOutput.OnCallbackAtom(batch, snapshotEnd); }
void CSrvDsp::OnSnapshotDone() {}

void CSrvDsp::PostedRunner::SendServerStatus() {}
void CSrvDsp::PostedRunner::SendSecurities() {}
void CSrvDsp::PostedRunner::SendChangedPositions() {}
void CSrvDsp::PostedRunner::SendClientLimits(int64_t /*clientId*/) {}
void CSrvDsp::PostedRunner::SendMarkets() {}
void CSrvDsp::PostedRunner::DumpStreamTrace() {}

}  // namespace qxa
