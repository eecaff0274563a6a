#pragma once
// The session record: what the dispatcher and the trade client share about one
// connection. One per dispatcher, reused by every connection.
#include <cstdint>
#include <string>

#include "platform/Event.h"
#include "transport/NetStat.h"

namespace qxa {

class CProxySettings;
class CTSClient;
class CDownloader;
class CCertRQClient;

class CConnectionData {
public:
    CConnectionData();
    ~CConnectionData();
    CConnectionData(const CConnectionData&) = delete;
    CConnectionData& operator=(const CConnectionData&) = delete;

    uint8_t serverId = 0;         // the server's identity byte learned at login
    uint8_t reloginServerId = 0;  // 255 before each relogin, then the byte the relogin read
    uint32_t cryptoKind = 0;      // 0: the built-in cipher
    uint8_t streamFlag = 0;       // handed to the stream's packet functions
    uint32_t loginMode = 0;       // compared with 1 by the login
    uint32_t signedTextId = 0;    // counter of the signed transaction texts
    // Values of the login reply.
    uint32_t loginReplyA = 0;
    uint32_t loginReplyB = 0;
    uint8_t loginReplyFlag = 0;
    uint8_t spareByteA = 0;
    uint8_t spareByteB = 2;
    // (year - 2000) << 9 | month << 5 | day
    uint16_t packedDate = 0;
    std::string login;  // of the last connect command
    std::string spareTextA;
    CNetStat netStat;
    int32_t sessionTimeout = 0;  // milliseconds; 0 until the login chooses it
    uint32_t packetSize = 65520;
    std::string spareTextB;
    std::string spareTextC;
    std::string spareTextD;
    // The three bytes after the login flags of the connect parameters.
    uint8_t loginReplyFlags[3] = {0, 0, 0};
    uint32_t synchroSet = 0;
    uint32_t connectValue = 0;  // read by the connect step
    uint32_t recoverAllowed = 1;
    uint32_t loginClearedA = 0;  // cleared by the login step
    uint32_t loginClearedB = 0;
    uint8_t subscribedA = 0;
    uint8_t subscribedB = 0;
    // The session abort event: made (manual reset) by the WorkUp thread's start and
    // closed by the Disconnecting state; the record does not own it.
    platform::Event* abortEvent = nullptr;
    uint32_t refreshFailA = 1;
    uint32_t refreshFailB = 1;
    // Signalled while the trade client recovers a lost connection.
    platform::Event recoveryEvent{platform::EventMode::ManualReset, false};
    int32_t requestTimeout = 0;  // milliseconds; 0 until the login chooses it
    CRQStat rqStat;
    CRQStat mainStat;
    std::string spareTextE;
    std::string spareTextF;
    // Members of the dispatcher; not owned.
    CProxySettings* proxy = nullptr;
    CTSClient* tsClient = nullptr;
    CDownloader* downloader = nullptr;
    CCertRQClient* certClient = nullptr;
};

}  // namespace qxa
