// Securities through the real protocol against the test server: the snapshot's
// records, a security announced later and announced again, and the securities
// inquiry for ids the events named without the cache knowing them, with a
// server that answers in part, not at all, or wrongly; and the operations kept
// back for a security until it arrives.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "cache/ops/ClientOps.h"
#include "cache/ops/PositionOps.h"
#include "cache/ops/TradeOps.h"
#include "model/FixedChars.h"
#include "testserver/MarketFile.h"
#include "tradeclient/Harness.h"
#include "tradeclient/poll/MainRequest.h"
#include "tradeclient/poll/SecurityInquiry.h"
#include "tradeclient/poll/StaticDataLoad.h"
#include "tradeclient/requests/SecSpecRequest.h"

using namespace qxa;
using namespace tstest;
using testserver::MarketModel;

namespace {

constexpr const char* kMarket = R"(<test-market>
  <markets><market id="1" code="STOCK" name="Equities" key-column="30" currency="1"/></markets>
  <board-types><board-type id="1" code="MAIN" name="Main"/></board-types>
  <boards>
    <board id="1" market="1" code="TQBR" name="Shares" kinds="0x0001" type="1"/>
    <board id="2" market="1" code="PSEQ" name="Negotiated" kinds="0x0008" type="1"/>
  </boards>
  <security-types><security-type id="0" code="SHARE" name="Shares" char="S"/></security-types>
  <candle-kinds><candle-kind id="1" name="1 min" period="60"/></candle-kinds>
  <columns><column id="30" format="31" caption="*Code" short-name="SECCODE"/></columns>
  <securities>
    <security id="1" code="ALFA" name="Alfa" type="0" decimals="2" boards="1 2"/>
    <security id="2" code="BETA" name="Beta" type="0" boards="1"/>
    <security id="10" code="LATE" name="Late one" type="0" boards="1" snapshot="0"/>
    <security id="11" code="LATR" name="Later one" type="0" boards="1" snapshot="0"/>
    <security id="12" code="LAST" name="Last one" type="0" boards="1" snapshot="0"/>
  </securities>
</test-market>)";

struct Batches final : IMainDataSink {
    std::vector<std::vector<uint16_t>> newSecurities;
    void OnCallbackAtom(CMainData& batch, bool) override {
        std::vector<uint16_t> ids;
        for (const CNewSecurity& s : batch.m_NewSecurities) ids.push_back(s.secid);
        newSecurities.push_back(ids);
    }
    void OnSnapshotDone() override {}
    void SendMarketOrderPermit(uint16_t, bool) override {}
};

struct Session {
    Server s;
    Harness h;
    Batches sink;
    MarketModel model;

    Session() {
        std::string error;
        if (!testserver::ParseMarket(kMarket, model, error)) throw std::runtime_error(error);
        s.server.SetMarket(model);
        h.client->SetMainDataSink(&sink);
        if (h.Login(s.Port()) != 0) throw std::runtime_error("login failed");
        if (LoadStaticData(*h.client) != 1) throw std::runtime_error("load failed");
        if (MainRequest(*h.client) < 0 || !h.client->IsSnapshotAccepted()) throw std::runtime_error("no snapshot");
    }
    CTSCache& Cache() { return h.client->GetCache(); }
    void Pend(std::initializer_list<uint16_t> ids) {
        for (uint16_t id : ids)
            Cache().Write([&](CacheStores& stores) { return stores.securities.AddPendingSecurity(id, false); });
    }
    std::vector<std::vector<uint16_t>> Asked() { return s.server.Inquiry().Requests(); }
};

