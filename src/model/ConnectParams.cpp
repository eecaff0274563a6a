/*
 * Fills the connection settings from C texts, taking null as empty and cutting the login, password
 * and path to their arrays. SetServers turns the caller's choice into serverIndex, and GetHost and
 * GetPort both read through it, so they name the same server.
 */
#include "model/ConnectParams.h"

#include <cstring>

#include "model/SecretWipe.h"
#include "model/ServerVersionInfo.h"

namespace qxa {

namespace {

// `max` must be at most N - 1: the zero fill then leaves the terminator in place, and nothing of a
// longer earlier text remains.
template <std::size_t N>
void CopyBounded(std::array<char, N>& to, const char* from, std::size_t max) {
    to.fill(0);
    if (!from) return;
    const std::size_t n = strnlen(from, max);
    std::memcpy(to.data(), from, n);
}

}  // namespace

void CConnectParams::SetLogin(const char* loginText, const char* passwordText, const uint8_t* synchroBytes,
                              uint32_t withSynchro) {
    CopyBounded(login, loginText, kLoginMax);
    CopyBounded(password, passwordText, kPasswordMax);
    hasSynchro = withSynchro;
    if (withSynchro && synchroBytes) std::memcpy(synchro.data(), synchroBytes, synchro.size());
}

void CConnectParams::SetServers(const char* mainHost, uint32_t mainPort, const char* reserveHost, uint32_t reservePort,
                                uint32_t value, uint32_t autoSwitchValue, uint32_t reserveSelectValue) {
    hosts[0] = mainHost ? mainHost : "";
    hosts[1] = reserveHost ? reserveHost : "";
    services = {mainPort, reservePort};
    reconnectValue = value;
    autoSwitch = autoSwitchValue;
    reserveSelect = reserveSelectValue;
    constantOne = 1;
    serverIndex = reserveSelectValue != 0 ? 1 : 0;
    constantFour = 4;
}

// The pointer belongs to the string in `hosts`; it must not be used after SetServers runs again or
// the record goes away.
const char* CConnectParams::GetHost() const { return hosts[serverIndex != 0 ? 1 : 0].c_str(); }

uint32_t CConnectParams::GetPort() const { return services[serverIndex != 0 ? 1 : 0]; }

void CConnectParams::SetLinkedText(const char* text) {
    // Copies of the settings share this record, so the texts change for all of them.
    if (!versionInfo) return;
    CopyBounded(versionInfo->text1, text, versionInfo->text1.size() - 1);
    CopyBounded(versionInfo->text2, text, versionInfo->text2.size() - 1);
}

void CConnectParams::SetLogPath(const char* path) { CopyBounded(logPath, path, kPathSize - 1); }

void CConnectParams::WipePassword() { WipeBytes(password.data(), password.size()); }

}  // namespace qxa
