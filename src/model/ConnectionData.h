#pragma once
// The session record: what the dispatcher and the trade client share about one
// connection. One per dispatcher, reused by every connection. A field joins it
// with the code that reads it.
//
// The dispatcher writes the settings (time-outs, packet size, crypto kind,
// proxy) before a connection; the trade client writes the login's results
// while it holds its own lock. The events are the only fields other threads
// look at while a session runs.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/ProxySettings.h"
#include "model/TickRecord.h"
#include "platform/Event.h"
#include "transport/NetStat.h"

namespace qxa {

class CDownloader;
class CTSClient;
class ICertificateReceiver;

class CConnectionData {
public:
    static constexpr uint32_t kDefaultPacketSize = 65520;
    static constexpr uint8_t kReloginInProgress = 255;

    CConnectionData();
    ~CConnectionData();
    CConnectionData(const CConnectionData&) = delete;
    CConnectionData& operator=(const CConnectionData&) = delete;

    // --- identity of the session, from the password reply ---
    // Atomic: the server status on the callback thread reads it while a login writes it.
    std::atomic<uint8_t> serverId{0};  // 0 when the server named none
    // A value the dispatcher's owner may keep; nothing of the library reads it.
    std::atomic<uint32_t> spareValue{0};
    uint8_t reloginServerId = 0;  // 255 while a reconnection runs, then what the relogin reply named
    uint32_t userId = 0;

    // --- crypto settings ---
    uint32_t cryptoKind = 0;          // 0: the built-in cipher
    uint8_t headerKeyOption = 0;      // with kind 4: the handshake and the header key
    uint32_t providerKindSwitch = 0;  // with kind 2 and 1: the login announces the provider type
    uint32_t textCounter = 0;         // signed transaction texts: start value from the password reply

    // --- values of the password reply ---
    uint32_t serverFlag1 = 0;
    uint8_t serverFlag2 = 0;
    uint32_t subBroker = 0;
    uint8_t sessionByte1 = 0;
    uint8_t sessionByte2 = 0;
    std::array<char, 130> sessionText1{};
    std::array<char, 66> sessionText2{};
    std::array<char, 14> sessionText3{};
    std::array<char, 129> sessionText4{};
    std::array<char, 65> sessionText5{};
    uint16_t loginDate = 0;                   // (year - 2000) << 9 | month << 5 | day
    std::array<uint8_t, 3> sessionOptions{};  // copied by the dispatcher after a successful login

    // --- time-outs, in milliseconds ---
    // 0 takes the server's value at login. The login reads a value below 300
    // as seconds (a configured 250 means 250 s) and one below 20 as 20 s.
    int32_t sessionTimeout = 0;
    // 0 means 20000. Below 300 it is read as seconds too; the login keeps it
    // below the session time-out (half of that when it is not).
    int32_t requestTimeout = 0;

    uint32_t packetSize = kDefaultPacketSize;  // the largest packet body
    uint32_t recoverySwitch = 1;
    uint32_t prePollValue = 0;  // set to 1 by the login
    uint32_t serverDelay = 0;   // set to 1 by the login, replaced by the server's delay event

    // --- the subscriptions ---
    // The deal kinds RQ_GET_RPSREPO loads once: two switches, off unless a
    // caller sets them, and a flag per kind set when it was loaded (kept
    // across logins and reconnections).
    bool dealSwitchA = false;
    bool dealSwitchB = false;
    uint8_t dealsLoadedFirst = 0;
    uint8_t dealsLoadedSecond = 0;
    // The user the trade log's dumps name (the login text; never the password).
    std::string traceLogin;
    // The candles asked for when a subscription is sent again.
    uint16_t historyCount = 100;
    // The newest ticks the tick table keeps per security and board.
    std::size_t ticksKept = kDefaultTicksKept;

    // --- values of the main data events ---
    uint16_t sessionDate = 0;                   // packed (PackDate): the local date when the server last sent its date
    std::array<int32_t, 2> currencyRatePair{};  // the two values of the currency rate event

    // --- the connection ---
    CProxySettings proxy;
    uint32_t proxyReport = 0;  // the connection logs the proxy in use
    CNetStat netStat;
    CRQStat requestStat;      // ordinary requests
    CRQStat mainRequestStat;  // the main data request

    // Signalled when a request of the trade client failed: the Ready loop tears
    // the connection down, and no main data request or transaction is sent.
    platform::Event abortEvent{platform::EventMode::ManualReset, false};
    // Signalled while the trade client recovers a lost connection; meanwhile the
    // callback channel reports the reconnection to the client.
    platform::Event recoveryEvent{platform::EventMode::ManualReset, false};
    // Reconnections begun, and those the callback channel has told the client
    // of: one that ends before the channel looks at the event is still told.
    std::atomic<uint32_t> reconnections{0};
    std::atomic<uint32_t> reconnectionsTold{0};
    bool IsRecoveryUntold() const { return reconnections.load() != reconnectionsTold.load(); }

    // --- files from the server ---
    // The folders the file receiver stores into: update files, programs, and
    // the server's public keys with the counterparty list. Empty: files of
    // that kind are refused.
    std::array<std::string, 3> fileDirectories;

    // --- what the dispatcher and the trade client point each other to (not owned) ---
    CTSClient* tsClient = nullptr;               // set by the trade client while it lives
    CDownloader* downloader = nullptr;           // the dispatcher's file receiver
    ICertificateReceiver* certClient = nullptr;  // takes the server's answers to a key registration
};

}  // namespace qxa
