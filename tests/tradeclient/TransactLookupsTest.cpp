// What the transaction request looks up for reports, venues and the short-sale
// cover, and what an accepted report or multileg order leaves in the cache.
// The signed texts are checked against kind parts written out by hand; the
// context signs by reversing the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cache/ops/ClientOps.h"
#include "cache/ops/PositionOps.h"
#include "cache/ops/SecurityOps.h"
#include "model/FixedChars.h"
#include "model/TradeCodes.h"
#include "support/FakeCiphers.h"
#include "tradeclient/Harness.h"
#include "tradeclient/transactions/TransactRequest.h"
#include "tradeclient/transactions/TransactionOps.h"

using namespace qxa;
using namespace tstest;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kShare = 0x0102;
constexpr int32_t kClient = 5;

TextMoment FixedMoment() { return {1767225600, 36005}; }

// The entries form the chain a report is looked up through: trade 9001 on side 'B' and report 55
// both name kShare, kShare names market 1, and market 1 is called Equities. Changing one of these
// ids breaks the texts expected below.
void FillCache(CacheStores& s) {
    CMarket market;
    market.id = 1;
    SetFixedChars(market.code, "STOCK");
    SetFixedChars(market.name, "Equities");
    s.lists.PutMarket(market);
    CSecurityData share;
    share.m_wSymbol = kShare;
    share.m_byMarket = 1;
    share.m_bySecType = 0;
    SetFixedChars(share.m_code, "SHR");
    CPit pit;
    pit.m_BoardID = 3;
    pit.lotSize = 10;
    pit.primary = 1;
    share.PlacePit(pit);
    PutSecurity(s, share);
    CClient client;
    client.m_id = kClient;
    SetFixedChars(client.m_code, "C5");
    PutClient(s, client);
    CUSTrade us;
    us.trade.secId = kShare;
    us.trade.boardId = 3;
    us.trade.tradeNo = 9001;
    us.trade.side = 'B';
    SetFixedChars(us.firmCode, "FIRM00000001");
    SetFixedChars(us.cpFirmCode, "FIRM00000002");
    s.usTrades.Put(us);
    // Stored under transaction id 55, which CancelReport targets, while the signed text has to
    // show its reportNo, 777.
    CTradeReport report;
    report.transactionId = 55;
    report.secId = kShare;
    report.boardId = 3;
    report.reportNo = 777;
    s.reports.PutReport(report);
}

// Names trade 9001 in the first slot and nothing else: security, board and firms are left for the
// lookup to find.
CTransaction NewReport() {
    CTransaction t;
    t.kind = TRN_NEWREPORT4;
    t.order.tradeNo[0] = 9001;
    t.order.tradeKind[0] = 'B';
    return t;
}

CTransaction CancelReport() {
    CTransaction t;
    t.kind = TRN_CANCELREPORT4;
    t.targetTransactionId = 55;
    return t;
}

// A client that never connected and signs by reversing: its request stays in its stream.
struct Offline {
    // Declared before the client because the client is constructed with its address; members are
    // destroyed in reverse order, so the record outlives the client.
    CConnectionData record;
    CTSClient client{&record};

    Offline() {
        CWriteGuard g(client.GetLock());
        client.Transactions().SetTextClock(FixedMoment);
        record.cryptoKind = 7;
        auto context = std::make_unique<CCryptoContext>();
        context->own = std::make_unique<fakecrypto::FakeOwnKey>();
        client.Stream().AttachContext(context.release());
        client.GetCache().Write([](CacheStores& s) { FillCache(s); });
    }
    // The signed text of what was written (the signature is the text reversed).
    std::string SignedText() {
        CWriteGuard g(client.GetLock());
        const CSocketStream& s = client.Stream();
        // Takes body and trailer together and reverses the lot. The signature comes last and is
        // the text backwards, so the text reads forwards at the start of the result, with the rest
        // of the request reversed behind it. Callers therefore search the result instead of
        // comparing it whole.
        std::string all(reinterpret_cast<const char*>(s.Body()), s.WrittenSize());
        return std::string(all.rbegin(), all.rend());
    }
};

}  // namespace

