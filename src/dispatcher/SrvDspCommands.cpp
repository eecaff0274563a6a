// The dispatcher as the command handlers' context: what needs more than one of its
// parts or the state mutex.
#include "dispatcher/CryptoSelection.h"
#include "dispatcher/SrvDsp.h"

namespace qxa {

// The states take the state mutex themselves, also when the command holds it already.
bool CSrvDsp::Connect(const TiXmlElement& command, std::string& result) { return m_states.Connect(command, result); }

namespace {

// The run of the WorkUp thread the calling thread's last accepted disconnect ended.
struct DisconnectedRun {
    const CSrvDsp* dispatcher = nullptr;
    uint64_t run = 0;
};
thread_local DisconnectedRun t_disconnected;

}  // namespace

bool CSrvDsp::Disconnect(std::string& result) {
    uint64_t run = 0;
    if (!m_states.Disconnect(result, &run)) return false;
    t_disconnected = {this, run};
    return true;
}

bool CSrvDsp::WaitWorkUpEnd(std::chrono::milliseconds limit) {
    if (t_disconnected.dispatcher != this) return m_states.WaitWorkUpEnd(limit);
    const uint64_t run = t_disconnected.run;
    const bool ended = m_states.WaitRunEnd(run, limit);
    if (ended) t_disconnected = {};
    return ended;
}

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
