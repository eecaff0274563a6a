#include "dispatcher/SrvDsp.h"

#include "common/XmlText.h"
#include "common/RWLock.h"

namespace qxa {

CSrvDsp::CSrvDsp(xclog::Logger& logger) : m_logger(logger) {}

CSrvDsp::~CSrvDsp() {
    // UnInitialize has stopped the callback thread already. When the library is unloaded
    // without it, the thread still refers to this object: stop it here rather than
    // leave it running on a destroyed dispatcher. On the callback thread itself (the
    // process exits from inside a callback) it can only be let go.
    if (IsCallbackThreadRunning()) {
        if (IsCallbackThread())
            m_callbackThread.detach();
        else
            Shutdown();
    }
    m_callbackUserData.store(nullptr);
}

uint32_t CSrvDsp::GetConnectionStatus() const {
    ConnectionStatusSource source;
    {
        std::lock_guard<std::mutex> guard(m_standInMutex);
        source = m_connectionStatus;
    }
    // Without a trade client there is never a session.
    return source ? source() : 3;
}

bool CSrvDsp::IsConnected() const {
    // Always Disconnected until the connection states exist.
    return false;
}

void CSrvDsp::SetCallbackMode(uint32_t mode, void* userData) {
    // A NULL user data keeps the one given before.
    if (userData) m_callbackUserData.store(userData);
    m_callbackMode.store(mode);
}

void CSrvDsp::PushCallbackMessage(const ClientMessage& message) {
    m_callbackQueue.Push(message);
    m_callbackQueueEvent.Set();
}

void CSrvDsp::SendToClient(std::string_view text) { PushCallbackMessage(ClientMessage(std::string(text), 0)); }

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

void CSrvDsp::ClearPushes() {
    m_unionCounter.Clear();
    m_unitedLimitsPushPeriod.store(0);
    m_positionsPushPeriod.store(0);
}

void CSrvDsp::ResetForConnect() {
    // The held-back positions are emptied here too once the message output keeps them.
    {
        CCritSecLock guard(&m_positionsLock);
        m_changedPositions.clear();
    }
    {
        CCritSecLock guard(&m_limitsLock);
        m_changedLimits.clear();
    }
    m_parameterTags.clear();
    m_authComplete.store(true);
    // Messages of the last connection are not delivered to the new one. Pop never
    // takes from an empty queue, so the callback thread may drain meanwhile.
    ClientMessage dropped;
    while (m_callbackQueue.Pop(dropped)) {
    }
}

std::string CSrvDsp::BuildServerStatus() {
    StatusBuilder builder;
    {
        std::lock_guard<std::mutex> guard(m_standInMutex);
        builder = m_statusBuilder;
    }
    return builder ? builder(*this) : std::string();
}

void CSrvDsp::SendServerStatus() {
    std::string text = BuildServerStatus();
    if (!text.empty()) PushCallbackMessage(ClientMessage(std::move(text), 1));
}

void CSrvDsp::SetServerStatusBuilder(StatusBuilder builder) {
    std::lock_guard<std::mutex> guard(m_standInMutex);
    m_statusBuilder = std::move(builder);
}

void CSrvDsp::SetConnectionStatusSource(ConnectionStatusSource source) {
    std::lock_guard<std::mutex> guard(m_standInMutex);
    m_connectionStatus = std::move(source);
}

}  // namespace qxa
