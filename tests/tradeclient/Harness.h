#pragma once
// A trade client with a session record and a trade log of its own in a scratch
// directory, and the small steps the tests take with it.
#include <chrono>
#include <memory>
#include <string>

#include "model/ConnectParams.h"
#include "model/ConnectionData.h"
#include "support/LogFiles.h"
#include "support/TempDir.h"
#include "tradeclient/TSClient.h"

namespace tstest {

using namespace qxa;

struct Harness {
    testsupport::TempDir dir{"qxa_tsclient"};
    CConnectionData record;
    std::unique_ptr<CTSClient> client = std::make_unique<CTSClient>(&record);

    std::string LogPath() const { return (dir.path() / "trade_ts.log").string(); }
    std::string LogText() const { return testsupport::ReadRaw(LogPath()); }

    CConnectParams Settings(uint16_t port, const char* user = "trader", const char* password = "pa55word") const {
        CConnectParams p;
        p.SetLogin(user, password, nullptr, 0);
        p.SetServers("127.0.0.1", port, "", 0, 300, 0, 0);
        p.SetLogPath(LogPath().c_str());
        return p;
    }

    int32_t Login(uint16_t port, const char* user = "trader", const char* password = "pa55word") {
        CConnectParams p = Settings(port, user, password);
        return client->ConnectAndLogin(p);
    }
};

// Writes one request (an optional packed payload) and runs it through the executor.
inline int32_t Exchange(CTSClient& c, uint32_t code, const char* name, uint32_t timeoutMs, int32_t payload = -1) {
    CWriteGuard guard(c.GetLock());
    CSocketStream& s = c.Stream();
    s.Reset(true);
    if (payload >= 0) s.WritePacked32(payload);
    s.ResetWrite();
    return c.ExecuteRequest(code, name, timeoutMs);
}

// The three packed values of a transaction reply: request number, processed count, payload.
struct TransactReply {
    int32_t number = -1, processed = -1, payload = -1;
};
inline TransactReply ReadTransactReply(CTSClient& c) {
    CWriteGuard guard(c.GetLock());
    TransactReply r;
    CSocketStream& s = c.Stream();
    s.ReadPacked32(r.number);
    s.ReadPacked32(r.processed);
    s.ReadPacked32(r.payload);
    return r;
}

inline int64_t MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace tstest
