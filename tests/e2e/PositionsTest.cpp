// Positions end to end against the sample market: the first snapshot gives every
// client's opening money and securities; a resting buy holds money that its cancel
// gives back exactly; a fill moves the security and the money; the derivatives
// holdings and the limits come through the callback on request; and a position of
// a security the session learns only later is shown once the security arrives.
#include <algorithm>

#include "Session.h"
#include "support/WaitFor.h"

using namespace e2e;

namespace {

std::string NewAlfaOrder(const std::string& price, const std::string& quantity) {
    return "<command id=\"neworder\"><security><board>TQBR</board><seccode>ALFA</seccode></security>"
           "<client>C001</client><price>" +
           price + "</price><quantity>" + quantity + "</quantity><buysell>B</buysell></command>";
}

int64_t TransactionId(const std::string& answer) {
    const std::string key = "transactionid=\"";
    const size_t at = answer.find(key);
    if (answer.find("success=\"true\"") == std::string::npos || at == std::string::npos) return -1;
    return std::stoll(answer.substr(at + key.size()));
}

// A <tag> line of `message` that holds every part; empty when none does.
std::string Line(const std::string& message, const std::string& tag, const std::vector<std::string>& parts) {
    const std::string open = "<" + tag + ">";
    const std::string close = "</" + tag + ">";
    for (size_t at = message.find(open); at != std::string::npos; at = message.find(open, at + 1)) {
        const size_t end = message.find(close, at);
        if (end == std::string::npos) break;
        const std::string line = message.substr(at, end + close.size() - at);
        bool all = true;
        for (const std::string& p : parts) all = all && line.find(p) != std::string::npos;
        if (all) return line;
    }
    return {};
}

class PositionsTest : public SessionTest {
protected:
    // The sample market, changed by Edit before the server loads it.
    void SetUp() override {
        g_messages = &messages;
        std::string text = ReadRaw(QXA_SOURCE_DIR "/testserver/market.xml");
        Edit(text);
        testserver::MarketModel model;
        std::string error;
        ASSERT_TRUE(testserver::ParseMarket(text, model, error, QXA_SOURCE_DIR "/testserver")) << error;
        server.SetMarket(model);
        ASSERT_TRUE(server.AddUser("alice", "secret"));
        ASSERT_TRUE(server.Start());
        ASSERT_EQ(Take(Initialize(dir.str().c_str(), 3)), "<null>");
        ASSERT_TRUE(SetCallback(&OnSessionMessage));
    }
    virtual void Edit(std::string&) {}

