#include "dispatcher/SrvDsp.h"

#include "cache/stores/TSCache.h"
#include "common/XmlText.h"
#include "dispatcher/DispatcherTexts.h"
#include "dispatcher/PostedTasks.h"
#include "output/ServerStatusBuilder.h"
#include "tradeclient/session/ConnectionStatus.h"

namespace qxa {

CSrvDsp::CSrvDsp(xclog::Logger& logger) : m_logger(logger) {
    m_connectionStatus.store(&m_tradeClient);
    m_statusBuilder.store(&m_serverStatus);
    m_tradeClient.SetMainDataSink(this);
    m_tradeClient.SetChangedClientMarks(&m_outputAccounts);
    // The security events and records name their zones as the messages do.
    Cache().Write([this](CacheStores& s) { s.events.UseZoneNames(&m_zoneNames); });
    AddPostedTasks(m_postedCommands, *this);
}

CSrvDsp::~CSrvDsp() {
    // UnInitialize has stopped the callback thread already. When the library is
    // unloaded without it, the thread still refers to this object: it is stopped
    // here, with the lines of a shutdown. On the thread itself the channel lets it go.
    // Nothing more is delivered: the host that did not end the library may be gone
    // (an interpreter that has finalised). A live connection is ended first: its
    // thread uses the members.
    m_channel.EndDelivery();
    EndSession(std::chrono::milliseconds(-1));
    if (IsCallbackThreadRunning() && !IsCallbackThread()) Shutdown();
    // The names go before the cache that points to them.
    Cache().Write([](CacheStores& s) { s.events.UseZoneNames(nullptr); });
}

uint32_t CSrvDsp::GetConnectionStatus() const {
    // Without a trade client there is never a session.
    const IConnectionStatus* source = m_connectionStatus.load();
    return source ? source->GetConnectionStatus() : kStatusNoSession;
}

bool CSrvDsp::IsReady() const { return GetConnectionStatus() == kStatusReady; }

bool CSrvDsp::IsConnected() const { return m_states.IsConnected(); }

bool CSrvDsp::EndSession(std::chrono::milliseconds limit) {
    if (m_workUpThread.IsWorkUpThread()) return false;
    uint64_t run = 0;
    {
        platform::CriticalSectionLock lock(m_stateMutex);
        std::string refusal;
        // Refused when there is no connection or it is already on its way down; its
        // thread is waited for all the same.
        if (!IsConnected() || !m_states.Disconnect(refusal, &run)) run = m_workUpThread.RunId();
    }
    return m_states.WaitRunEnd(run, limit);
}

void CSrvDsp::SendToClient(std::string_view text) { m_channel.Push(ClientMessage(std::string(text), 0)); }

// Error and exception texts come from the server, the system and the client's own
// input: escaped, they cannot add markup to the message.
void CSrvDsp::SendError(std::string_view text) { SendToClient("<error>" + XmlEscape(text) + "</error>"); }

void CSrvDsp::SendException(const std::exception& e, std::string_view context) { SendException(e.what(), context); }

void CSrvDsp::SendException(std::string_view what, std::string_view context) {
    SendToClient("<error>" + XmlEscape(context) + ": " + XmlEscape(what) + "</error>\n");
}

void CSrvDsp::LogException(std::string_view what, std::string_view context, std::string_view file, uint32_t line) {
    std::string text = "Exception: ";
    text.append(what).append("; err: ").append(context).append("; file: ").append(file);
    text += ":" + std::to_string(line);
    xclog::WriteQuietly(m_logger, xclog::error, text);
}

bool CSrvDsp::Shutdown() {
    if (IsCallbackThread()) {
        xclog::WriteQuietly(m_logger, xclog::error, "Shutdown refused: called on the callback thread");
        return false;
    }
    xclog::WriteQuietly(m_logger, xclog::info, "Shutdown...");
    if (m_notes.IsOn()) m_notes.Save();
    m_channel.Stop();
    xclog::WriteQuietly(m_logger, xclog::info, "Shutdown OK");
    return true;
}

void CSrvDsp::ClearPushes() {
    // The union counts and the unions of the clients counted go together.
    m_unionCounter.Clear();
    m_batchOutput.ResetClientUnions();
    m_accountPushes.ClearPushes();
    m_unitedLimitsPushPeriod.store(0);
    m_positionsPushPeriod.store(0);
}

void CSrvDsp::ResetForConnect() {
    // Messages, commands and changed clients of the last connection do not reach the
    // new one; what was pushed between the two (a command's answer) still does.
    m_channel.StartConnection();
    m_givingUp.store(false);
    m_tradeClient.GiveUp().Clear();
    m_sessionRecord.abortEvent.Reset();
    m_postedCommands.ResetForConnect();
    m_changedClients.ResetForConnect();
    m_heldBackPositions.Clear();
    // Each connection announces its unions from nothing, also when the last one had
    // no push periods and so never cleared its pushes.
    m_unionCounter.Clear();
    m_batchOutput.ResetClientUnions();
    m_accountPushes.Clear();
    m_authComplete.store(true);
}

std::string CSrvDsp::BuildServerStatus() {
    IServerStatusBuilder* builder = m_statusBuilder.load();
    return builder ? builder->BuildServerStatus() : std::string();
}

void CSrvDsp::SendOvernightStatus() { qxa::SendOvernightStatus(*this, Cache()); }

void CSrvDsp::SendServerStatus() {
    std::string text = BuildServerStatus();
    if (text.empty()) return;
    // Sent while disconnected, it is the connection's last: it says why the
    // session ended when the host did not end it, as a failed login does.
    if (!IsConnected()) {
        const std::string reason = m_tradeClient.EndReason();
        if (!reason.empty()) {
            const std::string ended = dsptext::SessionEndText(reason);
            xclog::WriteQuietly(m_logger, xclog::warning, ended);
            text = ServerStatusWithText(std::move(text), ended);
        }
    }
    m_channel.Push(ClientMessage(std::move(text), 1));
}

}  // namespace qxa
