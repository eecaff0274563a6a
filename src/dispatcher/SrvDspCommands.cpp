// The dispatcher as the command handlers' context: what needs more than one of its
// parts or the state mutex.
#include "dispatcher/CryptoSelection.h"
#include "dispatcher/SrvDsp.h"

namespace qxa {

// The states take the state mutex themselves, also when the command holds it already.
bool CSrvDsp::Connect(const TiXmlElement& command, std::string& result) { return m_states.Connect(command, result); }

bool CSrvDsp::Disconnect(std::string& result) { return m_states.Disconnect(result); }

void CSrvDsp::AcceptPin() {
    m_authComplete.store(true);
    // The WorkUp thread's pause between two polls ends at once.
    m_states.Wake();
}

bool CSrvDsp::SetCsp(const TiXmlElement& command, std::string& error) {
    // The state cannot change between the check and the reading.
    platform::CriticalSectionLock lock(m_stateMutex);
    return ParseCsp(command, IsConnected(), m_connectionSetup.csp, error);
}

}  // namespace qxa
