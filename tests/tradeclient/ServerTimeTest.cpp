// The server's clock against the test server: the difference measured between
// two wall clocks in their own zones, the zone block kept, a failed request
// that leaves the stored difference alone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>

#include "support/TzScope.h"
#include "tradeclient/LoadTestServer.h"
#include "tradeclient/session/ServerTime.h"

using namespace qxa;
using namespace tstest;

namespace {

// The server's wall clock: UTC moved by its zone, plus how far it is ahead. Read from
// the clock the client reads: time() follows the kernel's tick and can lag it into the
// second before.
std::function<int32_t()> WallClock(int32_t zoneSeconds, int32_t aheadSeconds) {
    return [=] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count() + zoneSeconds +
                                    aheadSeconds);
    };
}

TEST(ServerTime, TheDifferenceComparesWallClocksInTheirOwnZones) {
    struct Case {
        const char* tz;  // our zone
        int32_t zone;    // the server's zone offset in seconds, the same wall clock
    };
    for (const Case& c : {Case{"XYZ-3", 3 * 3600}, Case{"XYZ+5", -5 * 3600}, Case{"UTC0", 0}}) {
        SCOPED_TRACE(c.tz);
        TzScope tz(c.tz);
        LoadServer s;
        s.SetClock(WallClock(c.zone, 3));
        Harness h;
        ASSERT_EQ(h.Login(s.Port()), 0);
        ASSERT_EQ(SyncServerTime(*h.client), 1);
        int32_t seconds = 0;
        ASSERT_EQ(
            h.client->GetCache().Write([&](CacheStores& stores) { return stores.session.GetServerTimeDiff(&seconds); }),
            1u);
        // 3 s, or 4 when a second turned between our reading and the server's.
        EXPECT_GE(seconds, 3);
        EXPECT_LE(seconds, 4);
        h.client->Close(0, nullptr);
        EXPECT_NE(h.LogText().find("Diff*10:"), std::string::npos);
    }
}

TEST(ServerTime, TheServersZoneBlockIsKept) {
    LoadServer s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    ASSERT_EQ(SyncServerTime(*h.client), 1);
    const TimeZoneRecord zone =
        h.client->GetCache().Read([](const CacheStores& stores) { return stores.session.serverTimeZone; });
    EXPECT_EQ(std::memcmp(&zone, s.zone, 16), 0);
    EXPECT_EQ(zone.bias, -180);
}

TEST(ServerTime, AFailedRequestLeavesTheDifferenceAlone) {
    LoadServer s;
    s.SetClock(WallClock(0, 0));
    TzScope tz("UTC0");
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    ASSERT_EQ(SyncServerTime(*h.client), 1);
    int32_t before = 99;
    ASSERT_EQ(
        h.client->GetCache().Write([&](CacheStores& stores) { return stores.session.GetServerTimeDiff(&before); }), 1u);
    s.SetClock(WallClock(0, 100));
    s.EmptyTimeReplies(true);
    EXPECT_EQ(SyncServerTime(*h.client), 0);
    int32_t after = 99;
    ASSERT_EQ(h.client->GetCache().Write([&](CacheStores& stores) { return stores.session.GetServerTimeDiff(&after); }),
              1u);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(h.client->IsSessionEstablished());  // the clock alone resets nothing
    h.client->Close(0, nullptr);
    EXPECT_NE(h.LogText().find("RQ_TIME failed: 0"), std::string::npos);
}

// A reply that answers nothing or is cut short leaves the session as it was;
// a failed exchange ends it, as any request's does, so that no gate stays
// open on a connection the executor gave up.
TEST(ServerTime, OnlyAFailedExchangeEndsTheSession) {
    enum class Failure { EmptyReply, CutReply, Bye };
    struct Case {
        Failure failure;
        const char* name;
        bool endsSession;
        const char* logged;
    };
    const Case cases[] = {
        {Failure::EmptyReply, "empty reply", false, "RQ_TIME failed: 0"},
        {Failure::CutReply, "cut reply", false, "RQ_TIME incorrect buffer (Timezone)"},
        {Failure::Bye, "BYE", true, "RQ_TIME Connection closed by server - BYE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadServer s;
        Harness h;
        ASSERT_EQ(h.Login(s.Port()), 0);
        switch (c.failure) {
            case Failure::EmptyReply: s.EmptyTimeReplies(true); break;
            case Failure::CutReply:
                s.server.SetHandler(RQ_TIME, [](testserver::Connection&, CSocketStream&, CSocketStream& out,
                                                testserver::ReplyOptions&) { out.WritePacked32(1); });
                break;
            case Failure::Bye: s.server.Script(testserver::Fault{testserver::Misbehaviour::Bye, RQ_TIME}); break;
        }
        EXPECT_EQ(SyncServerTime(*h.client), 0);
        EXPECT_EQ(h.client->IsSessionEstablished(), !c.endsSession);
        EXPECT_EQ(h.record.abortEvent.IsSet(), c.endsSession);
        h.client->Close(0, nullptr);
        EXPECT_NE(h.LogText().find(c.logged), std::string::npos) << h.LogText();
    }
}

}  // namespace
