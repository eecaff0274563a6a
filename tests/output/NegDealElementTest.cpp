// The `negdeal` element of the `orders` message: the cached negotiated or repo
// order field by field in its order, the repo part by kind, the pieces and the
// volume, the moments as calendar texts on the day of the last server time,
// the moments and lookups that fail a change, the marks each change leaves, and
// texts from the server that would break the message.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cache/events/MainData.h"
#include "cache/ops/ClientOps.h"
#include "cache/ops/OrderOps.h"
#include "cache/stores/TSCache.h"
#include "common/DateTime.h"
#include "model/FixedChars.h"
#include "output/HostileTexts.h"
#include "output/MarketFixture.h"
#include "output/NegDealElement.h"
#include "output/OrdersKit.h"
#include "output/OrdersMessage.h"
#include "output/Support.h"
#include "support/AccountRecords.h"

using namespace qxa;
using namespace qxa::test;

namespace {

// Builds negotiated and repo deals, puts them into a cache, sends changes made from them through
// the orders message and checks the element written, the log and the marks left on the host. The
// element is written from the cached deal, which the change merely points to, so a test must Put a
// deal before it calls Send. DealsCache supplies the securities, clients and union the deals refer
// to, and DealsHost records what the sending does besides the text. Tests that depend on the
// process-wide server time or milliseconds switch set them through scopes that restore the old
// value.
constexpr uint32_t kPlainClient = 1;      // "C1", no union
constexpr uint32_t kUnionClient = 2;      // "C2", union 7 "U7"
constexpr uint32_t kMoment = 1234567890;  // 13.02.2009 23:31:30

// A host that records the marks and the notes the deals bind.
class DealsHost : public AccountMarksHost, public IOrderNotes {
public:
    // The host is its own notes object, so a test finds the marks and the note bindings in one
    // place.
    IOrderNotes& OrderNotes() override { return *this; }
    bool NotesOn() const override { return notesOn; }
    void SetNoteOrderNo(int64_t orderNo, uint32_t transactionId) override {
        // The prefix tells which way of binding was used, "id" here and "key" below. A vector
        // keeps the order and the repeats, which a set would hide.
        bindings.push_back("id " + std::to_string(transactionId) + " -> " + std::to_string(orderNo));
    }
    void SetNoteOrderNoByKey(int64_t orderNo, const OrderNoteKey& key) override {
        bindings.push_back("key " + key.seccode + " -> " + std::to_string(orderNo));
    }
    // A deal's broker reference is its own, never a note's.
    std::string GetNoteByOrderNo(int64_t) const override { return "note"; }
    // The deals here never hold "note" as their broker reference, so a brokerref taken from the
    // notes would show up at once.
    std::string GetNoteByOrderKey(const OrderNoteKey&) const override { return "note"; }
    std::string GetNoteByTransactionId(uint32_t) const override { return "note"; }

