// Negotiated and REPO deals end to end against the sample market, with a second
// trader's session as the counterparty: each kind answers with its id and shows
// as a waiting `negdeal` with the terms the command sent; the counterparty's
// mirror order turns both into a deal, whichever of the two came first, and each
// side gets the deal's trade once; cancelnegdeal withdraws a waiting one, so
// that no mirror pairs with it later, and a refused cancel answers its reason; a
// change of a deal the library does not hold is logged and never kept.
#include <optional>
#include <string>
#include <vector>

#include "Counterparty.h"
#include "OrderTexts.h"
#include "Session.h"
#include "TradeLog.h"
#include "support/WaitFor.h"
#include "testserver/NegotiatedEvents.h"

using namespace e2e;

namespace {

const char* const kBob = "bob";
const char* const kBobPassword = "bob-secret";

std::string DealTag(int64_t id) { return "<negdeal transactionid=\"" + std::to_string(id) + "\">"; }
std::string TradeNo(int64_t n) { return "<tradeno>" + std::to_string(n) + "</tradeno>"; }

// One kind of negotiated order: the command that places it (C001 buys 3 lots of
// ALFA on PSEQ from bob under match reference M7), the parts its element shows,
// and bob's order that mirrors it.
struct DealKind {
    const char* name;
    std::string command;
    std::vector<std::string> shown;
    BilateralOrder mirror;
};

// Named by its kind in the test's name and its failures.
void PrintTo(const DealKind& kind, std::ostream* out) { *out << kind.name; }

BilateralOrder Mirror(uint8_t kind, int32_t price) {
    BilateralOrder o;
    o.kind = kind;
    o.counterparty = "alice";
    o.price = price;
    o.quantity = 3;
    o.matchRef = "M7";
    return o;
}

const char* const kHead =
    "<security><board>PSEQ</board><seccode>ALFA</seccode></security><client>C001</client><buysell>B</buysell>"
    "<cpfirmid>bob</cpfirmid><matchref>M7</matchref>";

std::vector<DealKind> Kinds() {
    BilateralOrder repo = Mirror(qxa::TRN_NEWRPSREPO, 15000);
    repo.repoRate = 525;
    BilateralOrder byValue = Mirror(qxa::TRN_NEWEXTREPO, 0);
    byValue.repoRate = 500;
    byValue.value = 10000000;
    byValue.repoTerm = 30;
    return {
        {"Negotiated",
         std::string("<command id=\"newrpsorder\">") + kHead + "<price>150.00</price><quantity>3</quantity></command>",
         {"<buysell>B</buysell><board>PSEQ</board><seccode>ALFA</seccode><client>C001</client><price>150.0</price>"
          "<items>30</items><volume>4500.0</volume>",
          "<author>alice</author>", "<cpfirmid>bob</cpfirmid><matchref>M7</matchref><activationtime>",
          "<ordertype>RPS</ordertype>"},
         Mirror(qxa::TRN_NEWRPSORDER, 15000)},
        {"Repo",
         std::string("<command id=\"newrepoorder\">") + kHead +
             "<price>150.00</price><quantity>3</quantity><reporate>5.25</reporate></command>",
         {"<price>150.0</price><items>30</items>", "<cpfirmid>bob</cpfirmid><matchref>M7</matchref><price2>",
          "<repoterm>0</repoterm><reporate>5.25</reporate>", "<ordertype>REPO</ordertype>"},
         repo},
        {"RepoByValue",
         std::string("<command id=\"newmrepoorder\">") + kHead +
             "<quantity>3</quantity><value>100000</value><repoterm>30</repoterm><startdiscount>1.5</startdiscount>"
             "<lowerdiscount>1</lowerdiscount><upperdiscount>2</upperdiscount><blocksecurities>Y</blocksecurities>"
             "<reporate>5</reporate></command>",
         // The value the order is defined by is its volume.
         {"<items>30</items><volume>100000.0</volume>",
          "<repoterm>30</repoterm><reporate>5.0</reporate><startdiscount>1.50</startdiscount>"
          "<lowerdiscount>1.00</lowerdiscount><upperdiscount>2.00</upperdiscount><blocksecurities>Y</blocksecurities>",
          "<ordertype>EXTREPO</ordertype>"},
         byValue},
    };
}

class NegotiatedDealsTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(server.AddUser(kBob, kBobPassword));
    }

    void ConnectWithAccounts() {
        ConnectReady();
        ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();
    }

    // The bilateral order the server holds under the id.
    std::optional<testserver::PlacedDeal> Deal(int64_t id) {
        for (const testserver::PlacedDeal& d : server.Trading().Deals())
            if (d.transactionId == id) return d;
        return std::nullopt;
    }

    // The own trades the server sent `login`.
    std::vector<testserver::OwnTradeEvent> TradesOf(const std::string& login) {
        std::vector<testserver::OwnTradeEvent> out;
        for (const testserver::OwnTradeSent& t : server.Trading().Trades())
            if (t.login == login) out.push_back(t.trade);
        return out;
    }

    size_t TradesMessagesWith(int64_t tradeNo) {
        size_t n = 0;
        for (const std::string& m : messages.All())
            if (m.rfind("<trades>", 0) == 0 && m.find(TradeNo(tradeNo)) != std::string::npos) ++n;
        return n;
    }

    // A resting order placed and shown: every message of the polls before it has come.
    void LaterChange() {
        const int64_t id = TransactionId(
            Send("<command id=\"neworder\"><security><board>TQBR</board><seccode>ALFA</seccode></security>"
                 "<client>C001</client><price>150.00</price><quantity>1</quantity><buysell>B</buysell></command>"));
        ASSERT_GE(id, 0) << Dump();
        ASSERT_GE(messages.WaitFor({OrderTag(static_cast<uint32_t>(id)), "<status>active</status>"}), 0) << Dump();
    }

    // The deal made of the library's order `id` and bob's `mirror`: both matched,
    // one trade each, the library's shown in one trades message.
    void ExpectDeal(int64_t id, int64_t mirror) {
        const int shown = messages.WaitFor({DealTag(id), "<status>matched</status>"});
        ASSERT_GE(shown, 0) << Dump();
        EXPECT_NE(messages.All()[static_cast<size_t>(shown)].find("<cpfirmid>bob</cpfirmid><matchref>M7</matchref>"),
                  std::string::npos)
            << Dump();
        ASSERT_TRUE(Deal(id) && Deal(mirror));
        EXPECT_EQ(Deal(id)->body.status, qxa::OS_MATCHED);
        EXPECT_EQ(Deal(mirror)->body.status, qxa::OS_MATCHED);

        const std::vector<testserver::OwnTradeEvent> ours = TradesOf("alice");
        const std::vector<testserver::OwnTradeEvent> theirs = TradesOf(kBob);
        ASSERT_EQ(ours.size(), 1u);
        ASSERT_EQ(theirs.size(), 1u);
        EXPECT_EQ(theirs[0].tradeNo, ours[0].tradeNo);
        EXPECT_EQ(theirs[0].side, 'S');
        EXPECT_EQ(theirs[0].quantity, 3);
        EXPECT_EQ(theirs[0].price, ours[0].price);

        const int trade = messages.WaitFor({"<trades><trade>", TradeNo(ours[0].tradeNo)});
        ASSERT_GE(trade, 0) << Dump();
        const std::string trades = messages.All()[static_cast<size_t>(trade)];
        EXPECT_NE(trades.find("<board>PSEQ</board><seccode>ALFA</seccode><client>C001</client><buysell>B</buysell>"),
                  std::string::npos)
            << trades;
        EXPECT_NE(trades.find("<quantity>3</quantity><items>30</items>"), std::string::npos) << trades;
        LaterChange();
        EXPECT_EQ(TradesMessagesWith(ours[0].tradeNo), 1u) << Dump();
    }
};

