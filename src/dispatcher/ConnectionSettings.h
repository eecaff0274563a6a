#pragma once
// The connection settings: the servers, the login, the password and the paths a
// login reads. The connect parameters fill the record from their parsed values
// field by field; no text of keys and values is composed or parsed on the way,
// so no value can set another one whatever characters it holds.
//
// Each field keeps the key name it is known by in the settings (in brackets).
// Texts are Windows-1251. A value longer than its field is refused, never cut.
#include <cstdint>
#include <string>
#include <string_view>

namespace qxa {

struct CConnectParams;

struct CConnectSettings {
    static constexpr std::size_t kTextMax = 259;     // a host or a path
    static constexpr std::size_t kLoginMax = 12;     // the login's field in the password request
    static constexpr std::size_t kPasswordMax = 20;  // the password's field in the login's record
    // What the login step hands to the trade client beside the servers.
    static constexpr uint32_t kReconnectValue = 300;

    CConnectSettings() = default;
    CConnectSettings(const CConnectSettings&) = delete;
    CConnectSettings& operator=(const CConnectSettings&) = delete;
    ~CConnectSettings() { WipePassword(); }

    // What the connect parameters give: the main server, the login, the password
    // and the trade client's log file. Every optional field is reset as for a
    // connection that names none of them; the reserve server is not touched.
    // false with a text when a value does not fit its field (nothing is then changed).
    bool Assign(std::string_view hostText, uint32_t port, std::string_view loginText, std::string_view passwordText,
                std::string_view tradeClientLog, std::string& error);

    // The login step's record for the trade client: login, password, servers, log
    // path. The password moves into the record: this one keeps none afterwards
    // (each connect command gives it again).
    void FillConnectParams(CConnectParams& params);

    void WipePassword();

    std::string host;             // HOST
    uint32_t service = 0;         // SERVICE
    std::string reserveHost;      // RES_HOST
    uint32_t reserveService = 0;  // RES_SERVICE
    uint32_t autoSwitch = 0;      // AUTO_SWITCH
    uint32_t reserveSelect = 0;   // (no key): the main server
    std::string login;            // LOGIN
    std::string password;         // PWD
    std::string cpServerName;     // CP_SERVER_NAME
    std::string msServerName;     // MS_SERVER_NAME
    uint32_t cspUseMode = 0;      // CSP_USE_MODE
    std::string tsClientLog;      // TSCLIENT_LOG
    std::string logPath;          // LOG_PATH
    uint32_t logLevel = 0;        // LOG_LEVEL
    int64_t startTime = 0;        // STARTTIME, a time of day in seconds
    int64_t stopTime = 0;         // STOPTIME
    std::string dll;              // DLL
    // What Assign was given, as a connection string with its password masked:
    // for the trade log, never parsed.
    std::string connectString;
};

}  // namespace qxa
