// The dispatcher's steps of one connection, as the connection states run them: the
// preparation on the connect command's thread, everything else on the WorkUp thread.
#include <exception>
#include <memory>
#include <string>

#include "cache/stores/TSCache.h"
#include "common/Log.h"
#include "common/XmlText.h"
#include "crypto/CryptoContext.h"
#include "dispatcher/LoginErrorText.h"
#include "dispatcher/PollHold.h"
#include "dispatcher/PositionDrains.h"
#include "dispatcher/ReadyLoopSteps.h"
#include "dispatcher/SnapshotRefresh.h"
#include "dispatcher/SrvDsp.h"
#include "model/LoginExtParams.h"
#include "output/MessageFragments.h"
#include "output/ReferenceMessages.h"
#include "platform/Tick.h"
#include "tradeclient/poll/MainRequest.h"
#include "tradeclient/poll/SecurityInquiry.h"
#include "tradeclient/poll/StaticDataLoad.h"
#include "tradeclient/session/LoginExt.h"

namespace qxa {

namespace {

using xclog::LogQuietly;

}  // namespace

bool CSrvDsp::PrepareConnection(const TiXmlElement& element, std::string& result) {
    platform::CriticalSectionLock lock(m_stateMutex);
    if (ParseConnectParams(*this, element, m_logDirectory, result) != kConnectParamsOk) return false;
    // Position reports from the start, or from the first snapshot's end on.
    m_changedClients.SetPositionsEnabled(m_connectionSetup.options.posAtStartup);
    return true;
}

bool CSrvDsp::Init() {
    LogQuietly(xclog::info, "Initializing dsp...");
    m_sessionRecord.downloader = &m_downloader;
    m_sessionRecord.tsClient = &m_tradeClient;
    m_sessionRecord.certClient = &m_certClient;
    if (m_notes.IsOn()) m_notes.Load();
    return true;
}

int32_t CSrvDsp::Login(int32_t mode) {
    LogQuietly(xclog::info, "Preparing for login...");
    // The news of an earlier session say nothing about this one.
    Cache().Write([](CacheStores& s) { s.news.Clear(); });
    CConnectParams params;
    // Ours until a login succeeds with it; from then on the trade client's, which
    // releases it when it closes.
    std::unique_ptr<CCryptoContext> context;
    std::string cryptoError;
    if (!CreateCryptoContext(m_sessionRecord, SetupOfConnection().csp, context, cryptoError)) {
        SendError(cryptoError);
        WipeConnectionSecrets();
        return kLoginFailed;
    }
    params.cryptoContext = context.get();
    params.downloader = &m_downloader;
    SetupOfConnection().settings.FillConnectParams(params);
    params.loginMode = static_cast<uint32_t>(mode);
    params.shortSaleCover = SetupOfConnection().options.shortSaleCover;
    LogQuietly(xclog::info, "Packet size: " + std::to_string(m_sessionRecord.packetSize));
    LogQuietly(xclog::info, "Logging in...");

    int32_t result = m_tradeClient.ConnectAndLogin(params);
    params.WipePassword();
    m_authComplete.store(params.authStatus != 2);
    std::string suffix;
    if (params.loginFlags & kLoginFlagIncompatible) {
        LogQuietly(xclog::warning, "Failed to login. Incompatible server version");
        if (result == 0) {
            // The session is up and the trade client holds the context: closing it
            // ends the session and releases the context the trade client owns.
            m_tradeClient.Close(params.loginMode, "Incompatible server version");
            (void)context.release();
        }
        result = kLoginFailed;
        suffix = kIncompatibleVersionSuffix;
    }
    if (result == 0) {
        (void)context.release();  // the trade client's now
        m_sessionRecord.sessionOptions = params.sessionOptions;
        m_passwordRules.store(params.sessionOptions[1]);
        LogQuietly(xclog::info, "Logged in");
    } else if (m_givingUp.load()) {
        // A disconnect gave the login up: the client hears the end from the server
        // status that follows, not as a failed login.
        LogQuietly(xclog::info, "Login given up: disconnect requested");
        WipeConnectionSecrets();
        result = kLoginGivenUp;
    } else {
        // Context (when still ours) goes with this scope. The text may be the
        // server's own (refusal 14): escaped, it cannot add markup.
        const std::string text = GetLoginErrorText(result, params) + suffix;
        PushCallbackMessage(
            ClientMessage("<server_status connected=\"error\">" + XmlEscape(text) + "</server_status>", 1));
        LogQuietly(xclog::warning, "Failed to login");
        WipeConnectionSecrets();
    }
    params.cryptoContext = nullptr;
    return result;
}

void CSrvDsp::WipeConnectionSecrets() {
    // Each connect command gives its passwords again: none is kept past its connection.
    SetupOfConnection().settings.WipePassword();
    m_sessionRecord.proxy.WipePassword();
}

bool CSrvDsp::IsAuthComplete() const { return m_authComplete.load(); }

bool CSrvDsp::IsSmsAuth() const { return m_connectionSetup.options.smsAuth; }

bool CSrvDsp::LoginExt(uint32_t kind, int32_t& status) {
    CLoginExtParams record;
    record.kind = static_cast<int32_t>(kind);
    return LoginExt(record, status);
}

bool CSrvDsp::LoginExt(CLoginExtParams& record, int32_t& status) {
    const bool answered = qxa::LoginExt(m_tradeClient, record) == 1;
    // The code has been sent: it is not kept.
    record.WipePin();
    if (answered) status = record.status;
    return answered;
}

bool CSrvDsp::HasPushPeriods() const { return GetUnitedLimitsPushPeriod() != 0 || GetPositionsPushPeriod() != 0; }

void CSrvDsp::StartTaskRunner() {
    m_taskRunner.Start();
    // Its pushes belong to the connection.
    m_taskRunner.Post([] { CallbackChannel::MarkThreadOfConnection(true); });
}

void CSrvDsp::StopTaskRunnerAndClearPushes() {
    m_taskRunner.Stop();
    ClearPushes();
}

bool CSrvDsp::LoadStaticData() { return qxa::LoadStaticData(m_tradeClient) == 1; }

void CSrvDsp::SendMarkets() { qxa::SendMarkets(*this, Cache()); }

void CSrvDsp::SendBoards() { qxa::SendBoards(*this, Cache()); }

void CSrvDsp::SendCandleKinds() { qxa::SendCandleKinds(*this, Cache()); }

void CSrvDsp::SendPendingPositions() {
    m_heldBackPositions.SendPending(m_tradeClient.IsSnapshotAccepted(),
                                    [this](const ClientMessage& m) { PushCallbackMessage(m); });
}

int32_t CSrvDsp::RefreshData(uint32_t& lastProgressTick) {
    SnapshotRefreshSteps steps;
    steps.accepted = [this] { return m_tradeClient.IsSnapshotAccepted(); };
    steps.counts = [this] { return GetSnapshotCounts(Cache()); };
    steps.refresh = [this] { return RefreshMainData(m_tradeClient); };
    steps.tick = [] { return platform::TickCount32(); };
    steps.log = [](const std::string& line) { LogQuietly(xclog::info, line); };
    steps.inquire = [this] { InquireSecurity(m_tradeClient, kEveryClient); };
    return RefreshWithProgress(steps, lastProgressTick);
}

void CSrvDsp::ReadyLoop(platform::Event& shutdown) {
    SystemRefreshTimer timer;
    PollHold hold;
    const auto holdPolling = [this, &hold] {
        size_t messages = 0;
        uint64_t bytes = 0;
        m_channel.Queue().GetStats(messages, bytes);
        return hold.Hold(messages, bytes);
    };
    uint32_t lastProgressTick = 0;  // of this connection's snapshot load
    ConnectionReadyLoopSteps steps([this, &lastProgressTick] { return RefreshData(lastProgressTick); },
                                   [this] { DumpStreamTrace(); }, m_postedCommands, holdPolling);
    const ReadyLoopObjects objects{shutdown, m_sessionRecord.abortEvent, m_postedCommands.CommandEvent(), timer};
    const uint32_t period = SetupOfConnection().options.refreshPeriod;
    RunReadyLoop(static_cast<uint16_t>(period > 0xFFFF ? 0xFFFF : period), objects, steps);
}

void CSrvDsp::Logout(bool force) {
    if (m_notes.IsOn()) m_notes.Save();
    LogQuietly(xclog::info, "Logging out...");
    // Also without a session: one that failed has given its session up but may still
    // hold its socket and its log open. Closing sends the logout only to a live session.
    (void)force;
    m_tradeClient.Close(0, nullptr);
    // The connection is over; the trade client's reconnections needed the proxy's
    // password until now.
    WipeConnectionSecrets();
}

void CSrvDsp::DumpStreamTrace() { m_tradeClient.WriteStreamTrace(); }

void CSrvDsp::ReportWorkUpFailure(std::string_view what) {
    if (m_notes.IsOn()) m_notes.Save();
    SendException(what, "workup_thread");
}

void CSrvDsp::SendStatusMessage(std::string_view text) { m_channel.Push(ClientMessage(std::string(text), 1)); }

void CSrvDsp::GiveUpWaits() {
    m_givingUp.store(true);
    m_tradeClient.GiveUp().Ask();
}

void CSrvDsp::ConnectionOver() {
    m_channel.EndConnection();
    // A file still arriving ends with its connection (an update file is kept
    // to be continued) and its memory goes; the poll that fed it held the same lock.
    CWriteGuard guard(m_tradeClient.GetLock());
    m_downloader.EndSession();
}

void CSrvDsp::OnCallbackAtom(CMainData& batch, bool snapshotEnd) {
    m_batchOutput.OnCallbackAtom(batch, snapshotEnd ? 1u : 0u);
    // The limits flush the output asked for makes its requests now that the batch
    // is written (still under the trade client's lock the caller holds).
    if (m_changedClients.TakeLimitsFlush()) {
        DispatcherPositions port(*this);
        try {
            SendChangedFortsPositions(m_changedClients, Cache(), port);
        } catch (const std::exception& e) {
            LogQuietly(xclog::error, std::string("Limits flush: ") + e.what());
        }
    }
}

void CSrvDsp::SendMarketOrderPermit(uint16_t secid, bool permit) {
    SendToClient(MarketOrderPermitXml(secid, permit, Cache()));
}

void CSrvDsp::OnSnapshotDone() {
    // The cache's lock is taken and released inside: no leaf lock is held meanwhile.
    const uint32_t rights = Cache().Read([](const CacheStores& s) { return s.session.serverRights; });
    m_changedClients.OnSnapshotDone(m_states.ShutdownEvent(), rights);
}

}  // namespace qxa