class DealKinds : public NegotiatedDealsTest, public ::testing::WithParamInterface<DealKind> {};

TEST_P(DealKinds, AWaitingOrderShowsItsTermsAndTheMirrorMakesTheDeal) {
    ConnectWithAccounts();
    const int64_t id = TransactionId(Send(GetParam().command));
    ASSERT_GE(id, 0) << Dump();
    std::vector<std::string> waiting = GetParam().shown;
    waiting.push_back(DealTag(id));
    waiting.push_back("<withdrawtime>0</withdrawtime>");
    waiting.push_back("<status>active</status>");
    ASSERT_GE(messages.WaitFor(waiting), 0) << Dump();
    ASSERT_EQ(Deal(id)->body.kind, GetParam().mirror.kind);

    Counterparty bob(server.Port(), kBob, kBobPassword);
    const int64_t mirror = bob.Place(GetParam().mirror);
    ASSERT_GE(mirror, 0);
    ExpectDeal(id, mirror);
}

TEST_P(DealKinds, TheCommandMatchesTheCounterpartysWaitingOrder) {
    ConnectWithAccounts();
    Counterparty bob(server.Port(), kBob, kBobPassword);
    const int64_t mirror = bob.Place(GetParam().mirror);
    ASSERT_GE(mirror, 0);
    ASSERT_EQ(Deal(mirror)->body.status, qxa::OS_ACTIVE);

    const int64_t id = TransactionId(Send(GetParam().command));
    ASSERT_GE(id, 0) << Dump();
    ExpectDeal(id, mirror);
    // The order came matched: it never showed waiting.
    for (const std::string& m : messages.All())
        EXPECT_FALSE(m.find(DealTag(id)) != std::string::npos && m.find("<status>active</status>") != std::string::npos)
            << m;
}