TEST(TransactLookups, AReportsTextNamesItsSecuritysMarketAndItsNumber) {
    struct Case {
        const char* name;
        CTransaction transaction;
        const char* kindPart;  // written out by hand
    };
    const Case cases[] = {
        {"new report", NewReport(), ";EXCHANGE=Equities;TRADENO=9001(B)"},
        {"cancel report", CancelReport(), ";EXCHANGE=Equities;ORDERNO=777"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Offline o;
        // Without a session the request is written and then the call throws; ThrownBy absorbs
        // that, and the bytes left in the stream can be read.
        ThrownBy([&] { TransactRequest(o.client, c.transaction); });
        const std::string text = o.SignedText();
        EXPECT_NE(text.find(c.kindPart), std::string::npos) << text;
        EXPECT_EQ(text.find("???"), std::string::npos) << text;
    }
}

TEST(TransactLookups, AVenueIsNamedByTheClientsRoutingText) {
    // Venue 240 has no entry in the routing list stored below, yet shows as AUTO; venue 7 takes
    // its name from that list.
    for (const auto& [venue, shown] : {std::pair<uint8_t, const char*>{240, ";VENUE=AUTO;"}, {7, ";VENUE=DARK;"}}) {
        SCOPED_TRACE(shown);
        Offline o;
        o.client.GetCache().Write([](CacheStores& s) {
            CRoutingScheme dark;
            dark.id = 7;
            SetFixedChars(dark.text, "DARK");
            s.routing.PutRoutingScheme(0, {dark});
        });
        CTransaction t;
        t.kind = TRN_NEWORDER;
        t.order.secId = kShare;
        t.order.boardId = 3;
        t.order.client = kClient;
        t.order.buySell = 'B';
        t.order.quantity = 1;
        t.order.venue = venue;
        ThrownBy([&] { TransactRequest(o.client, t); });
        const std::string text = o.SignedText();
        EXPECT_NE(text.find(shown), std::string::npos) << text;
    }
}

// 10 lots of 10 pieces, with 20 sold today and 50 held at the opening: 70.
TEST(TransactLookups, TheCoverAmountCountsThePositionHeld) {
    // Works on bare stores, without a client. The order is 10 * lotSize 10 = 100 pieces, the
    // holding 50 - 20 = 30, and 100 - 30 leaves 70 to cover.
    CacheStores s;
    FillCache(s);
    CAsset held;
    CAssetFigures figures{};
    figures[kFigOpening] = 50;
    figures[kFigSold] = 20;
    held.SetFigures(kRegisterT0, figures);
    s.assets.Store(kClient, CAssetId::Security(kShare), held);
    CTransaction t;
    t.kind = TRN_NEWORDER;
    t.order.secId = kShare;
    t.order.boardId = 3;
    t.order.client = kClient;
    t.order.buySell = 'S';
    t.order.quantity = 10;
    EXPECT_EQ(CoverAmount(s, t, 0), 70);
    // The third argument acts as a threshold and is not subtracted: 70 meets the amount and gives
    // 0, while 69 falls one short and gives the whole 70, not the missing 1.
    EXPECT_EQ(CoverAmount(s, t, 70), 0);
    EXPECT_EQ(CoverAmount(s, t, 69), 70);
}

namespace {

// RQ_TRANSACT answered with the reply a test gives.
struct TradeServer {
    testserver::TestServer server;
    // The first byte is the resume code, 0 for accepted. A1 02 unpacks as low nibble A and rest
    // 02, so 0x2A = 42.
    Bytes reply = {0x00, 0xA1, 0x02, 0x50};  // accepted: id 42, time 5
    TradeServer() {
        server.Start();
        server.AddUser(kUser, kPassword);
        // The handler captures this and reads reply when it answers, so a test can change the
        // reply between two requests, and the object must stay where it was built.
        server.SetHandler(RQ_TRANSACT, [this](testserver::Connection&, CSocketStream& in, CSocketStream& out,
                                              testserver::ReplyOptions&) {
            for (uint8_t b = 0; in.ReadByte(b);) {
            }
            out.WriteBytes(static_cast<uint32_t>(reply.size()), reply.data(), false);
        });
    }
};

struct Session {
    // Declared first so that the server is running before the harness logs in and is still there
    // when the harness is destroyed.
    TradeServer s;
    Harness h;
    Session() {
        EXPECT_EQ(h.Login(s.server.Port()), 0);
        h.client->SetStaticDataLoaded();
        h.client->GetCache().Write([](CacheStores& c) { FillCache(c); });
    }
};

}  // namespace

TEST(TransactLookups, AnAcceptedReportIsCachedForEachTradeItNames) {
    Session t;
    const TransactAnswer a = Transact(*t.h.client, NewReport());
    ASSERT_EQ(a.status, TransactAnswer::Status::Answered);
    // The request gave a trade number and side, the reply an id and a time; the security, board
    // and firms checked below come from the cached trade 9001.
    const std::optional<CTradeReport> report =
        t.h.client->GetCache().Read([](const CacheStores& s) { return s.reports.GetReport(42); });
    ASSERT_TRUE(report);
    EXPECT_EQ(report->secId, kShare);
    EXPECT_EQ(report->boardId, 3);
    EXPECT_STREQ(report->firmCode.data(), "FIRM00000001");
    EXPECT_STREQ(report->cpFirmCode.data(), "FIRM00000002");
}

TEST(TransactLookups, AnAcceptedMultilegOrderIsCachedAndItsCancelMarksIt) {
    Session t;
    CTransaction order;
    order.kind = TRN_MULTILEG;
    order.legs.secId = kShare;
    order.legs.client = kClient;
    order.legs.buySell = 'S';
    order.legs.legs[0] = CTransactionLeg{kShare, 'B', 2, 100};
    ASSERT_EQ(Transact(*t.h.client, order).status, TransactAnswer::Status::Answered);
    const auto stored = [&] {
        return t.h.client->GetCache().Read([](const CacheStores& s) { return s.multileg.GetMultilegOrder(42); });
    };
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->stateClass, 1);
    EXPECT_EQ(stored()->secId, kShare);
    EXPECT_EQ(stored()->client, kClient);
    EXPECT_EQ(stored()->legs[0].secId, kShare);
    EXPECT_EQ(stored()->legs[0].ratio, 2);
    // One leg was given, so the slot after it must hold kNoSecurity.
    EXPECT_EQ(stored()->legs[1].secId, kNoSecurity);

    // The cancel is accepted by the resume code alone. The order to mark is found through
    // targetTransactionId, which is the id 42 of the first reply.
    t.s.reply = {0x00};
    CTransaction cancel;
    cancel.kind = TRN_CANCEL_MULTILEG;
    cancel.targetTransactionId = 42;
    ASSERT_EQ(Transact(*t.h.client, cancel).status, TransactAnswer::Status::Answered);
    EXPECT_EQ(stored()->stateClass, 3);
}