TEST(Securities, TheSnapshotBringsTheMarketsSecuritiesWithTheirBoards) {
    Session t;
    ASSERT_EQ(t.sink.newSecurities.size(), 1u);
    EXPECT_EQ(t.sink.newSecurities[0], (std::vector<uint16_t>{1, 2}));
    const auto alfa = t.Cache().Read([&](const CacheStores& stores) { return stores.securities.GetSecurityData(1); });
    ASSERT_TRUE(alfa);
    EXPECT_STREQ(alfa->m_code.data(), "ALFA");
    EXPECT_STREQ(alfa->m_shortName.data(), "Alfa");
    ASSERT_EQ(alfa->Pits().size(), 2u);
    EXPECT_EQ(alfa->GetPrimaryBoardId(), 1);
    EXPECT_STREQ(alfa->Pits()[0].boardCode.data(), "TQBR");
    EXPECT_EQ(alfa->GetBoardDecimals(1), 2);
    EXPECT_FALSE(t.Cache().Read(
        [&](const CacheStores& stores) { return stores.securities.HasSecurity(10); }));  // kept for the inquiry
    EXPECT_TRUE(t.Asked().empty());                                                      // nothing was pending
}

TEST(Securities, AnnouncedLaterArrivesInItsPollAndAgainReplacesTheRecordInPlace) {
    Session t;
    testserver::SecNewRecord later = testserver::SecNewOf(t.model, t.model.securities[0]);
    later.secid = 20;
    later.code = "NEWS";
    later.shortName = "New security";
    t.s.server.AnnounceSecurity(later);
    ASSERT_GE(MainRequest(*t.h.client), 0);
    EXPECT_EQ(t.sink.newSecurities.back(), (std::vector<uint16_t>{20}));
    EXPECT_EQ(t.Cache().Read([&](const CacheStores& stores) { return stores.securities.GetSecurityCount(); }), 3u);

    later.shortName = "Renamed";
    later.boards.resize(1);
    t.s.server.AnnounceSecurity(later);
    ASSERT_GE(MainRequest(*t.h.client), 0);
    EXPECT_EQ(t.sink.newSecurities.back(), (std::vector<uint16_t>{20}));
    EXPECT_EQ(t.Cache().Read([&](const CacheStores& stores) { return stores.securities.GetSecurityCount(); }), 3u);
    const auto held = t.Cache().Read([&](const CacheStores& stores) { return stores.securities.GetSecurityData(20); });
    ASSERT_TRUE(held);
    EXPECT_STREQ(held->m_shortName.data(), "Renamed");
    EXPECT_EQ(held->Pits().size(), 1u);
}

TEST(SecurityInquiry, APendingIdIsAskedForInTheNextPollAndAnnouncedInItsBatch) {
    Session t;
    t.Pend({10});
    ASSERT_GE(MainRequest(*t.h.client), 0);
    EXPECT_EQ(t.Asked(), (std::vector<std::vector<uint16_t>>{{10}}));
    EXPECT_TRUE(t.Cache().Read([&](const CacheStores& stores) { return stores.securities.HasSecurity(10); }));
    EXPECT_EQ(t.sink.newSecurities.back(), (std::vector<uint16_t>{10}));
    EXPECT_FALSE(
        t.Cache().Read([&](const CacheStores& stores) { return stores.securities.GetPendingSecurities(nullptr, 2); }));
    // Nothing pending: the next poll asks for nothing.
    ASSERT_GE(MainRequest(*t.h.client), 0);
    EXPECT_EQ(t.Asked().size(), 1u);
}

TEST(SecurityInquiry, APartialReplyIsFollowedByARequestForTheMissingIdsOnly) {
    Session t;
    t.s.server.Inquiry().LimitAnswers(1);
    t.Pend({10, 11, 12});
    EXPECT_EQ(InquirePendingSecurities(*t.h.client, nullptr), 3);
    EXPECT_EQ(t.Asked(), (std::vector<std::vector<uint16_t>>{{10, 11, 12}, {11, 12}, {12}}));
    for (uint16_t id : {10, 11, 12})
        EXPECT_TRUE(t.Cache().Read([&](const CacheStores& stores) { return stores.securities.HasSecurity(id); })) << id;
    EXPECT_EQ(t.h.LogText().find("inquired unsuccessfully"), std::string::npos);
}

TEST(SecurityInquiry, AReplyThatBringsNothingNewEndsItAndWhatNeverCameIsLoggedAndDropped) {
    Session t;
    t.Pend({10, 40, 41});  // the server does not hold 40 and 41
    EXPECT_EQ(InquirePendingSecurities(*t.h.client, nullptr), 1);
    EXPECT_EQ(t.Asked(), (std::vector<std::vector<uint16_t>>{{10, 40, 41}, {40, 41}}));
    EXPECT_NE(t.h.LogText().find("2 securities inquired unsuccessfully: 40,41"), std::string::npos);
    EXPECT_FALSE(
        t.Cache().Read([&](const CacheStores& stores) { return stores.securities.GetPendingSecurities(nullptr, 2); }));
    EXPECT_TRUE(t.h.client->IsSessionEstablished());
}