    bool notesOn = false;
    std::vector<std::string> bindings;
};

// Adds one union and two clients to the market fixture: client 2 belongs to union 7 and client 1
// to none. Tests make a fresh one for each case, so deals under the same transaction id do not
// meet.
struct DealsCache : MarketCache {
    DealsCache() {
        cache.Write([](CacheStores& s) {
            PutUnion(s, 7, accounttest::Union("U7"));
            PutClient(s, accounttest::Client(kPlainClient, "C1"));
            PutClient(s, accounttest::Client(kUnionClient, "C2", 7));
        });
    }
    // A second Put with the same transaction id replaces what the element shows, which the
    // once-per-batch test relies on.
    void Put(const CTradeOrder& order) {
        cache.Write([&](CacheStores& s) { PutOrder(s, 0, order, ""); });
    }
    CTSCache& operator*() { return cache; }
};

// The last server time for one test: times of day are shown on its day.
struct ServerTimeScope {
    // exchange returns the earlier value in the same step, and the destructor puts it back even
    // when a failed ASSERT leaves the test early.
    explicit ServerTimeScope(int64_t t) : was(LastServerTime.exchange(t)) {}
    ~ServerTimeScope() { LastServerTime.store(was); }
    int64_t was;
};

// An active repo deal on the bond (3 decimals) of the union client.
CTradeOrder RepoDeal(uint32_t transactionId = 401, uint8_t kind = 5) {
    CTradeOrder o;
    o.kind = kind;
    o.transactionId = transactionId;
    o.orderNo = 9001;
    o.status = 8;
    o.inOut = 2;
    o.time = kMoment;
    o.activationTime = kMoment + 60;
    // The money amounts are whole numbers with two implied decimals: 150 is shown as 1.5,
    // repoValue 1000050 as 10000.5 and value 1234560 as 12345.6.
    o.maxCommission = 150;
    o.repoValue = 1000050;
    o.repo2Value = 1001000;
    o.result = "done";
    SetFixedChars(o.author, "trader");
    COrderBody& b = o.body;
    b.secId = kBond;
    b.boardId = 3;
    b.client = kUnionClient;
    b.buySell = 'S';
    SetFixedChars(b.brokerRef, "ref1");
    SetFixedChars(b.settleCode, "Y2");
    SetFixedChars(b.cpFirmId, "FIRM01");
    SetFixedChars(b.matchRef, "M1");
    // The price is scaled by the security's decimals: 101250 with the bond's 3 decimals is 101.25.
    b.price = 101250;
    b.quantity = 10;
    // Hidden lots count as items too: 10 + 2 with a lot of 1 gives 12.
    b.hidden = 2;
    b.value = 1234560;
    b.price2 = 102000;
    b.repoTerm = 7;
    b.repoRate = 5500;
    b.startDiscount = 1500;
    b.lowerDiscount = 1000;
    b.upperDiscount = 2000;
    b.blockSecurities = 'Y';
    return o;
}

// A negotiated deal (no repo part) on the share (2 decimals) of the plain
// client, not yet on the exchange, with no value of its own.
CTradeOrder PlainDeal(uint32_t transactionId = 402) {
    CTradeOrder o;
    o.kind = 4;
    o.transactionId = transactionId;
    // orderNo, time and activationTime keep their defaults, so the element shows order number 0,
    // the time as 01.01.1970 00:00:00 and the activation time as a plain 0.
    o.status = 1;
    o.withdrawTime = kMoment + 5;
    COrderBody& b = o.body;
    b.secId = kShare;
    b.boardId = 1;
    b.client = kPlainClient;
    b.buySell = 'B';
    b.price = 25050;
    b.quantity = 3;
    b.startDiscount = 1500;  // not shown without the repo part
    return o;
}

// A kind of 0 takes the deal's own. Any other kind is set on the change alone and the cached deal
// keeps its kind, so Change(RepoDeal(), 14) points to a cached deal of kind 5.
COrderChange Change(const CTradeOrder& order, uint8_t kind = 0) {
    COrderChange c;
    MakeOrderChange(c, order);
    c.kind = kind != 0 ? kind : order.kind;
    return c;
}

TEST(NegDealElement, ShowsTheCachedDeal) {
    DealsCache c;
    c.Put(RepoDeal());
    c.Put(PlainDeal());
    DealsHost host;
    // Two changes in one call must give one message, with the elements in the order of the
    // changes.
    const auto texts = Send(host, *c, {Change(RepoDeal()), Change(PlainDeal())});
    ASSERT_EQ(texts.size(), 1u);
    // The plain deal's volume: 3 lots of 1 at 250.50 with the point cost 12.3456789.
    EXPECT_EQ(texts[0],
              "<orders>"
              "<negdeal transactionid=\"401\"><secid>40</secid><union>U7</union><inout>2</inout>"
              "<orderno>9001</orderno><buysell>S</buysell><board>TQOB</board><seccode>OFZ</seccode>"
              "<client>C2</client><price>101.25</price><items>12</items><volume>12345.6</volume>"
              "<accruedint>12.34</accruedint><maxcomission>1.5</maxcomission><time>13.02.2009 23:31:30</time>"
              "<author>trader</author><brokerref>ref1</brokerref><settlecode>Y2</settlecode>"
              "<cpfirmid>FIRM01</cpfirmid><matchref>M1</matchref><price2>102.0</price2>"
              "<repovalue>10000.5</repovalue><repo2value>10010.0</repo2value><repoterm>7</repoterm>"
              "<reporate>5.5</reporate><startdiscount>1.500</startdiscount><lowerdiscount>1.000</lowerdiscount>"
              "<upperdiscount>2.000</upperdiscount><blocksecurities>Y</blocksecurities>"
              "<activationtime>13.02.2009 23:32:30</activationtime><withdrawtime>0</withdrawtime>"
              "<ordertype>REPO</ordertype><status>active</status><result>done</result></negdeal>"
              "<negdeal transactionid=\"402\"><secid>10</secid><union></union><inout>0</inout>"
              "<orderno>0</orderno><buysell>B</buysell><board>TQBR</board><seccode>SBER</seccode>"
              "<client>C1</client><price>250.5</price><items>3</items><volume>9277.78</volume>"
              "<accruedint>0.0</accruedint><maxcomission>0.0</maxcomission><time>01.01.1970 00:00:00</time>"
              "<author></author><brokerref></brokerref><settlecode></settlecode><cpfirmid></cpfirmid>"
              "<matchref></matchref><activationtime>0</activationtime>"
              "<withdrawtime>13.02.2009 23:31:35</withdrawtime><ordertype>RPS</ordertype>"
              "<status>watching</status><result></result></negdeal>"
              "</orders>");
    // The at(0) runs only when the check fails, and then the log has an entry.
    EXPECT_TRUE(host.logged.empty()) << host.logged.at(0);
}

struct KindCase {
    uint8_t kind;
    std::string ordertype;
    bool repo;
};

TEST(NegDealElement, KindGivesTheOrderTypeAndTheRepoPart) {
    // Kind 27 has the repo part but no name for its order type, so the two answers have to be
    // checked apart from each other.
    const KindCase cases[] = {
        {4, "RPS", false}, {5, "REPO", true}, {14, "EXTREPO", true}, {15, "EXTCREPO", true}, {27, "", true},
    };
    for (const KindCase& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.kind));
        // The kind must first lead to this element at all. Otherwise the checks below would be
        // reading some other form of order.
        EXPECT_EQ(FormOfKind(k.kind), OrderForm::NegotiatedDeal);
        DealsCache c;
        c.Put(RepoDeal(401, k.kind));
        DealsHost host;
        const std::string element = Element(Send(host, *c, {Change(RepoDeal(401, k.kind))}));
        EXPECT_EQ(element.rfind("<negdeal ", 0), 0u) << element;
        EXPECT_EQ(Field(element, "ordertype"), k.ordertype);
        // Field answers "(none)" for an element that is not there, so these nine must be present
        // together or absent together.
        for (const char* name : {"price2", "repovalue", "repo2value", "repoterm", "reporate", "startdiscount",
                                 "lowerdiscount", "upperdiscount", "blocksecurities"})
            EXPECT_EQ(Field(element, name) != "(none)", k.repo) << name;
    }
}

