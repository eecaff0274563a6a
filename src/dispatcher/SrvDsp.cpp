#include "dispatcher/SrvDsp.h"

CSrvDsp::CSrvDsp(xclog::Logger& logger) : m_logger(logger) {}

CSrvDsp::~CSrvDsp() { m_callbackUserData.store(nullptr); }

uint32_t CSrvDsp::GetConnectionStatus() const {
    // No trade client yet, so never a session.
    return 3;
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