TEST(SecurityInquiry, AServerThatNeverAnswersIsAskedOnce) {
    Session t;
    t.s.server.Inquiry().LimitAnswers(0);
    t.Pend({10, 11});
    EXPECT_EQ(InquirePendingSecurities(*t.h.client, nullptr), 0);
    EXPECT_EQ(t.Asked().size(), 1u);
    EXPECT_NE(t.h.LogText().find("2 securities inquired unsuccessfully: 10,11"), std::string::npos);
}

TEST(SecurityInquiry, AServerThatTricklesIsBoundedByTheRounds) {
    Session t;
    // One new security per reply, for more ids than the rounds allow.
    std::map<uint16_t, std::vector<uint8_t>> records;
    for (uint16_t id = 100; id < 100 + kMaxInquiryRounds + 5; ++id) {
        testserver::SecNewRecord r = testserver::SecNewOf(t.model, t.model.securities[0]);
        r.secid = id;
        r.code = "S" + std::to_string(id);
        records[id] = testserver::EncodeSecNew(r, testserver::kServerSystemVersion);
        t.Pend({id});
    }
    t.s.server.Inquiry().SetRecords(records);
    t.s.server.Inquiry().LimitAnswers(1);
    EXPECT_EQ(InquirePendingSecurities(*t.h.client, nullptr), int32_t(kMaxInquiryRounds));
    EXPECT_EQ(t.Asked().size(), kMaxInquiryRounds);
    EXPECT_NE(t.h.LogText().find("5 securities inquired unsuccessfully: "), std::string::npos);
}

TEST(SecurityInquiry, WithoutASessionNothingIsSentAndTheIdsAreLogged) {
    Session t;
    t.h.client->OnRequestFailure();
    t.Pend({10});
    EXPECT_EQ(InquirePendingSecurities(*t.h.client, nullptr), 0);
    EXPECT_TRUE(t.Asked().empty());
    EXPECT_NE(t.h.LogText().find("1 securities inquired unsuccessfully: 10"), std::string::npos);
}

// The session ended under the inquiry (another thread's request failed): the
// executor refuses the request, and what the stream then holds is no reply.
TEST(SecurityInquiry, ARefusedExchangeFailsTheRequestInsteadOfBeingReadAsItsReply) {
    Session t;
    t.h.client->OnRequestFailure();
    EXPECT_EQ(ThrownBy([&] { InquireSecurityRequest(*t.h.client, {10}, nullptr); }), "RQ_INQUIRE_SECURITY failed");
    EXPECT_TRUE(t.Asked().empty());
    EXPECT_NE(t.h.LogText().find("RQ_INQUIRE_SECURITY error -"), std::string::npos);
}

TEST(SecurityInquiry, AnEventOtherThanASecurityFailsTheRequest) {
    Session t;
    t.s.server.SetHandler(RQ_INQUIRE_SECURITY, [](testserver::Connection&, CSocketStream&, CSocketStream& out,
                                                  testserver::ReplyOptions&) { out.WriteByte(41); });
    t.Pend({10});
    EXPECT_EQ(InquirePendingSecurities(*t.h.client, nullptr), 0);
    EXPECT_NE(t.h.LogText().find("RQ_INQUIRE_SECURITY invalid event"), std::string::npos);
    EXPECT_FALSE(t.h.client->IsSessionEstablished());  // the request-failure handling ran
    EXPECT_FALSE(
        t.Cache().Read([&](const CacheStores& stores) { return stores.securities.GetPendingSecurities(nullptr, 2); }));
}