TEST(NegDealElement, DiscountsKeepEveryDecimalOfThePrice) {
    struct Case {
        uint16_t secId;
        uint16_t board;
        int32_t discount;
        std::string shown;
    };
    // The number of digits after the point is fixed by the security: 1500 is 15.00 with 2
    // decimals, 1.500 with 3 and 1500 with none. Trailing zeros stay, unlike in prices, and -5
    // keeps its sign and leading zero as -0.05.
    const Case cases[] = {
        {kShare, 1, 1500, "15.00"}, {kShare, 1, -5, "-0.05"},   {kShare, 1, 0, "0.00"},
        {kBond, 3, 1500, "1.500"},  {kFuture, 2, 1500, "1500"}, {kBond, 3, 2147483647, "2147483.647"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shown);
        DealsCache c;
        CTradeOrder deal = RepoDeal();
        deal.body.secId = k.secId;
        deal.body.boardId = k.board;
        deal.body.startDiscount = k.discount;
        // A zero letter leaves the blocksecurities element out altogether, even in a repo deal.
        deal.body.blockSecurities = 0;
        c.Put(deal);
        DealsHost host;
        const std::string element = Element(Send(host, *c, {Change(deal)}));
        EXPECT_EQ(Field(element, "startdiscount"), k.shown);
        // The price texts around them keep their own form.
        EXPECT_EQ(Field(element, "price2"), k.secId == kBond ? "102.0" : k.secId == kShare ? "1020.0" : "102000");
        EXPECT_EQ(Field(element, "blocksecurities"), "(none)");
    }
}