TEST_P(DealKinds, ACancelledOrderIsWithdrawnAndPairsWithNoMirror) {
    ConnectWithAccounts();
    const int64_t id = TransactionId(Send(GetParam().command));
    ASSERT_GE(id, 0) << Dump();
    ASSERT_GE(messages.WaitFor({DealTag(id), "<status>active</status>"}), 0) << Dump();

    EXPECT_EQ(Send("<command id=\"cancelnegdeal\"><transactionid>" + std::to_string(id) + "</transactionid></command>"),
              kSuccess);
    const int cancelled = messages.WaitFor({DealTag(id), "<status>cancelled</status>"});
    ASSERT_GE(cancelled, 0) << Dump();
    const std::string deal = messages.All()[static_cast<size_t>(cancelled)];
    EXPECT_EQ(deal.find("<withdrawtime>0</withdrawtime>"), std::string::npos) << deal;
    for (const std::string& part : GetParam().shown) EXPECT_NE(deal.find(part), std::string::npos) << part;
    EXPECT_EQ(Deal(id)->body.status, qxa::OS_CANCELLED);

    Counterparty bob(server.Port(), kBob, kBobPassword);
    const int64_t mirror = bob.Place(GetParam().mirror);
    ASSERT_GE(mirror, 0);
    EXPECT_EQ(Deal(mirror)->body.status, qxa::OS_ACTIVE);
    EXPECT_EQ(Deal(id)->body.status, qxa::OS_CANCELLED);
    EXPECT_TRUE(TradesOf("alice").empty());
}

INSTANTIATE_TEST_SUITE_P(NegotiatedDeals, DealKinds, ::testing::ValuesIn(Kinds()),
                         [](const auto& row) { return std::string(row.param.name); });

// A negotiated deal has no REPO terms.
TEST_F(NegotiatedDealsTest, ANegotiatedDealShowsNoRepoTerms) {
    ConnectWithAccounts();
    const int64_t id = TransactionId(Send(Kinds()[0].command));
    ASSERT_GE(id, 0) << Dump();
    const int shown = messages.WaitFor({DealTag(id)});
    ASSERT_GE(shown, 0) << Dump();
    const std::string deal = messages.All()[static_cast<size_t>(shown)];
    for (const char* part : {"<price2>", "<repovalue>", "<repoterm>", "<reporate>", "<startdiscount>"})
        EXPECT_EQ(deal.find(part), std::string::npos) << part << " in " << deal;
}