    // Waits for a positions message from `from` on whose `tag` line for the client
    // holds every part; the line, or empty.
    std::string WaitLine(const std::string& tag, const std::string& client, const std::vector<std::string>& parts,
                         size_t from = 0) {
        std::vector<std::string> wanted = parts;
        wanted.push_back("<client>" + client + "</client>");
        for (size_t at = from;;) {
            const int i = messages.WaitFor({"<positions>", "<" + tag + ">", "<client>" + client + "</client>"}, at);
            if (i < 0) return {};
            const std::string line = Line(messages.All()[static_cast<size_t>(i)], tag, wanted);
            if (!line.empty()) return line;
            at = static_cast<size_t>(i) + 1;
        }
    }
};

TEST_F(PositionsTest, TheFirstSnapshotGivesEveryClientsOpeningMoneyAndSecurities) {
    ConnectReady();
    EXPECT_NE(WaitLine("money_position", "C001", {"<saldoin>1000000.0</saldoin>", "<saldo>1000000.0</saldo>"}), "")
        << Dump();
    EXPECT_NE(WaitLine("money_position", "C002", {"<saldoin>250000.5</saldoin>", "<saldo>250000.5</saldo>"}), "")
        << Dump();
    EXPECT_NE(
        WaitLine("sec_position", "C001", {"<seccode>ALFA</seccode>", "<saldoin>500</saldoin>", "<saldo>500</saldo>"}),
        "")
        << Dump();
    EXPECT_NE(
        WaitLine("sec_position", "C001", {"<seccode>BETA</seccode>", "<saldoin>40</saldoin>", "<saldo>40</saldo>"}), "")
        << Dump();
}

// The positions come in a reply before the one that ends the snapshot: that
// reply's batch reports nothing yet, and nothing of it is lost: the batch that
// completes the snapshot reports every client's positions.
class PositionsBeforeTheSnapshotsEnd : public PositionsTest {
protected:
    void Edit(std::string&) override { server.SetSnapshotEndApart(true); }
};

TEST_F(PositionsBeforeTheSnapshotsEnd, AreShownOnceTheSnapshotIsAccepted) {
    ConnectReady();
    EXPECT_NE(WaitLine("money_position", "C001", {"<saldoin>1000000.0</saldoin>", "<saldo>1000000.0</saldo>"}), "")
        << Dump();
    EXPECT_NE(
        WaitLine("sec_position", "C001", {"<seccode>ALFA</seccode>", "<saldoin>500</saldoin>", "<saldo>500</saldo>"}),
        "")
        << Dump();
    EXPECT_NE(WaitLine("money_position", "C002", {"<saldoin>250000.5</saldoin>"}), "") << Dump();
}

TEST_F(PositionsTest, ARestingBuyHoldsMoneyAndItsCancelGivesItBackExactly) {
    ConnectReady();
    const std::string before = WaitLine("money_position", "C001", {"<saldo>1000000.0</saldo>"});
    ASSERT_NE(before, "") << Dump();
    const size_t placedAt = messages.Count();
    // Below the best bid: it rests, holding ten pieces at 150.00.
    const int64_t id = TransactionId(Send(NewAlfaOrder("150.00", "1")));
    ASSERT_GE(id, 0) << Dump();
    EXPECT_NE(WaitLine("money_position", "C001", {"<ordbuy>1500.0</ordbuy>"}, placedAt), "") << Dump();
    EXPECT_NE(WaitLine("sec_position", "C001", {"<seccode>ALFA</seccode>", "<ordbuy>10</ordbuy>"}, placedAt), "")
        << Dump();

    const size_t cancelAt = messages.Count();
    EXPECT_EQ(Send("<command id=\"cancelorder\"><transactionid>" + std::to_string(id) + "</transactionid></command>"),
              kSuccess);
    ASSERT_GE(messages.WaitFor({"<order transactionid=\"" + std::to_string(id) + "\">", "<status>cancelled</status>"}),
              0)
        << Dump();
    EXPECT_NE(WaitLine("money_position", "C001", {before}, cancelAt), "") << "before: " << before << "\n" << Dump();
}

TEST_F(PositionsTest, AFillMovesTheSecurityAndTheMoney) {
    ConnectReady();
    ASSERT_NE(WaitLine("sec_position", "C001", {"<seccode>ALFA</seccode>", "<saldo>500</saldo>"}), "") << Dump();
    const size_t placedAt = messages.Count();
    // At the best offer: one lot of ten pieces at 150.30, 1503 paid.
    const int64_t id = TransactionId(Send(NewAlfaOrder("150.30", "1")));
    ASSERT_GE(id, 0) << Dump();
    ASSERT_GE(messages.WaitFor({"<order transactionid=\"" + std::to_string(id) + "\">", "<status>matched</status>"}), 0)
        << Dump();
    EXPECT_NE(
        WaitLine("sec_position", "C001",
                 {"<seccode>ALFA</seccode>", "<saldoin>500</saldoin>", "<bought>10</bought>", "<saldo>510</saldo>"},
                 placedAt),
        "")
        << Dump();
    EXPECT_NE(WaitLine("money_position", "C001",
                       {"<saldoin>1000000.0</saldoin>", "<saldo>998497.0</saldo>", "<ordbuy>0.0</ordbuy>"}, placedAt),
              "")
        << Dump();
}

// A session after the trade reports the positions of one moment: the trade is
// in the security's saldo as it is in the money's, from the first message on.
TEST_F(PositionsTest, AfterReconnectingTheFirstPositionsAgreeWithEachOther) {
    ConnectReady();
    const int64_t id = TransactionId(Send(NewAlfaOrder("150.30", "1")));
    ASSERT_GE(id, 0) << Dump();
    ASSERT_GE(messages.WaitFor({"<order transactionid=\"" + std::to_string(id) + "\">", "<status>matched</status>"}), 0)
        << Dump();
    ASSERT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);
    ASSERT_GE(messages.WaitFor({"<server_status", kConnectedFalse}), 0) << Dump();
    const size_t again = messages.Count();
    ASSERT_EQ(Send(ConnectXml()), kSuccess);
    const int first = messages.WaitFor({"<positions>", "<sec_position>", "<seccode>ALFA</seccode>"}, again);
    ASSERT_GE(first, 0) << Dump();
    const std::string message = messages.All()[static_cast<size_t>(first)];
    EXPECT_NE(Line(message, "sec_position", {"<client>C001</client>", "<seccode>ALFA</seccode>", "<saldo>510</saldo>"}),
              "")
        << message;
    const std::string money = WaitLine("money_position", "C001", {"<saldo>"}, again);
    EXPECT_NE(money.find("<saldo>998497.0</saldo>"), std::string::npos) << money;
}

