// What a poll does after its events against the test server: the server's
// clock measured again each period once the snapshot is accepted, the gate of
// a market opened by the pipe status, the EDP rates linked to securities that
// came after them, and the polls an upload asks for before the reference data.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "testserver/EventEncoders.h"
#include "testserver/MarketFile.h"
#include "tradeclient/Harness.h"
#include "tradeclient/poll/MainRequest.h"
#include "tradeclient/poll/StaticDataLoad.h"

using namespace qxa;
using namespace tstest;
using testserver::MarketModel;

namespace {

// Markets 1 and 2 watch their gates; only market 1 has securities.
constexpr const char* kMarket = R"(<test-market>
  <markets>
    <market id="1" code="STOCK" name="Equities" key-column="30" currency="1" pipe="1"/>
    <market id="2" code="BONDS" name="Bonds" key-column="30" currency="1" pipe="1"/>
  </markets>
  <board-types><board-type id="1" code="MAIN" name="Main"/></board-types>
  <boards><board id="1" market="1" code="TQBR" name="Shares" kinds="0x0001" type="1"/></boards>
  <security-types><security-type id="0" code="SHARE" name="Shares" char="S"/></security-types>
  <candle-kinds><candle-kind id="1" name="1 min" period="60"/></candle-kinds>
  <columns><column id="30" format="31" caption="*Code" short-name="SECCODE"/></columns>
  <securities>
    <security id="1" code="ALFA" name="Alfa" type="0" decimals="2" boards="1"/>
    <security id="10" code="LATE" name="Late one" type="0" decimals="3" boards="1" snapshot="0"/>
  </securities>
</test-market>)";

using Bytes = std::vector<uint8_t>;

Bytes Written(const std::function<void(CSocketStream&)>& write) {
    CSocketStream s;
    s.Reset(true);
    write(s);
    s.ResetWrite();
    return Bytes(s.Body(), s.Body() + s.WrittenSize());
}

Bytes PipeStatus(uint32_t word) {
    return Written([&](CSocketStream& s) {
        s.WriteByte(23);
        s.WritePacked32(static_cast<int32_t>(word));
    });
}

Bytes EdpRate(const char* code, uint8_t market, const char* secCode, int32_t rate) {
    return Written([&](CSocketStream& s) {
        s.WriteByte(110);
        s.WriteString(4, code);
        s.WriteString(25, secCode);
        s.WriteByte(market);
        s.WritePacked32(rate);
    });
}

struct NoSink final : IMainDataSink {
    void OnCallbackAtom(CMainData&, bool) override {}
    void OnSnapshotDone() override {}
    void SendMarketOrderPermit(uint16_t, bool) override {}
};

struct Session {
    Server s;
    Harness h;
    NoSink sink;
    MarketModel model;

    explicit Session(bool load = true) {
        h.client->SetMainDataSink(&sink);
        // Without the reference data only a market without securities can be polled.
        if (!load) {
            if (h.Login(s.Port()) != 0) throw std::runtime_error("login failed");
            return;
        }
        std::string error;
        if (!testserver::ParseMarket(kMarket, model, error)) throw std::runtime_error(error);
        s.server.SetMarket(model);
        if (h.Login(s.Port()) != 0) throw std::runtime_error("login failed");
        if (LoadStaticData(*h.client) != 1) throw std::runtime_error("load failed");
        if (MainRequest(*h.client) < 0 || !h.client->IsSnapshotAccepted()) throw std::runtime_error("no snapshot");
    }
    void Poll(const Bytes& events) {
        s.server.QueueMainReply(events);
        if (MainRequest(*h.client) < 0) throw std::runtime_error("poll failed");
    }
    std::vector<std::string> Lines() { return Texts(h.LogText()); }
    int Count(const std::string& text) {
        int n = 0;
        for (const std::string& line : Lines()) n += line == text ? 1 : 0;
        return n;
    }
};

TEST(PollFollowUps, TheServersClockIsMeasuredAgainEachPeriod) {
    Session t;
    const uint32_t measured = t.s.server.ProcessedCount(RQ_TIME);
    t.Poll({17});
    EXPECT_EQ(t.s.server.ProcessedCount(RQ_TIME), measured);  // the minute has not passed
    t.h.client->TimeSync().SetPeriod(0);
    t.Poll({17});
    EXPECT_EQ(t.s.server.ProcessedCount(RQ_TIME), measured + 1);
    t.h.client->TimeSync().SetPeriod(TimeSyncSchedule::kPeriodMs);
    t.Poll({17});
    EXPECT_EQ(t.s.server.ProcessedCount(RQ_TIME), measured + 1);
    EXPECT_TRUE(t.h.client->IsSessionEstablished());
}

TEST(PollFollowUps, AGateOpensOnlyForAMarketWithSecurities) {
    Session t;
    t.Poll(PipeStatus(0));
    // Market 2 has no security: its gate opening asks for nothing.
    t.Poll(PipeStatus(1u << 2));
    EXPECT_EQ(t.Count("GtUp:2"), 0);
    // Market 1's bit in the high half opens it as well as in the low one.
    t.Poll(PipeStatus(0));
    t.Poll(PipeStatus(1u << 17));
    EXPECT_EQ(t.Count("GtUp:1"), 1) << t.h.LogText();
    // A bit that stays set opens nothing.
    t.Poll(PipeStatus(1u << 17));
    EXPECT_EQ(t.Count("GtUp:1"), 1);
}

TEST(PollFollowUps, AnEdpRateIsLinkedWhenItsSecurityArrives) {
    Session t;
    t.Poll(EdpRate("USD", 1, "LATE", 9050));
    EXPECT_EQ(t.Count("Undefined EDP Rates:1/1."), 1) << t.h.LogText();
    // A poll without securities or rates does not look again.
    t.Poll({17});
    t.s.server.AnnounceSecurity(testserver::SecNewOf(t.model, t.model.securities[1]));
    ASSERT_GE(MainRequest(*t.h.client), 0);
    EXPECT_EQ(t.Count("Undefined EDP Rates:0/1."), 1) << t.h.LogText();
    const auto rate = t.h.client->GetCache().Read([](const CacheStores& s) { return s.edpRates.GetEdpRecord("USD"); });
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->secid, 10);
    EXPECT_EQ(rate->decimals, 3);
}

TEST(PollFollowUps, AnUploadPollsBeforeTheReferenceDataUntilItsLastChunk) {
    Session t(false);
    ASSERT_FALSE(t.h.client->IsReferenceDataLoaded());
    EXPECT_EQ(RefreshMainData(*t.h.client), 0);
    EXPECT_EQ(t.s.server.MainPolls(), 0u);
    t.h.client->SetRefreshOverride();
    EXPECT_GE(RefreshMainData(*t.h.client), 0);  // the snapshot
    t.s.server.QueueMainReply(testserver::EncodeUpload(5, {1, 2, 3, 4, 5}));
    RefreshMainData(*t.h.client);
    t.s.server.QueueMainReply(testserver::EncodeUpload(0x8002, {6, 7}));
    RefreshMainData(*t.h.client);
    EXPECT_EQ(t.s.server.MainPolls(), 3u);
    EXPECT_FALSE(t.h.client->RefreshOverridden());
    EXPECT_EQ(RefreshMainData(*t.h.client), 0);
    EXPECT_EQ(t.s.server.MainPolls(), 3u);
    EXPECT_TRUE(t.h.client->IsSessionEstablished());
}

}  // namespace