TEST(NegDealElement, ItemsInPiecesAndVolumeFromTheValueOrThePrice) {
    DealsCache c;
    // Both boards get a lot of 10, so the future's 3 items can only come from the rule for
    // derivatives markets.
    c.cache.Write([](CacheStores& s) {
        s.securities.Get(kShare)->FindPit(1)->lotSize = 10;
        s.securities.Get(kFuture)->FindPit(2)->lotSize = 10;
    });
    CTradeOrder computed = PlainDeal(501);
    computed.body.hidden = 1;
    CTradeOrder stored = PlainDeal(502);
    // A value of its own wins over the price: 500 is shown as 5.0, and nothing is computed from
    // 250.50.
    stored.body.value = 500;
    CTradeOrder derivative = PlainDeal(503);  // one piece per lot on the derivatives markets
    derivative.body.secId = kFuture;
    derivative.body.boardId = 2;
    for (const CTradeOrder& o : {computed, stored, derivative}) c.Put(o);
    DealsHost host;
    const std::string all = Send(host, *c, {Change(computed), Change(stored), Change(derivative)}).at(0);
    std::vector<std::string> items, volumes;
    // Searching from at + 1 steps past the element just read. Field then gets the rest of the
    // text, in which the current element comes first.
    for (size_t at = all.find("<negdeal "); at != std::string::npos; at = all.find("<negdeal ", at + 1)) {
        items.push_back(Field(all.substr(at), "items"));
        volumes.push_back(Field(all.substr(at), "volume"));
    }
    // 3 lots and 1 hidden in lots of 10 make 40, 3 lots of 10 make 30, and the future's 3 lots
    // count as 3 pieces.
    EXPECT_EQ(items, (std::vector<std::string>{"40", "30", "3"}));
    // 4 lots of 10 at 250.50 with the point cost 12.3456789; the stored 5.00; no deposit for the future.
    EXPECT_EQ(volumes, (std::vector<std::string>{"123703.7", "5.0", "0.0"}));
}

TEST(NegDealElement, MomentsAreCalendarTextsOnTheServerDay) {
    struct Case {
        uint32_t time, activation, withdraw;
        std::string shownTime, shownActivation, shownWithdraw;
    };
    // A moment below 86400 is a time of day and is put on the day of the last server time: 3600
    // becomes 01:00:00 on 13.02.2009. Zero is a case of its own: the order time shows the start of
    // 1970, while the activation and withdraw times show a plain 0.
    const Case cases[] = {
        {3600, 86399, 1, "13.02.2009 01:00:00", "13.02.2009 23:59:59", "13.02.2009 00:00:01"},
        {0, 0, 0, "01.01.1970 00:00:00", "0", "0"},
        // A whole day and more is a date of its own.
        {86400, kMoment, 2147483647u, "02.01.1970 00:00:00", "13.02.2009 23:31:30", "19.01.2038 03:14:07"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shownTime);
        MillisecondsScope ms(true);  // never shown here
        ServerTimeScope server(kMoment);
        DealsCache c;
        CTradeOrder deal = RepoDeal();
        deal.time = k.time;
        deal.activationTime = k.activation;
        deal.withdrawTime = k.withdraw;
        deal.timeMs = 7;
        c.Put(deal);
        DealsHost host;
        host.utcTime = true;  // nor shifted
        // A zone three hours from UTC together with the utcTime switch would move the texts if the
        // element applied them. The expected texts are unmoved.
        c.cache.Write([](CacheStores& s) { s.session.zoneOffset = 10800; });
        const std::string element = Element(Send(host, *c, {Change(deal)}));
        EXPECT_EQ(Field(element, "time"), k.shownTime);
        EXPECT_EQ(Field(element, "activationtime"), k.shownActivation);
        EXPECT_EQ(Field(element, "withdrawtime"), k.shownWithdraw);
    }
}

