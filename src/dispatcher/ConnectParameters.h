#pragma once
// The connect command's parameters: its child elements (and the `proxy`
// element's attributes) are checked and stored, in a fixed order, in the
// dispatcher's switches, the session record, the process-wide switches, the
// crypto settings and the connection settings.
//
// Parsing stops at the first error; what was stored before it stays stored.
// Everything is written under the dispatcher's state mutex while it is
// disconnected, and read by the connection that follows.
#include <cstdint>
#include <string>

#include <tinyxml.h>

#include "dispatcher/ConnectionSettings.h"
#include "dispatcher/CryptoSelection.h"

namespace qxa {

class CSrvDsp;

// Result codes of the connect parameters.
constexpr int32_t kConnectParamsOk = 0;
constexpr int32_t kConnectParamsCrypto = -2000;     // the crypto settings failed
constexpr int32_t kConnectParamsMalformed = -2005;  // a parameter missing, malformed or out of range

// The dispatcher's switches the connect command sets. A later connect command
// changes only what it names again, except where a default is given for an
// element left out.
struct CConnectOptions {
    static constexpr uint32_t kInitialRefreshPeriod = 100;  // ms, before any connect
    static constexpr uint32_t kMinRefreshPeriod = 10;       // ms

    bool autopos = true;                             // mark the positions of every client of a batch changed
    bool posAtStartup = true;                        // position reports from the start, not after the first snapshot
    bool micexRegisters = false;                     // security positions per register
    bool utcTime = false;                            // times exchanged with the client are UTC
    bool smsAuth = false;                            // the second login step is an SMS code (else a PIN)
    bool shortSaleCover = false;                     // short sales carry their signed cover texts
    uint32_t refreshPeriod = kInitialRefreshPeriod;  // ms between data refreshes at the fastest
};

// What the dispatcher keeps of the connect and set_csp commands.
struct CConnectionSetup {
    CConnectOptions options;
    CConnectSettings settings;
    CCspSettings csp;
};

// Reads the connect command's element into the dispatcher: its setup, its
// session record, push periods and notes, and the process-wide switches. logDirectory
// (Windows-1251) is where the trade client's log and the notes document go.
// Returns kConnectParamsOk, or a negative code with the error text. A value
// that is corrected without stopping the parse (an rqdelay below the minimum)
// is reported to the client as an error of the "login procedure".
int32_t ParseConnectParams(CSrvDsp& dispatcher, const TiXmlElement& command, const std::string& logDirectory,
                           std::string& error);

// The trade client's log file of today: "<directory>/YYYYMMDD_ts.log".
std::string TradeClientLogPath(const std::string& logDirectory);

}  // namespace qxa
