// The server_status message: its attributes in their order, server_tz only for a
// zone with a name, connected from the Ready state, recover while a recovery runs;
// the overnight status; the time conversion of the messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cache/stores/TSCache.h"
#include "common/Log.h"
#include "model/ConnectionData.h"
#include "model/TimeZoneNames.h"
#include "output/OutputTime.h"
#include "output/ServerStatus.h"
#include "output/Support.h"

using namespace qxa;

namespace {

// Covers the messages about the session and the clock shift between server time and UTC. The
// status text draws on several sources: version, build and zone come from the cache, the id and
// the recovery event from the connection record, the zone's name from a lookup, and the connected
// flag from the host. The tests set these sources and compare the text that BuildServerStatus
// returns. The overnight and time tests need no connection record and work on a cache alone.
TimeZoneRecord Zone(int16_t biasMinutes) {
    TimeZoneRecord zone{};
    zone.bias = biasMinutes;
    return zone;
}

// Names only the zone of bias -180; the text has what an attribute must not hold.
CTimeZoneNames::Lookup NamedZones(const char* name) {
    // The pointer is captured and not the text, so the name has to outlive the lookup; the callers
    // here pass literals.
    return [name](const TimeZoneRecord& zone, char* out, size_t size) {
        // False means that the zone has no name, and the status then leaves out server_tz
        // altogether.
        if (zone.bias != -180) return false;
        std::snprintf(out, size, "%s", name);
        return true;
    };
}

// Readiness and recovery are separate inputs because neither implies the other: a session can be
// ready while a recovery still runs.
struct StatusCase {
    const char* name;
    int16_t zoneBias;
    bool ready;
    bool recovering;
    const char* expected;
};

class ServerStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ServerStatusTest, Text) {
    const StatusCase& c = GetParam();
    CConnectionData session;
    session.serverId = 3;
    CTSCache cache(&session);
    cache.Write([&](CacheStores& s) { s.session.serverSysVersion = 600; });
    cache.Write([&](CacheStores& s) { s.session.serverBuild = 7123; });
    cache.Write([&](CacheStores& s) { return s.session.SetServerTimeZone(Zone(c.zoneBias)); });
    CTimeZoneNames names(NamedZones("Moscow \"MSK\""));
    test::RecordingHost host;
    host.ready = c.ready;
    // The status object is given the record and finds the event there when it builds the text, so
    // the event may be set before the object exists.
    if (c.recovering) session.recoveryEvent.Set();
    xclog::Logger logger;
    CServerStatus status(cache, session, names, host, logger);
    EXPECT_EQ(status.BuildServerStatus(), c.expected);
}

// The name field becomes the end of the test's name, so it must be unique and hold just letters
// and digits. Bias 0 is the zone the lookup refuses, bias -180 the one it names, with quotes that
// must come out as &quot;.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerStatusTest,
    ::testing::Values(
        StatusCase{"NotReadyUnnamedZone", 0, false, false,
                   "<server_status sys_ver=\"600\" build=\"7123\" id=\"3\" connected=\"false\"/>"},
        StatusCase{"ReadyNamedZone", -180, true, false,
                   "<server_status sys_ver=\"600\" build=\"7123\" server_tz=\"Moscow &quot;MSK&quot;\" id=\"3\" "
                   "connected=\"true\"/>"},
        StatusCase{"Recovering", -180, false, true,
                   "<server_status sys_ver=\"600\" build=\"7123\" server_tz=\"Moscow &quot;MSK&quot;\" id=\"3\" "
                   "connected=\"false\" recover=\"true\"/>"},
        StatusCase{"RecoveringWhileReady", 0, true, true,
                   "<server_status sys_ver=\"600\" build=\"7123\" id=\"3\" connected=\"true\" recover=\"true\"/>"}),
    [](const ::testing::TestParamInfo<StatusCase>& p) { return std::string(p.param.name); });

TEST(ServerStatus, RecoveryAttributeFollowsTheEvent) {
    CConnectionData session;
    CTSCache cache(&session);
    CTimeZoneNames names(NamedZones("x"));
    test::RecordingHost host;
    xclog::Logger logger;
    // One object serves both checks, so the second one proves that the text is built anew and not
    // kept.
    CServerStatus status(cache, session, names, host, logger);
    session.recoveryEvent.Set();
    EXPECT_NE(status.BuildServerStatus().find(" recover=\"true\"/>"), std::string::npos);
    session.recoveryEvent.Reset();
    EXPECT_EQ(status.BuildServerStatus().find("recover"), std::string::npos);
}

