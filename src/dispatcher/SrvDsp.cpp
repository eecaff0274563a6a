#include "dispatcher/SrvDsp.h"

#include "common/XmlText.h"
#include "output/ServerStatusBuilder.h"
#include "tradeclient/ConnectionStatus.h"

namespace qxa {

CSrvDsp::CSrvDsp(xclog::Logger& logger) : m_logger(logger) {}

CSrvDsp::~CSrvDsp() {
    // UnInitialize has stopped the callback thread already. When the library is
    // unloaded without it, the thread still refers to this object: it is stopped
    // here, with the lines of a shutdown. On the thread itself the channel lets it go.
    if (IsCallbackThreadRunning() && !IsCallbackThread()) Shutdown();
}

uint32_t CSrvDsp::GetConnectionStatus() const {
    // Without a trade client there is never a session.
    const IConnectionStatus* source = m_connectionStatus.load();
    return source ? source->GetConnectionStatus() : kStatusNoSession;
}

bool CSrvDsp::IsReady() const { return GetConnectionStatus() == kStatusReady; }

bool CSrvDsp::IsConnected() const {
    // Always Disconnected until the connection states exist.
    return false;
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
    m_unionCounter.Clear();
    m_unitedLimitsPushPeriod.store(0);
    m_positionsPushPeriod.store(0);
}

void CSrvDsp::ResetForConnect() {
    // The held-back positions and limits are emptied here too once the message
    // output keeps them. Messages of the last connection are not delivered to the new one.
    m_channel.DropQueued();
}

std::string CSrvDsp::BuildServerStatus() {
    IServerStatusBuilder* builder = m_statusBuilder.load();
    return builder ? builder->BuildServerStatus() : std::string();
}

void CSrvDsp::SendServerStatus() {
    std::string text = BuildServerStatus();
    if (!text.empty()) m_channel.Push(ClientMessage(std::move(text), 1));
}

}  // namespace qxa