TEST(NegDealElement, DealsThatCannotBeShownAreLoggedAndPassedOver) {
    struct Case {
        CTradeOrder deal;
        std::string error;
    };
    CTradeOrder withdraw = RepoDeal(601), order = RepoDeal(602), activation = RepoDeal(603);
    // Moments with the top bit set are read as negative 32-bit numbers, which the logged errors
    // show: 0xFFFFFFFF is -1, 0x80000000 is -2147483648 and 0xFFFFFF00 is -256.
    withdraw.withdrawTime = 0xFFFFFFFFu;
    order.time = 0x80000000u;
    activation.activationTime = 0xFFFFFF00u;
    CTradeOrder noSecurity = RepoDeal(604), noClient = RepoDeal(605);
    noSecurity.body.secId = kUnknown;
    // DealsCache holds clients 1 and 2, so 55 is not found.
    noClient.body.client = 55;
    const Case cases[] = {
        {withdraw, "Failed to format withdraw time: gmtime error (-1)"},
        {order, "Failed to format order time: gmtime error (-2147483648)"},
        {activation, "Failed to format activation time: gmtime error (-256)"},
        {noSecurity, "Can't get security from cache matching updated order"},
        {noClient, "Can't get a client in callback order (order_id=605, cln_id=55, transtype=14)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.error);
        DealsCache c;
        c.Put(k.deal);
        c.Put(PlainDeal());
        DealsHost host;
        // The deal that fails comes first and a good one follows, which shows that the loop goes
        // on after an error. Kind 14 is given to the change, and it is this kind, not the deal's
        // 5, that the client error reports as transtype.
        const auto texts = Send(host, *c, {Change(k.deal, 14), Change(PlainDeal())});
        ASSERT_EQ(texts.size(), 1u);
        // Equal first and last positions mean a single element, and the next check shows that it
        // is the good deal's.
        EXPECT_EQ(texts[0].find("<negdeal "), texts[0].rfind("<negdeal ")) << texts[0];
        EXPECT_NE(texts[0].find("transactionid=\"402\""), std::string::npos) << texts[0];
        ASSERT_EQ(host.logged.size(), 1u);
        // rfind with position 0 tests for a prefix, so whatever the log writes after "SrvDsp:" is
        // left open.
        EXPECT_EQ(
            host.logged[0].rfind("Exception: Callback negdeal inner loop; err: " + k.error + "; file: SrvDsp:", 0), 0u)
            << host.logged[0];
        // A failed deal marks nothing.
        EXPECT_EQ(host.reports, std::set<uint32_t>{kPlainClient});
        // The failed deal belongs to the client of union 7, so a mark left before the failure
        // would show here.
        EXPECT_TRUE(host.touched.empty());
    }
    DealsCache empty;
    DealsHost host;
    COrderChange missing;
    missing.kind = 4;
    missing.transactionId = 999;
    // With no element written there is no message at all, not an empty orders wrapper.
    EXPECT_TRUE(Send(host, *empty, {missing}).empty());
    ASSERT_EQ(host.logged.size(), 1u);
    EXPECT_NE(host.logged[0].find("Callback negdeal inner loop; err: Can't get order from cache"), std::string::npos);
}

TEST(NegDealElement, OncePerBatchSharingTheOrdersIds) {
    DealsCache c;
    CTradeOrder deal = RepoDeal();
    c.Put(deal);
    // Made while the status is 8. The cached deal then moves to 11, so the batch carries an older
    // and a newer change of one deal.
    const COrderChange first = Change(deal);
    deal.status = 11;
    c.Put(deal);
    DealsHost host;
    // The same id as an order change after the deal's: the deal was written, the order is not.
    const auto texts = Send(host, *c, {first, Change(deal), Change(deal, 1)});
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].find("transactionid=\"401\""), texts[0].rfind("transactionid=\"401\"")) << texts[0];
    EXPECT_EQ(texts[0].find("<order "), std::string::npos) << texts[0];
    // Even though the older change comes first, the element shows the status cached at the time of
    // sending.
    EXPECT_EQ(Field(texts[0], "status"), "matched");
}

