// The derivatives holdings and the limits messages, written from the server's
// answers: the lines of each position, the money, collateral and spot-limit
// elements and when each shows, and the limits in their fixed order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/ClientLimitsMessage.h"
#include "output/FortsPositionsMessage.h"
#include "output/PositionsKit.h"

using namespace qxa;
using namespace qxa::test;

namespace {

// The fixture gives this client no union, while the other two are in union 3, shown as U3. The
// money element depends on that difference.
constexpr uint32_t kAsked = 7;
constexpr uint32_t kOther = 8;
constexpr uint32_t kUnionMember = 9;
constexpr uint16_t kSpotLimited = 21;

// The six counts differ from each other, so two swapped elements would show. Margins and limits
// are in hundredths: optMargin 150 is written as 1.5 and varMargin -1025 as -10.25. The tests'
// expected strings are built on these figures.
CHoldingsRecord Position(uint32_t client, uint16_t secid) {
    CHoldingsRecord r;
    r.clientId = client;
    r.securityId = secid;
    r.startNet = 1;
    r.openBuys = 2;
    r.openSells = 3;
    r.totalNet = 4;
    r.todayBuy = 5;
    r.todaySell = 6;
    r.optMargin = 150;
    r.varMargin = -1025;
    r.expirationPos = -1;
    r.netto = 700;
    r.sellSpotLimit = 800;
    r.usedSellSpotLimit = 0;
    r.kgo = 900;
    return r;
}

// Only the client id marks the end of the list; the other fields keep their defaults.
CHoldingsRecord ListEnd() {
    CHoldingsRecord r;
    r.clientId = CHoldingsRecord::kListEnd;
    return r;
}

// Answers for all securities by default, which the money elements need. A test that wants an
// answer for one security changes the field afterwards.
CClientHoldings Reply(uint32_t client, std::vector<CHoldingsRecord> records, CHoldingsMoney money = {}) {
    CClientHoldings reply;
    reply.clientId = client;
    reply.securityId = CClientHoldingsRequest::kAllSecurities;
    reply.money = money;
    reply.records = std::move(records);
    return reply;
}

// Built anew for each test, so no test sees another's cache or text. kUnknown is left out of the
// cache on purpose: a position in it must still be written and its id reported.
struct Holdings : ::testing::Test {
    Holdings() {
        c.AddClient(accounttest::Client(kAsked, "C1"));
        c.AddClient(accounttest::Client(kOther, "C2", 3));
        c.AddClient(accounttest::Client(kUnionMember, "C3", 3));
        c.AddSecurity(MarketSecurity(kFuture, kKindFuture, "SiH4", 2, 0));
        CSecurityData limited = MarketSecurity(kSpotLimited, kKindFuture, "", 2, 0);
        // This flag is what sets the security apart from kFuture: its lines also carry the spot
        // limit, netto and kgo figures.
        limited.m_derivFlags = 4;
        c.AddSecurity(limited);
    }
    // Takes a copy of the client out of the cache first and writes the message after Read has
    // returned. The client must have been added, because the pointer is followed unchecked. The
    // result stays in `text`, so a test can look at unknownSecurities after the call; the next
    // call replaces it. The body is turned into UTF-8 to match the Cyrillic literals.
    std::string Write(uint32_t client, const CClientHoldings& reply) {
        const CClient asked = c.cache.Read([&](const CacheStores& s) { return *s.clients.GetClient(client); });
        text = WriteFortsPositionsXml(c.cache, asked, reply);
        return Utf8(text.body);
    }
    PositionsCache c;
    FortsPositionsText text;
};

// The part that all lines made from Position share, so it must change along with that function.
// The expirationPos of -1 is shown as 0.
const std::string kLineHead =
    "<markets><market>4</market></markets><startnet>1</startnet><openbuys>2</openbuys>"
    "<opensells>3</opensells><totalnet>4</totalnet><todaybuy>5</todaybuy>"
    "<todaysell>6</todaysell><optmargin>1.5</optmargin><varmargin>-10.25</varmargin>"
    "<expirationpos>0</expirationpos>";

// The last record stands after the end mark and must give no line. It must not count in the margin
// either: three positions of -10.25 make -30.75, and a fourth would make it -41.0. The sum takes
// in the position of C2 too, though the money element names C1. All records carry spot limits, but
// only security 21 shows them, and its used limit of 0 is left out.
TEST_F(Holdings, EachPositionIsALineOfItsOwnClientUntilTheListEnds) {
    const std::string body =
        Write(kAsked, Reply(kAsked, {Position(kAsked, kFuture), Position(kOther, kSpotLimited),
                                     Position(kAsked, kUnknown), ListEnd(), Position(kAsked, kFuture)}));
    EXPECT_EQ(body, "<forts_position><client>C1</client><secid>20</secid><union></union><seccode>SiH4</seccode>" +
                        kLineHead +
                        "</forts_position>"
                        // The spot-limited security shows its non-zero limits; its empty code is question marks.
                        "<forts_position><client>C2</client><secid>21</secid><union>U3</union>"
                        "<seccode>????????????"
                        "</seccode>" +
                        kLineHead +
                        "<sellspotlimit>8.0</sellspotlimit><netto>7.0</netto><kgo>9.0</kgo></forts_position>"
                        "<forts_position><client>C1</client><secid>99</secid><union></union><seccode>????????"
                        "</seccode>" +
                        kLineHead +
                        "</forts_position>"
                        // Only the variation margin sum: blocked and free are 0 and the client has no union.
                        "<forts_money><client>C1</client><union></union><markets><market>4</market></markets>"
                        "<shortname>Деньги FORTS</shortname><blocked>0.0</blocked><varmargin>-30.75</varmargin>"
                        "<current>0.0</current><free>0.0</free></forts_money>");
    // Only the security missing from the cache is reported, and its line is written all the same.
    EXPECT_EQ(text.unknownSecurities, std::vector<uint16_t>{kUnknown});
}

// One non-zero figure brings out each element: blocked money 100 as 1.0, blocked collateral 250 as
// 2.5 and used limit 5 as 0.05. Inside the collateral and spot-limit elements the zero figures are
// still written.
TEST_F(Holdings, MoneyCollateralsAndSpotLimitShowWhenTheyHoldSomething) {
    CHoldingsMoney money;
    money.moneyCurrent = 0;
    money.moneyBlocked = 100;
    money.moneyFree = 0;
    money.collateralBlocked = 250;
    money.spotBuyLimitUsed = 5;
    // A union member's zero figures are left out.
    EXPECT_EQ(Write(kUnionMember, Reply(kUnionMember, {}, money)),
              "<forts_money><client>C3</client><union>U3</union><markets><market>4</market></markets>"
              "<shortname>Деньги FORTS</shortname><blocked>1.0</blocked><varmargin>0.0</varmargin></forts_money>"
              "<forts_collaterals><client>C3</client><union>U3</union><markets><market>4</market></markets>"
              "<shortname>Залоги FORTS</shortname><current>0.0</current><blocked>2.5</blocked><free>0.0</free>"
              "</forts_collaterals>"
              "<spot_limit><client>C3</client><markets><market>4</market></markets>"
              "<shortname>Лимит покупки СПОТ</shortname><buylimit>0.0</buylimit><buylimitused>0.05</buylimitused>"
              "</spot_limit>");
    // Only zero money and no position: nothing to say.
    EXPECT_EQ(Write(kAsked, Reply(kAsked, {ListEnd()})), "");
    // Positions with zero money: only the lines.
    CHoldingsRecord flat = Position(kAsked, kFuture);
    // Position's margin of -1025 would bring out the money element by itself, so it is cleared
    // here.
    flat.varMargin = 0;
    const std::string lines = Write(kAsked, Reply(kAsked, {flat}));
    EXPECT_NE(lines.find("<forts_position>"), std::string::npos);
    EXPECT_EQ(lines.find("<forts_money>"), std::string::npos);
}

// The same blocked money of 100 goes into each answer, so its absence comes from the security, the
// kind or the client and not from a zero figure.
TEST_F(Holdings, AnAnswerForOneSecurityOrWithoutItsClientHasNoMoney) {
    CHoldingsMoney money;
    money.moneyBlocked = 100;
    CClientHoldings one = Reply(kAsked, {}, money);
    one.securityId = kFuture;
    EXPECT_EQ(Write(kAsked, one), "");
    CClientHoldings kindOne = Reply(kAsked, {}, money);
    // The answer still covers all securities here; the kind alone keeps the money out.
    kindOne.kind = 1;
    EXPECT_EQ(Write(kAsked, kindOne), "");
    EXPECT_EQ(Write(kAsked, Reply(kNoClient, {}, money)), "");
    // The money of another client shows that client.
    EXPECT_NE(Write(kAsked, Reply(kOther, {}, money)).find("<forts_money><client>C2</client><union>U3</union>"),
              std::string::npos);
}

// The scales differ by field: cbpLimit 100000 is written as 1000.0, coverage 15 as 1.5 and
// liquidityC 150000 as 1.5. A negative figure counts as non-zero, so moneyFree -4 shows as -0.04.
// The fields are set in another order than they are written.
TEST(ClientLimits, NonZeroFiguresInTheirOrderTheCollateralsLast) {
    CLimitRecord r;
    r.clientId = kAsked;
    r.cbpLimit = 100000;
    r.coverage = 15;
    r.liquidityC = 150000;
    r.collatCurrent = 1;
    r.optionsPremium = 2;
    r.usedSpotBuyLimit = 3;
    r.moneyFree = -4;
    CLimitRecord other = r;
    other.clientId = kOther;
    CLimitRecord end;
    end.clientId = CLimitRecord::kListEnd;
    CClientLimits reply;
    reply.clientId = kAsked;
    // The second record belongs to another client and is passed over. The copy of `r` after the
    // end mark would repeat the figures if reading went on.
    reply.records = {r, other, end, r};
    EXPECT_EQ(WriteClientLimitsXml("C1", kAsked, reply),
              "<clientlimits client=\"C1\"><cbplimit>1000.0</cbplimit><coverage>1.5</coverage>"
              "<liquidity_c>1.5</liquidity_c><money_free>-0.04</money_free><options_premium>0.02</options_premium>"
              "<used_spot_buy_limit>0.03</used_spot_buy_limit><collat_current>0.01</collat_current>"
              "</clientlimits>");
    // With no records the element is still written, with nothing in it.
    EXPECT_EQ(WriteClientLimitsXml("C1", kAsked, CClientLimits{}), "<clientlimits client=\"C1\"></clientlimits>");
}

}  // namespace
