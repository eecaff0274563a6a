#pragma once
// A trade client with a session record and a trade log of its own in a scratch
// directory, and the small steps the tests take with it.
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "model/ConnectParams.h"
#include "model/ConnectionData.h"
#include "support/LogFiles.h"
#include "support/TempDir.h"
#include "testserver/TestServer.h"
#include "tradeclient/session/TSClient.h"

namespace tstest {

using namespace qxa;

inline constexpr uint8_t kTransact = RQ_TRANSACT;
inline constexpr const char* kUser = "trader";
inline constexpr const char* kPassword = "pa55word";

// The test server with one user; RQ_TRANSACT answers with its payload and how
// many transactions the server has processed so far.
struct Server {
    testserver::TestServer server;
    std::atomic<int> transactions{0};

    Server() {
        server.Start();
        server.AddUser(kUser, kPassword);
        server.SetHandler(kTransact, [this](testserver::Connection&, CSocketStream& in, CSocketStream& out,
                                            testserver::ReplyOptions&) {
            int32_t payload = 0;
            in.ReadPacked32(payload);
            out.WritePacked32(++transactions);
            out.WritePacked32(payload);
        });
    }
    uint16_t Port() const { return server.Port(); }
    template <typename F>
    void Options(F change) {
        testserver::SessionOptions o = server.GetSessionOptions();
        change(o);
        server.SetSessionOptions(o);
    }
};

struct Harness {
    testsupport::TempDir dir{"qxa_tsclient"};
    CConnectionData record;
    std::unique_ptr<CTSClient> client = std::make_unique<CTSClient>(&record);

    std::string LogPath() const { return (dir.path() / "trade_ts.log").string(); }
    std::string LogText() const { return testsupport::ReadRaw(LogPath()); }

    CConnectParams Settings(uint16_t port, const char* user = kUser, const char* password = kPassword) const {
        CConnectParams p;
        p.SetLogin(user, password, nullptr, 0);
        p.SetServers("127.0.0.1", port, "", 0, 300, 0, 0);
        p.SetLogPath(LogPath().c_str());
        return p;
    }

    int32_t Login(uint16_t port, const char* user = kUser, const char* password = kPassword) {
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

// The two packed values of a transaction reply: the processed count and the payload.
struct TransactReply {
    int32_t processed = -1, payload = -1;
};
inline TransactReply ReadTransactReply(CTSClient& c) {
    CWriteGuard guard(c.GetLock());
    TransactReply r;
    CSocketStream& s = c.Stream();
    s.ReadPacked32(r.processed);
    s.ReadPacked32(r.payload);
    return r;
}

// The lines of the trade log without their time and thread prefix.
inline std::vector<std::string> Texts(const std::string& log) {
    static const std::regex prefix(R"(^\d\d:\d\d:\d\d\.\d\d\d \{[0-9A-F]+\} )");
    std::vector<std::string> out;
    for (const std::string& line : testsupport::SplitLines(log)) {
        std::smatch m;
        if (std::regex_search(line, m, prefix)) out.push_back(m.suffix());
    }
    return out;
}

// The text of what f throws; empty when it returns.
inline std::string ThrownBy(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

inline int64_t MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace tstest
