/*
 * Fills the connection settings from separate values and hands them over to the trade client's
 * record. Assign checks the lengths before it stores anything; FillConnectParams then passes the
 * fields on and wipes the password held here.
 */
#include "dispatcher/ConnectionSettings.h"

#include "common/DateTime.h"
#include "dispatcher/ConnectString.h"
#include "model/ConnectParams.h"
#include "model/SecretWipe.h"

namespace qxa {

namespace {

static_assert(CConnectSettings::kLoginMax <= CConnectParams::kLoginMax);
static_assert(CConnectSettings::kPasswordMax <= CConnectParams::kPasswordMax);
// Strictly less, so that the longest path still leaves a byte for its closing zero.
static_assert(CConnectSettings::kTextMax < CConnectParams::kPathSize);

// A time of day that is not set: midnight.
int64_t MidnightTime() {
    // The same call that the connection string's reader makes for an absent STARTTIME or STOPTIME,
    // so both ways of filling the settings agree.
    const int64_t value = ParseDateTimeText("00:00:00", ':', 1, 1, 1, 0);
    return value < 0 ? 0 : value;
}

}  // namespace

bool CConnectSettings::Assign(std::string_view hostText, uint32_t port, std::string_view loginText,
                              std::string_view passwordText, std::string_view tradeClientLog, std::string& error) {
    if (hostText.size() > kTextMax) {
        error = "Host is longer than " + std::to_string(kTextMax) + " characters.";
        return false;
    }
    if (loginText.size() > kLoginMax) {
        error = "Login is longer than " + std::to_string(kLoginMax) + " characters.";
        return false;
    }
    if (passwordText.size() > kPasswordMax) {
        error = "Password is longer than " + std::to_string(kPasswordMax) + " characters.";
        return false;
    }
    if (tradeClientLog.size() > kTextMax) {
        error = "Log path is longer than " + std::to_string(kTextMax) + " characters.";
        return false;
    }
    host = hostText;
    service = port;
    login = loginText;
    // The old password is wiped before the new one is stored, so passwordText must not be a view
    // of this object's own password.
    WipePassword();
    password = passwordText;
    tsClientLog = tradeClientLog;
    logPath.clear();
    logLevel = autoSwitch = cspUseMode = 0;
    cpServerName.clear();
    msServerName.clear();
    startTime = stopTime = MidnightTime();
    dll.clear();
    connectString = ComposeConnectString(host, std::to_string(port), login, password, tsClientLog, true);
    return true;
}

void CConnectSettings::FillConnectParams(CConnectParams& params) {
    params.SetLogin(login.c_str(), password.c_str(), nullptr, 0);
    // Must follow SetLogin, which reads the password through a pointer into this field.
    WipePassword();
    params.SetServers(host.c_str(), service, reserveHost.c_str(), reserveService, kReconnectValue, autoSwitch,
                      reserveSelect);
    params.SetLogPath(tsClientLog.c_str());
    params.connectString = connectString;
}

void CConnectSettings::WipePassword() { WipeText(password); }

}  // namespace qxa