TEST(SecurityInquiry, KeptBackOperationsRunWhenTheirSecurityArrivesAndWaitOtherwise) {
    Session t;
    std::vector<std::string> ran;
    {
        CWriteGuard g(t.h.client->GetLock());
        CKeptBackOperations& kept = t.h.client->KeptBack();
        kept.Keep(10, [&ran] { ran.push_back("10 first"); });
        kept.Keep(40, [&ran] { ran.push_back("40"); });
        kept.Keep(10, [&ran] { ran.push_back("10 second"); });
    }
    t.Pend({10, 40});
    InquirePendingSecurities(*t.h.client, nullptr);
    EXPECT_EQ(ran, (std::vector<std::string>{"10 first", "10 second"}));
    {
        CWriteGuard g(t.h.client->GetLock());
        EXPECT_EQ(t.h.client->KeptBack().Count(), 1u);  // 40 did not come: it stays kept
    }
    // An inquiry with nothing pending replays all the same.
    t.model.securities.push_back(t.model.securities[0]);
    testserver::SecNewRecord r = testserver::SecNewOf(t.model, t.model.securities[0]);
    r.secid = 40;
    t.s.server.AnnounceSecurity(r);
    ASSERT_GE(MainRequest(*t.h.client), 0);
    EXPECT_EQ(ran.back(), "40");
    // A session's end drops what still waits.
    {
        CWriteGuard g(t.h.client->GetLock());
        t.h.client->KeptBack().Keep(50, [&ran] { ran.push_back("50"); });
    }
    t.h.client->Close(0, "test");
    CWriteGuard g(t.h.client->GetLock());
    EXPECT_EQ(t.h.client->KeptBack().Count(), 0u);
}

TEST(SecurityInquiry, APositionThatWaitedForItsSecurityIsAppliedWhenItArrives) {
    Session t;
    CClient client;
    client.m_id = 5;
    SetFixedChars(client.m_code, "C5");
    CAsset values;
    CAssetFigures opening{};
    opening[0] = 40;
    values.SetFigures(1, opening);
    const CChangeList changes = {{1, kChangeOpening}, {8, 0}};
    t.Cache().Write([&](CacheStores& s) {
        PutClient(s, client);
        // 13 never comes: its change keeps waiting.
        PutClientAsset(s, 5, CAssetId::Security(13), values, changes, true);
        return PutClientAsset(s, 5, CAssetId::Security(10), values, changes, true);
    });
    t.Pend({10});
    InquirePendingSecurities(*t.h.client, nullptr);
    const auto position = t.Cache().Read([](const CacheStores& s) { return GetAsset(s, 5, CAssetId::Security(10)); });
    ASSERT_TRUE(position);
    EXPECT_EQ(position->GetFigures(1)[0], 40);
    EXPECT_EQ(t.Cache().Read([](const CacheStores& s) { return s.assets.PendingCount(); }), 1u);
}

// A trade of a security the cache did not hold could not become an event: the
// inquiry that brings the security builds it then.
TEST(SecurityInquiry, AnEventThatWaitedForItsSecurityIsQueuedWhenItArrives) {
    Session t;
    CTradeTrade trade;
    trade.secId = 10;
    trade.boardId = 1;
    trade.client = 5;
    trade.tradeNo = 300;
    trade.side = 'B';
    trade.quantity = 1;
    t.Cache().Write([&](CacheStores& s) {
        s.events.SubscribeEvents({kAllClients, int32_t(kEventTrade), 1}, 10);
        return PutTrade(s, trade, nullptr);
    });
    ASSERT_EQ(t.Cache().Read([](const CacheStores& s) { return s.events.GetDeferredEventCount(); }), 1u);
    t.Pend({10});
    ASSERT_EQ(InquirePendingSecurities(*t.h.client, nullptr), 1);
    const auto queued = t.Cache().Read([](const CacheStores& s) {
        std::vector<std::pair<uint32_t, int32_t>> kinds;  // {kind, subscriber}
        for (const CCacheEvent& e : s.events.GetQueuedEvents()) kinds.emplace_back(e.kind, e.subscriber);
        return kinds;
    });
    EXPECT_EQ(queued, (std::vector<std::pair<uint32_t, int32_t>>{{kEventTrade, 1}}));
    EXPECT_EQ(t.Cache().Read([](const CacheStores& s) { return s.events.GetDeferredEventCount(); }), 0u);
}