class LimitsTest : public PositionsTest {
protected:
    // The flag word that lets the server send every limit figure.
    void Edit(std::string& text) override {
        const std::string from = "<markets flags=\"0\">";
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, from.size(), "<markets flags=\"6\">");
    }
};

TEST_F(LimitsTest, ClientLimitsComeOnRequestWithTheServersFigures) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<client id=\"C002\""}), 0) << Dump();
    const size_t askedAt = messages.Count();
    ASSERT_EQ(Send("<command id=\"get_client_limits\" client=\"C002\"/>"), kSuccess);
    EXPECT_GE(messages.WaitFor({"<clientlimits client=\"C002\">", "<cbplimit>250000.5</cbplimit>",
                                "<cbplused>30000.0</cbplused>", "<cbplplanned>220000.5</cbplplanned>",
                                "<fob_varmargin>1250.5</fob_varmargin>", "<profit>-120.0</profit>",
                                "<money_current>250000.5</money_current>", "<money_free>220000.5</money_free>"},
                               askedAt),
              0)
        << Dump();
}

class FortsPositionsTest : public PositionsTest {
protected:
    // The rights that let the session ask for derivatives holdings (0x30).
    void Edit(std::string& text) override {
        const std::string from = "<server>";
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, from.size(), "<server pipe-status=\"0x30\">");
    }
    // Without autopos only the command asks for holdings.
    void ConnectAndAsk(const std::string& command) {
        ConnectReady("<autopos>false</autopos>");
        ASSERT_GE(messages.WaitFor({"<client id=\"C002\""}), 0) << Dump();
        askedAt = messages.Count();
        ASSERT_EQ(Send(command), kSuccess);
    }
    size_t askedAt = 0;
};

// The sample market's figures: C002 holds 3 RTSF (secid 5) and 250000.50 of
// money, with a margin requirement of 30000 and a variation margin of 1250.50;
// C001 holds no derivatives and 1000000 of money. Both are members of U001.
const std::vector<std::string> kC002Position = {
    "<client>C002</client><secid>5</secid><union>U001</union><seccode>RTSF</seccode>"
    "<markets><market>4</market></markets><startnet>3</startnet><openbuys>0</openbuys><opensells>0</opensells>"
    "<totalnet>3</totalnet><todaybuy>0</todaybuy><todaysell>0</todaysell>"};
// Free: 250000.50 + 1250.50 - 30000; the positions bring no variation margin of their own.
const std::vector<std::string> kC002Money = {"<blocked>30000.0</blocked>", "<varmargin>0.0</varmargin>",
                                             "<current>250000.5</current>", "<free>221251.0</free>"};
const std::vector<std::string> kC001Money = {"<blocked>0.0</blocked>", "<current>1000000.0</current>",
                                             "<free>1000000.0</free>"};