TEST_F(NegotiatedDealsTest, ARefusedCancelAnswersItsReasonAndChangesNothing) {
    ConnectWithAccounts();
    const int64_t id = TransactionId(Send(Kinds()[0].command));
    ASSERT_GE(id, 0) << Dump();
    ASSERT_GE(messages.WaitFor({DealTag(id), "<status>active</status>"}), 0) << Dump();
    const int64_t order = TransactionId(
        Send("<command id=\"neworder\"><security><board>TQBR</board><seccode>ALFA</seccode></security>"
             "<client>C001</client><price>150.00</price><quantity>1</quantity><buysell>B</buysell></command>"));
    ASSERT_GE(order, 0) << Dump();
    ASSERT_GE(messages.WaitFor({OrderTag(static_cast<uint32_t>(order)), "<status>active</status>"}), 0) << Dump();

    const auto refused = [](const std::string& reason) {
        return "<result success=\"false\"><message>" + reason + "</message></result>";
    };
    const std::string serverRefusal = refused("{36} Неверный формат запроса.");
    struct Case {
        std::string transactionId;
        std::string answer;
    };
    const std::vector<Case> cases = {
        // No order of that number: refused before anything is sent.
        {"<transactionid>999</transactionid>", refused("{8} Неверное значение параметра &apos;TransactionID&apos;.")},
        {"", refused("You have to specify transactionid.")},
        {"<transactionid>4294967296</transactionid>", refused("Wrong transactionid value.")},
        // An ordinary order is not a negotiated one: the server refuses.
        {"<transactionid>" + std::to_string(order) + "</transactionid>", serverRefusal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Send("<command id=\"cancelnegdeal\">" + c.transactionId + "</command>"), c.answer) << c.transactionId;
    EXPECT_EQ(Deal(id)->body.status, qxa::OS_ACTIVE);
    EXPECT_EQ(server.Trading().Order(static_cast<uint32_t>(order))->body.status, qxa::OS_ACTIVE);

    // Once withdrawn, a second cancel is the server's refusal.
    const std::string cancel =
        "<command id=\"cancelnegdeal\"><transactionid>" + std::to_string(id) + "</transactionid></command>";
    ASSERT_EQ(Send(cancel), kSuccess);
    ASSERT_GE(messages.WaitFor({DealTag(id), "<status>cancelled</status>"}), 0) << Dump();
    EXPECT_EQ(Send(cancel), serverRefusal);
}

// The server tells of a change of a deal the library never had: it is logged and
// kept nowhere, so that the deal cannot be shown or cancelled.
TEST_F(NegotiatedDealsTest, AChangeOfADealNotHeldIsLoggedAndNotKept) {
    ConnectWithAccounts();
    LaterChange();
    testserver::NegotiatedChange change;
    change.transactionId = 777;
    change.status = qxa::OS_MATCHED;
    server.QueueMainReply(testserver::EncodeNegotiatedChange(change));
    ASSERT_TRUE(::WaitFor([&] { return TradeLogHas(dir.path(), "UpdateRPSOrder 777 not found."); })) << Dump();
    LaterChange();
    for (const std::string& m : messages.All()) EXPECT_EQ(m.find(DealTag(777)), std::string::npos) << m;
    EXPECT_EQ(Send("<command id=\"cancelnegdeal\"><transactionid>777</transactionid></command>"),
              "<result success=\"false\"><message>{8} Неверное значение параметра "
              "&apos;TransactionID&apos;.</message></result>");
}

// The deal's texts go to the server and come back in its events: escaped in the
// element, Russian letters whole, each as long as its field and never cut.
TEST_F(NegotiatedDealsTest, TheDealsTextsComeBackEscapedAndWhole) {
    ConnectWithAccounts();
    struct Case {
        std::string texts;  // as the command gives them, escaped for its XML
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"<cpfirmid>a&lt;b&amp;&quot;c&apos;</cpfirmid><matchref>&lt;x&amp;y&gt;</matchref>"
         "<brokerref>&quot;&amp;&lt;&gt;&apos;</brokerref><settlecode>&lt;S&amp;</settlecode>",
         {"<brokerref>&quot;&amp;&lt;&gt;&apos;</brokerref><settlecode>&lt;S&amp;</settlecode>"
          "<cpfirmid>a&lt;b&amp;&quot;c&apos;</cpfirmid><matchref>&lt;x&amp;y&gt;</matchref>"}},
        // Twelve characters fill the counterparty's field, ten the match reference's.
        {"<cpfirmid>бобр-партнёр</cpfirmid><matchref>сделка-001</matchref>",
         {"<cpfirmid>бобр-партнёр</cpfirmid><matchref>сделка-001</matchref>"}},
    };
    for (const Case& c : cases) {
        const int64_t id = TransactionId(
            Send("<command id=\"newrpsorder\"><security><board>PSEQ</board><seccode>ALFA</seccode></security>"
                 "<client>C001</client><buysell>B</buysell><price>150.00</price><quantity>3</quantity>" +
                 c.texts + "</command>"));
        ASSERT_GE(id, 0) << c.texts << Dump();
        std::vector<std::string> parts = c.shown;
        parts.push_back(DealTag(id));
        EXPECT_GE(messages.WaitFor(parts), 0) << c.texts << Dump();
    }

    // One character more than a field holds is refused, never sent cut.
    const size_t deals = server.Trading().Deals().size();
    const std::vector<std::pair<std::string, std::string>> tooLong = {
        {"<cpfirmid>бобр-партнёры</cpfirmid>", "Specified cpfirmid is too long"},
        {"<cpfirmid>bob</cpfirmid><matchref>сделка-0001</matchref>", "Specified matchref is too long"},
        {"<cpfirmid>bob</cpfirmid><settlecode>1234567890123</settlecode>", "Specified settlecode is too long"},
    };
    for (const auto& [texts, reason] : tooLong)
        EXPECT_EQ(Send("<command id=\"newrpsorder\"><security><board>PSEQ</board><seccode>ALFA</seccode></security>"
                       "<client>C001</client><buysell>B</buysell><price>150.00</price><quantity>3</quantity>" +
                       texts + "</command>"),
                  "<result success=\"false\"><message>" + reason + "</message></result>")
            << texts;
    EXPECT_EQ(server.Trading().Deals().size(), deals);
}