// After the snapshot: the securities every client's positions name and the
// cache does not hold are asked for at once, and a second run asks nothing.
TEST(SecurityInquiry, ThePositionsSecuritiesAreInquiredForEveryClient) {
    Session t;
    CAsset values;
    CAssetFigures opening{};
    opening[0] = 7;
    values.SetFigures(1, opening);
    const CChangeList changes = {{1, kChangeOpening}, {8, 0}};
    t.Cache().Write([&](CacheStores& s) {
        for (const uint32_t id : {5u, 6u}) {
            CClient client;
            client.m_id = id;
            SetFixedChars(client.m_code, id == 5 ? "C5" : "C6");
            PutClient(s, client);
        }
        PutClientAsset(s, 5, CAssetId::Security(10), values, changes, true);
        PutClientAsset(s, 6, CAssetId::Security(11), values, changes, true);
        return PutClientAsset(s, 6, CAssetId::Security(1), values, changes, true);
    });
    const size_t before = t.Asked().size();
    EXPECT_EQ(InquireSecurity(*t.h.client, 6), 1);
    ASSERT_EQ(t.Asked().size(), before + 1);
    EXPECT_EQ(t.Asked().back(), (std::vector<uint16_t>{11}));
    EXPECT_EQ(InquireSecurity(*t.h.client, kEveryClient), 1);
    ASSERT_EQ(t.Asked().size(), before + 2);
    EXPECT_EQ(t.Asked().back(), (std::vector<uint16_t>{10}));
    // Both positions are valued now that their securities are held.
    for (const std::pair<uint32_t, uint16_t>& held : {std::pair<uint32_t, uint16_t>{5, 10}, {6, 11}}) {
        const uint16_t secid = held.second;
        const auto position = t.Cache().Read(
            [&](const CacheStores& s) { return GetAsset(s, held.first, CAssetId::Security(held.second)); });
        ASSERT_TRUE(position) << secid;
        EXPECT_EQ(position->GetFigures(1)[0], 7);
    }
    EXPECT_EQ(InquireSecurity(*t.h.client, kEveryClient), 0);
    EXPECT_EQ(t.Asked().size(), before + 2);
}

TEST(KeptBackOperations, AreBoundedAndMayKeepThemselvesBackAgain) {
    CKeptBackOperations kept;
    int runs = 0;
    for (size_t i = 0; i < CKeptBackOperations::kCapacity; ++i) ASSERT_TRUE(kept.Keep(1, [&runs] { ++runs; }));
    EXPECT_FALSE(kept.Keep(2, [] {}));
    EXPECT_EQ(kept.Replay([](uint16_t id) { return id == 1; }), CKeptBackOperations::kCapacity);
    EXPECT_EQ(runs, int(CKeptBackOperations::kCapacity));
    EXPECT_EQ(kept.Count(), 0u);

    bool again = true;
    kept.Keep(3, [&] {
        if (again) kept.Keep(3, [] {});
        again = false;
    });
    EXPECT_EQ(kept.Replay([](uint16_t) { return true; }), 1u);
    EXPECT_EQ(kept.Count(), 1u);  // waits for the next replay
}

}  // namespace

namespace {

TEST(SecSpec, IsGatedOnTheSessionAndTheFirstSnapshot) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    EXPECT_FALSE(GetSecSpec(*h.client, {1}));  // no snapshot yet
    EXPECT_TRUE(s.server.Specs().Requests().empty());
}