// Only a zone the server gave is named: an empty cache's all-zero key is a
// zone the system names too ("UTC"), but no server said so.
TEST(ServerStatus, AZoneTheServerNeverGaveIsNotNamed) {
    CConnectionData session;
    session.serverId = 1;
    CTSCache cache(&session);
    // This lookup accepts any zone, so the missing server_tz in the first check cannot come from a
    // refused name.
    CTimeZoneNames names([](const TimeZoneRecord&, char* out, size_t size) {
        std::snprintf(out, size, "UTC");
        return true;
    });
    test::RecordingHost host;
    xclog::Logger logger;
    CServerStatus status(cache, session, names, host, logger);
    EXPECT_EQ(status.BuildServerStatus(), "<server_status sys_ver=\"0\" build=\"0\" id=\"1\" connected=\"false\"/>");
    // Storing a zone is the one change between the two checks, and it is enough for the name to
    // appear.
    cache.Write([&](CacheStores& s) { return s.session.SetServerTimeZone(Zone(0)); });
    EXPECT_EQ(status.BuildServerStatus(),
              "<server_status sys_ver=\"0\" build=\"0\" server_tz=\"UTC\" id=\"1\" connected=\"false\"/>");
}

TEST(ServerStatus, ATextOfItsOwnIsEscapedInsideTheElement) {
    const std::string status = "<server_status sys_ver=\"0\" build=\"0\" id=\"1\" connected=\"false\"/>";
    // The self-closing end is opened up: "/>" becomes ">", then the escaped text, then a closing
    // tag.
    EXPECT_EQ(ServerStatusWithText(status, "Session ended: <b>&\"x\""),
              "<server_status sys_ver=\"0\" build=\"0\" id=\"1\" connected=\"false\">Session ended: "
              "&lt;b&gt;&amp;&quot;x&quot;</server_status>");
    // With no text to add, the element stays self-closing.
    EXPECT_EQ(ServerStatusWithText(status, ""), status);
    // Another form is left as it is.
    const std::string error = "<server_status connected=\"error\">Failed</server_status>";
    EXPECT_EQ(ServerStatusWithText(error, "more"), error);
    EXPECT_EQ(ServerStatusWithText("", "more"), "");
}

TEST(ServerStatus, OvernightFromTheCacheFlag) {
    CTSCache cache(nullptr);
    test::RecordingHost host;
    // Sent once before the flag is set and once after, so the same host records "false" first and
    // "true" second.
    SendOvernightStatus(host, cache);
    cache.Write([&](CacheStores& s) { s.session.loginFlag3 = 1; });
    SendOvernightStatus(host, cache);
    EXPECT_EQ(host.Texts(),
              (std::vector<std::string>{"<overnight status=\"false\"/>", "<overnight status=\"true\"/>"}));
    for (const ClientMessage& m : host.messages) EXPECT_EQ(m.kind, 0u);
}

TEST(OutputTime, ServerTimeUnlessUtcIsAskedFor) {
    CTSCache cache(nullptr);
    cache.Write([&](CacheStores& s) { return s.session.SetServerTimeZone(Zone(-180)); });  // UTC+3
    // The server's clock is 10800 seconds ahead of 1700000000, which is the 180 minutes of the
    // bias. The bias is UTC minus local, so a negative one means that the server is ahead and the
    // shift to UTC subtracts.
    const uint32_t server = 1700010800u;
    EXPECT_EQ(ToUtcTime(server, false, cache), server);
    EXPECT_EQ(FromUtcTime(server, false, cache), server);
    EXPECT_EQ(ToUtcTime(server, true, cache), 1700000000u);
    EXPECT_EQ(FromUtcTime(1700000000u, true, cache), server);
    // A security's own zone wins over the server's.
    EXPECT_EQ(ToUtcTime(server, true, cache, 7200), server - 7200);
    EXPECT_EQ(FromUtcTime(server - 7200, true, cache, 7200), server);
    // With UTC off, the security's zone is ignored as well.
    EXPECT_EQ(ToUtcTime(server, false, cache, 7200), server);
}

}  // namespace