// The counterparty is a login named whole: an order naming only the login's first
// characters is not the login's to pair with.
TEST_F(NegotiatedDealsTest, ACounterpartyIsNamedWhole) {
    const char* const login = "counterparty";  // twelve characters: the whole field
    ASSERT_TRUE(server.AddUser(login, kBobPassword));
    ConnectWithAccounts();
    const auto place = [&](const std::string& firm) {
        return TransactionId(
            Send("<command id=\"newrpsorder\"><security><board>PSEQ</board><seccode>ALFA</seccode></security>"
                 "<client>C001</client><buysell>B</buysell><cpfirmid>" +
                 firm + "</cpfirmid><matchref>M7</matchref><price>150.00</price><quantity>3</quantity></command>"));
    };
    const int64_t prefix = place("counterpart");
    ASSERT_GE(prefix, 0) << Dump();
    Counterparty other(server.Port(), login, kBobPassword);
    const int64_t mirror = other.Place(Mirror(qxa::TRN_NEWRPSORDER, 15000));
    ASSERT_GE(mirror, 0);
    EXPECT_EQ(Deal(prefix)->body.status, qxa::OS_ACTIVE);
    EXPECT_EQ(Deal(mirror)->body.status, qxa::OS_ACTIVE);

    const int64_t whole = place(login);
    ASSERT_GE(whole, 0) << Dump();
    EXPECT_GE(messages.WaitFor({DealTag(whole), "<cpfirmid>counterparty</cpfirmid>", "<status>matched</status>"}), 0)
        << Dump();
    EXPECT_EQ(Deal(mirror)->body.status, qxa::OS_MATCHED);
    EXPECT_EQ(Deal(prefix)->body.status, qxa::OS_ACTIVE);
}

}  // namespace