TEST(NegDealElement, MarksPositionsUnionAndNotes) {
    DealsCache c;
    CTradeOrder future = RepoDeal(701);  // a derivatives deal is reported even with autopos
    future.body.secId = kFuture;
    future.body.boardId = 2;
    CTradeOrder conditional = PlainDeal(702);
    conditional.orderNo = 9002;
    // The condition decides how a note is bound: this deal goes by its key with the security code,
    // the one without a condition by its transaction id.
    conditional.body.condition = 1;
    for (const CTradeOrder& o : {future, conditional}) c.Put(o);
    DealsHost host;
    host.autopos = true;
    host.notesOn = true;
    // The future's change is sent twice on purpose. Its element is written once per batch, but the
    // binding expected below is recorded for both changes.
    const std::string all = Send(host, *c, {Change(future), Change(future), Change(conditional)}).at(0);
    EXPECT_EQ(host.reports, (std::set<uint32_t>{kPlainClient, kUnionClient}));
    EXPECT_TRUE(host.marked.empty());
    // Union 7 comes from the future's client. The conditional deal's client has no union and adds
    // nothing.
    EXPECT_EQ(host.touched, std::set<uint32_t>{7});
    EXPECT_EQ(host.bindings, (std::vector<std::string>{"id 701 -> 9001", "id 701 -> 9001", "key SBER -> 9002"}));
    EXPECT_EQ(Field(all, "brokerref"), "ref1");
}

TEST(NegDealElement, AuthorOfOneBlankIsEmpty) {
    // This is not trimming: exactly one blank counts as empty, while two blanks or a blank before
    // a letter are kept as they are.
    const std::pair<std::string, std::string> cases[] = {{" ", ""}, {"", ""}, {"  ", "  "}, {" a", " a"}};
    for (const auto& [author, shown] : cases) {
        DealsCache c;
        CTradeOrder deal = RepoDeal();
        SetFixedChars(deal.author, author);
        c.Put(deal);
        DealsHost host;
        EXPECT_EQ(Field(Element(Send(host, *c, {Change(deal)})), "author"), shown) << "[" << author << "]";
    }
}

TEST(NegDealElement, LettersNeverCutTheMessage) {
    const std::pair<char, std::string> cases[] = {{'B', "B"}, {'<', "&lt;"}, {'\x01', "?"}, {'&', "&amp;"}};
    for (const auto& [letter, shown] : cases) {
        DealsCache c;
        CTradeOrder deal = RepoDeal();
        deal.body.buySell = letter;
        deal.body.blockSecurities = letter;
        c.Put(deal);
        DealsHost host;
        const std::string text = Send(host, *c, {Change(deal)}).at(0);
        EXPECT_EQ(Field(text, "buysell"), shown);
        EXPECT_EQ(Field(text, "blocksecurities"), shown);
    }
    DealsCache c;
    CTradeOrder deal = RepoDeal();
    // A zero letter is shown as the digit 0 in buysell. Written raw, it would end the text early
    // for a reader that takes it as a C string.
    deal.body.buySell = 0;
    c.Put(deal);
    DealsHost host;
    const std::string text = Send(host, *c, {Change(deal)}).at(0);
    // c_str() is read up to the first zero byte, so the two are equal only if the message holds
    // none.
    EXPECT_EQ(std::string(text.c_str()), text);
    EXPECT_EQ(Field(text, "buysell"), "0");
}