TEST(SecSpec, WritesTheFieldsIntoTheRecordsAndNeverAsksTwice) {
    Session t;
    t.s.server.Specs().SetSpec(1, testserver::SecSpec{"Alfa Industries", 100000, 19782, "RU000A", "1-01-00001-A"});
    const auto asked = GetSecSpec(*t.h.client, {1, 2, 99});  // 99 is not held: never asked for
    ASSERT_TRUE(asked);
    EXPECT_EQ(*asked, (std::vector<uint16_t>{1, 2, 99}));
    EXPECT_EQ(t.s.server.Specs().Requests(), (std::vector<std::vector<uint16_t>>{{1, 2}}));
    const auto alfa = t.Cache().Read([&](const CacheStores& stores) { return stores.securities.GetSecurityData(1); });
    ASSERT_TRUE(alfa);
    EXPECT_EQ(alfa->m_specReceived, 1u);
    EXPECT_STREQ(alfa->m_fullName.data(), "Alfa Industries");
    EXPECT_EQ(alfa->m_faceValue, 100000);
    EXPECT_EQ(alfa->m_expiryDate, 19782);
    EXPECT_STREQ(alfa->m_isin.data(), "RU000A");
    EXPECT_STREQ(alfa->m_regNumber.data(), "1-01-00001-A");
    EXPECT_EQ(t.Cache().Read([&](const CacheStores& s) { return s.securities.GetSecurityData(2); })->m_specReceived,
              1u);
    ASSERT_TRUE(GetSecSpec(*t.h.client, {1}));
    EXPECT_EQ(t.s.server.Specs().Requests().size(), 1u);  // received earlier: nothing sent
}

TEST(SecSpec, AMaskOfZeroSetsOnlyTheReceivedFlag) {
    Session t;
    t.s.server.SetHandler(RQ_SEC_SPEC,
                          [](testserver::Connection&, CSocketStream&, CSocketStream& out, testserver::ReplyOptions&) {
                              out.WriteWord(1);
                              out.WritePacked64(0);
                              out.WriteWord(65535);
                          });
    ASSERT_TRUE(GetSecSpec(*t.h.client, {1}));
    const auto alfa = t.Cache().Read([&](const CacheStores& s) { return s.securities.GetSecurityData(1); });
    EXPECT_EQ(alfa->m_specReceived, 1u);
    EXPECT_STREQ(alfa->m_fullName.data(), "");
    EXPECT_STREQ(alfa->m_shortName.data(), "Alfa");
}

TEST(SecSpec, AReplyThatLeavesIdsOutEndsAfterNothingNew) {
    Session t;
    std::vector<std::vector<uint16_t>> asked;
    t.s.server.SetHandler(RQ_SEC_SPEC, [&asked](testserver::Connection&, CSocketStream& in, CSocketStream& out,
                                                testserver::ReplyOptions&) {
        std::vector<uint16_t> ids;
        uint16_t id = 0;
        while (in.GetDataEnd() - in.GetCursor() >= 2 && in.ReadWord(id)) ids.push_back(id);
        asked.push_back(ids);
        // Only the first id, and no end mark: the client asks again for the rest.
        out.WriteWord(ids[0] == 1 ? 1 : 7);
        out.WritePacked64(0);
    });
    EXPECT_FALSE(GetSecSpec(*t.h.client, {1, 2}));  // 7 is not held
    EXPECT_EQ(asked, (std::vector<std::vector<uint16_t>>{{1, 2}, {2}}));
    EXPECT_NE(t.h.LogText().find("RQ_SEC_SPEC incorrect server response"), std::string::npos);
    // The failure ends the session: no gate is left open on it.
    EXPECT_EQ(t.h.client->GetConnectionStatus(), kStatusNoSession);
    EXPECT_TRUE(t.h.record.abortEvent.IsSet());
}

TEST(SecSpec, AFailedExchangeEndsTheSession) {
    Session t;
    t.s.server.Script(testserver::Fault{testserver::Misbehaviour::Bye, RQ_SEC_SPEC});
    EXPECT_FALSE(GetSecSpec(*t.h.client, {1}));
    EXPECT_EQ(t.h.client->GetConnectionStatus(), kStatusNoSession);
    EXPECT_TRUE(t.h.record.abortEvent.IsSet());
}

TEST(SecSpec, AnEmptyReplyEndsTheRequest) {
    Session t;
    int requests = 0;
    t.s.server.SetHandler(RQ_SEC_SPEC, [&requests](testserver::Connection&, CSocketStream&, CSocketStream&,
                                                   testserver::ReplyOptions&) { ++requests; });
    ASSERT_TRUE(GetSecSpec(*t.h.client, {1, 2}));
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(
        t.Cache().Read([&](const CacheStores& stores) { return stores.securities.GetSecurityData(1); })->m_specReceived,
        0u);
}

}  // namespace
