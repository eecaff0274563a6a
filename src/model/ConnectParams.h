#pragma once
// The trade client's connection settings: login and password, the two servers
// and which one is used, the log path, and what the login leaves for the
// dispatcher (reply flags, session option bytes, the second-step byte, the
// server's message). The password is wiped from a copy as soon as the copy is
// made, and from the caller's record once the login has used it.
#include <array>
#include <cstdint>
#include <string>

namespace qxa {

class CCryptoContext;
struct CServerVersionInfo;

struct CConnectParams {
    static constexpr uint32_t kLoginMax = 12;
    static constexpr uint32_t kPasswordMax = 20;
    static constexpr uint32_t kPathSize = 260;

    CConnectParams() = default;
    // Copies every field; the version record and the crypto context are shared.
    CConnectParams(const CConnectParams&) = default;
    CConnectParams& operator=(const CConnectParams&) = default;
    ~CConnectParams() { WipePassword(); }

    // At most 12 characters of the login and 20 of the password; the synchro
    // is taken when `withSynchro` is not 0.
    void SetLogin(const char* loginText, const char* passwordText, const uint8_t* synchroBytes, uint32_t withSynchro);
    // `reserveSelect` not 0 selects the reserve server.
    void SetServers(const char* mainHost, uint32_t mainPort, const char* reserveHost, uint32_t reservePort,
                    uint32_t value, uint32_t autoSwitchValue, uint32_t reserveSelectValue);
    // The selected server's host and port.
    const char* GetHost() const;
    uint32_t GetPort() const;
    // Both texts of the version record (empty without a text); nothing without a record.
    void SetLinkedText(const char* text);
    void SetLogPath(const char* path);
    void WipePassword();

    std::array<char, kLoginMax + 1> login{};
    std::array<char, kPasswordMax + 1> password{};
    std::array<uint8_t, 8> synchro{};
    std::array<std::string, 2> hosts;
    std::array<uint32_t, 2> services{};
    uint32_t reconnectValue = 0;
    uint32_t hasSynchro = 0;
    uint8_t loginFlags = 0;                          // output: the login reply's flags
    std::array<uint8_t, 3> sessionOptions{1, 0, 0};  // output: session option bytes 1 to 3
    uint32_t autoSwitch = 0;
    uint32_t reserveSelect = 0;
    uint32_t constantOne = 1;
    uint32_t serverIndex = 0;
    uint32_t constantFour = 0;
    uint32_t loginMode = 0;  // the connection kind: 0 for every connection
    std::array<char, kPathSize> logPath{};
    // The connection string these settings came as, its password masked: for the log.
    std::string connectString;
    std::array<char, kPathSize> serverMessage{};  // output: the server's text of refusal 14
    uint8_t authStatus = 0;                       // output: 2 when a second login step follows
    // The client asked for the cover texts of short sales to be signed and sent.
    bool shortSaleCover = false;
    CServerVersionInfo* versionInfo = nullptr;  // not owned
    // The caller's until a login succeeds with it; then the trade client's, released at close.
    CCryptoContext* cryptoContext = nullptr;
};

}  // namespace qxa