TEST_F(FortsPositionsTest, TheDerivativesHoldingsOfAClientComeOnRequestWithTheServersFigures) {
    ConnectAndAsk("<command id=\"get_forts_positions\" client=\"C002\"/>");
    EXPECT_NE(WaitLine("forts_position", "C002", kC002Position, askedAt), "") << Dump();
    EXPECT_NE(WaitLine("forts_money", "C002", kC002Money, askedAt), "") << Dump();
    // The server was asked for all securities of the client, with the money.
    const auto requests = server.Holdings().Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().kind, 0);
    EXPECT_EQ(requests.back().security, 65535);
}

TEST_F(FortsPositionsTest, WithoutAClientEveryClientsHoldingsCome) {
    ConnectAndAsk("<command id=\"get_forts_positions\"/>");
    EXPECT_NE(WaitLine("forts_position", "C002", kC002Position, askedAt), "") << Dump();
    EXPECT_NE(WaitLine("forts_money", "C002", kC002Money, askedAt), "") << Dump();
    EXPECT_NE(WaitLine("forts_money", "C001", kC001Money, askedAt), "") << Dump();
}

TEST_F(FortsPositionsTest, AFillOfAFutureMovesItsHoldings) {
    ConnectReady("<autopos>false</autopos>");
    ASSERT_GE(messages.WaitFor({"<client id=\"C002\""}), 0) << Dump();
    // At the best offer of RTSF on SPBFUT: one piece bought.
    const std::string placed = Send(
        "<command id=\"neworder\"><security><board>SPBFUT</board><seccode>RTSF</seccode></security>"
        "<client>C002</client><price>112510</price><quantity>1</quantity><buysell>B</buysell></command>");
    const int64_t id = TransactionId(placed);
    ASSERT_GE(id, 0) << placed;
    ASSERT_GE(messages.WaitFor({"<order transactionid=\"" + std::to_string(id) + "\">", "<status>matched</status>"}), 0)
        << Dump();
    askedAt = messages.Count();
    ASSERT_EQ(Send("<command id=\"get_forts_positions\" client=\"C002\"/>"), kSuccess);
    EXPECT_NE(WaitLine("forts_position", "C002",
                       {"<secid>5</secid>", "<startnet>3</startnet>", "<totalnet>4</totalnet>",
                        "<todaybuy>1</todaybuy>", "<todaysell>0</todaysell>"},
                       askedAt),
              "")
        << Dump();
    // The client's own record follows the trade of the derivatives session; the
    // future paid no price, so the money of C002's union stays as it opened.
    const size_t before = messages.Count();
    ASSERT_EQ(Send("<command id=\"get_mc_portfolio\" client=\"C002\"/>"), kSuccess);
    EXPECT_GE(messages.WaitFor({"<mc_portfolio", "<security secid=\"5\">",
                                "<open_balance>3</open_balance><bought>1</bought><sold>0</sold><balance>4</balance>",
                                "<open_balance>1250000.50</open_balance><bought>0.00</bought><sold>0.00</sold>"
                                "<balance>1250000.50</balance>"},
                               before),
              0)
        << Dump();
}

class LateSecurityTest : public PositionsTest {
protected:
    // A security only the inquiry brings, in which C001 holds seven pieces.
    void Edit(std::string& text) override {
        const size_t securities = text.find("</securities>");
        ASSERT_NE(securities, std::string::npos);
        text.insert(securities,
                    "<security id=\"6\" code=\"GAMA\" name=\"Gamma Metals\" type=\"0\" currency=\"1\" lot=\"1\" "
                    "decimals=\"2\" boards=\"1\" snapshot=\"0\"/>");
        const size_t money = text.find("</money>");
        ASSERT_NE(money, std::string::npos);
        text.insert(money, "<position client=\"1\" security=\"6\" quantity=\"7\"/>");
    }
};

TEST_F(LateSecurityTest, APositionOfASecurityThatArrivesLaterIsShownOnceItArrives) {
    ConnectReady();
    EXPECT_NE(WaitLine("sec_position", "C001", {"<seccode>GAMA</seccode>", "<saldoin>7</saldoin>", "<saldo>7</saldo>"}),
              "")
        << Dump();
}