// Every text from the server in the element: still one well-formed message,
// nothing XML forbids, and each text read back as it was stored.
TEST(NegDealElement, HostileTextsAreEscaped) {
    for (const std::string& text : HostileTexts()) {
        SCOPED_TRACE(text);
        DealsCache c;
        // The board, security, union and client are stored again under the ids that RepoDeal uses,
        // so the hostile text also reaches the element through the lookups.
        c.cache.Write([&](CacheStores& s) {
            s.lists.PutBoard(MarketBoardRecord(3, text));
            PutSecurity(s, MarketSecurity(kBond, kKindBond, text, 3, 3));
            PutUnion(s, 7, accounttest::Union(text.c_str()));
            PutClient(s, accounttest::Client(kUnionClient, text, 7));
        });
        CTradeOrder deal = RepoDeal();
        SetFixedChars(deal.author, text);
        SetFixedChars(deal.body.brokerRef, text);
        SetFixedChars(deal.body.settleCode, text);
        SetFixedChars(deal.body.cpFirmId, text);
        SetFixedChars(deal.body.matchRef, text);
        deal.result = text;
        c.Put(deal);
        DealsHost host;
        const auto texts = Send(host, *c, {Change(deal)});
        ASSERT_EQ(texts.size(), 1u);
        const std::string& xml = texts[0];
        EXPECT_FALSE(HasForbiddenControl(xml)) << xml;
        TiXmlDocument doc;
        std::string error;
        const TiXmlElement* root = ParseMessage(doc, xml, error);
        // An ASSERT, because the lines below follow the pointer. The document has to stay alive as
        // long as its elements are read.
        ASSERT_NE(root, nullptr) << error << "\n" << xml;
        EXPECT_STREQ(root->Value(), "orders");
        const TiXmlElement* deal0 = root->FirstChildElement("negdeal");
        ASSERT_NE(deal0, nullptr) << xml;
        // A text that closed its element and opened another would leave a second node beside the
        // deal.
        EXPECT_EQ(deal0->NextSibling(), nullptr) << xml;
        auto field = [&](const char* name) { return TextOf(deal0->FirstChildElement(name)); };
        // The lengths are what each fixed field holds, so a longer text is expected back cut: 12
        // characters for the author, 21 for the broker reference. The result is a plain string and
        // comes back whole.
        EXPECT_EQ(field("author"), ReadBack(text.substr(0, 12)));
        EXPECT_EQ(field("brokerref"), ReadBack(text.substr(0, 21)));
        EXPECT_EQ(field("settlecode"), ReadBack(text.substr(0, 12)));
        EXPECT_EQ(field("cpfirmid"), ReadBack(text.substr(0, 20)));
        EXPECT_EQ(field("matchref"), ReadBack(text.substr(0, 10)));
        EXPECT_EQ(field("result"), ReadBack(text));
        EXPECT_EQ(field("union"), ReadBack(text.substr(0, 20)));
        EXPECT_EQ(field("client"), ReadBack(text.substr(0, 12)));
        // An empty security code is shown as twelve question marks, not as an empty element.
        EXPECT_EQ(field("seccode"), text.empty() ? std::string(12, '?') : ReadBack(text.substr(0, 25)));
        EXPECT_EQ(field("board"), ReadBack(text.substr(0, 7)));
        EXPECT_EQ(field("ordertype"), "REPO");
    }
}

}  // namespace
