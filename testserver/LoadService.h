#pragma once
// What the test server answers after the login: the second login step
// (RQ_LOGIN_EXT, one configured answer per kind of request), the server clock
// (RQ_TIME: its time and zone block) and the start-up data (RQ_STARTUP: the
// reference lists of the scripted market, portion by portion). Each session
// reads the start-up data from its own position, which a resumed session keeps.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Mutex.h"
#include "testserver/Connection.h"
#include "testserver/MarketModel.h"
#include "testserver/StartupData.h"

namespace qxa {

class CSocketStream;

namespace testserver {

// The server's clock: a fixed time, or the server's wall clock counted as UTC
// seconds (as the client counts its own), moved by an offset.
struct ClockOptions {
    std::optional<int32_t> fixedTime;
    int32_t offsetSeconds = 0;
};

// One RQ_LOGIN_EXT as the server read it.
struct LoginExtRequest {
    int32_t kind = 0;
    std::string code;
    std::optional<int32_t> value;  // kind 4 only
};

class LoadService {
public:
    LoadService();
    LoadService(const LoadService&) = delete;
    LoadService& operator=(const LoadService&) = delete;

    // A new market: every session's start-up data begins again.
    void SetMarket(const MarketModel& model);
    MarketModel Market() const;
    void SetStartupOptions(const StartupOptions& options);
    // The units of the start-up data as they are served (to choose cuts by).
    std::vector<StartupRecord> Startup() const;

    void SetClock(const ClockOptions& clock);
    // The time RQ_TIME would report now.
    int32_t ServerTime() const;
    // The zone block RQ_TIME reports: the market's zone, else the server's own offset.
    std::array<uint8_t, 16> ZoneBlock() const;

    // The answer to one kind of RQ_LOGIN_EXT; a kind without one gets action 1.
    void SetLoginExtReply(int32_t kind, const LoginExtReply& reply);
    // The answer to a code submitted (kind 1) with exactly this code; any other code
    // gets the kind's answer.
    void SetLoginExtCodeReply(const std::string& code, const LoginExtReply& reply);
    std::vector<LoginExtRequest> LoginExtRequests() const;

    void OnLoginExt(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o);
    void OnTime(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o);
    void OnStartup(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o);

private:
    // A session's position, or a connection's before it has one.
    static uint64_t Reader(const Connection& c);
    int32_t ServerTimeLocked() const QXA_REQUIRES(m_lock);

    mutable platform::Mutex m_lock;
    MarketModel m_model QXA_GUARDED_BY(m_lock);
    std::vector<StartupRecord> m_startup QXA_GUARDED_BY(m_lock);
    StartupOptions m_options QXA_GUARDED_BY(m_lock);
    std::map<uint64_t, size_t> m_positions QXA_GUARDED_BY(m_lock);
    ClockOptions m_clock QXA_GUARDED_BY(m_lock);
    std::vector<LoginExtRequest> m_loginExtRequests QXA_GUARDED_BY(m_lock);
    std::map<std::string, LoginExtReply> m_codeReplies QXA_GUARDED_BY(m_lock);
};

}  // namespace testserver

}  // namespace qxa