// The snapshot's end is logged with what it brought, and the security the
// position names is asked for once: the inquiry after the snapshot finds it
// held already.
TEST_F(LateSecurityTest, TheLoadedSnapshotIsLoggedAndTheSecurityInquiredOnce) {
    ConnectReady();
    ASSERT_NE(WaitLine("sec_position", "C001", {"<seccode>GAMA</seccode>"}), "") << Dump();
    ASSERT_TRUE(
        ::WaitFor([&] { return ReadRaw(DspLog(dir.path())).find("Snapshot loaded: Cl: ") != std::string::npos; }));
    const std::string log = ReadRaw(DspLog(dir.path()));
    const size_t loaded = log.find("Snapshot loaded: Cl: ");
    // Clients and positions of the sample market: neither count is 0.
    EXPECT_EQ(log.find("Snapshot loaded: Cl: 0,"), std::string::npos) << log.substr(loaded, 60);
    EXPECT_EQ(log.find(", As: 0\n", loaded), std::string::npos) << log.substr(loaded, 60);
    size_t asked = 0;
    for (const std::vector<uint16_t>& ids : server.Inquiry().Requests())
        asked += static_cast<size_t>(std::count(ids.begin(), ids.end(), uint16_t{6}));
    EXPECT_EQ(asked, 1u);
}

// A position in dollars is worth its value in roubles at the dollar's rate: the
// current price of the security the server's rate record names for the
// currency, or the record's own rate when that security is not known.
struct EquityCase {
    const char* name;
    bool rateSecurityListed;
    const char* equity;
};

class ForeignEquityTest : public PositionsTest, public ::testing::WithParamInterface<EquityCase> {
protected:
    // C001 holds 20 pieces of a dollar share at 10.50; the rate record for USD
    // names USDR, priced at 91.2500, and carries 80.0000 of its own.
    void Edit(std::string& text) override {
        std::string securities =
            "<security id=\"9\" code=\"USDS\" name=\"Dollar share\" type=\"0\" currency=\"3\" lot=\"1\" "
            "decimals=\"2\" boards=\"1\" price=\"1050\"/>";
        if (GetParam().rateSecurityListed)
            securities +=
                "<security id=\"8\" code=\"USDR\" name=\"US dollar\" type=\"0\" currency=\"1\" lot=\"1\" "
                "decimals=\"4\" boards=\"1\" price=\"912500\"/>";
        const size_t end = text.find("</securities>");
        ASSERT_NE(end, std::string::npos);
        text.insert(end, securities);
        text.insert(text.find("</securities>") + std::string("</securities>").size(),
                    "<edp-rates><edp-rate code=\"USD\" security-code=\"USDR\" market=\"1\" "
                    "rate=\"800000\"/></edp-rates>");
        const size_t money = text.find("</money>");
        ASSERT_NE(money, std::string::npos);
        text.insert(money, "<position client=\"1\" security=\"9\" quantity=\"20\"/>");
    }
};

TEST_P(ForeignEquityTest, ADollarPositionIsValuedAtTheRateTheServerNames) {
    ConnectReady("<push_pos_equity>1</push_pos_equity>");
    EXPECT_NE(WaitLine("sec_position", "C001",
                       {"<seccode>USDS</seccode>", "<saldo>20</saldo>", "<amount>210.00</amount>",
                        std::string("<equity>") + GetParam().equity + "</equity>"}),
              "")
        << Dump();
}

// 210.00 x 91.25 at the security's price; 210.00 x 80.00 at the record's rate.
INSTANTIATE_TEST_SUITE_P(Rates, ForeignEquityTest,
                         ::testing::Values(EquityCase{"AtTheSecuritysPrice", true, "19162.50"},
                                           EquityCase{"AtTheRecordsRate", false, "16800.00"}),
                         [](const ::testing::TestParamInfo<EquityCase>& c) { return c.param.name; });

}  // namespace
