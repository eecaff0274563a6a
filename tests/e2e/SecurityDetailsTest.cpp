// What a client learns of the sample market's securities, through the exported
// functions against the test server: the instrument kind of each security, the
// boards of the announced securities (`pits`), the full details
// (`sec_info`) and the text of a security that is not found.
#include <tinyxml.h>

#include "Session.h"

using namespace e2e;

namespace {

// The names of the root's child elements, in order.
std::vector<std::string> ChildNames(const std::string& message) {
    TiXmlDocument doc;
    doc.Parse(message.c_str());
    std::vector<std::string> names;
    // The marker keeps text that does not parse apart from a root without children, which gives an
    // empty list.
    if (!doc.RootElement()) return {"(not well formed)"};
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
        names.push_back(e->Value());
    return names;
}

// Adds nothing to SessionTest; the name groups the tests on details and boards.
class SecurityDetails : public SessionTest {};

TEST_F(SecurityDetails, EachSampleSecurityShowsItsOwnKind) {
    ConnectReady();
    const int at = messages.WaitFor({"<securities>", "<seccode>IDXF</seccode>"});
    ASSERT_GE(at, 0) << Dump();
    TiXmlDocument doc;
    doc.Parse(messages.All()[size_t(at)].c_str());
    ASSERT_TRUE(doc.RootElement());
    std::vector<std::string> kinds;
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement("security"); e;
         e = e->NextSiblingElement("security")) {
        // Code, type and class are joined into one string per security, so a failed comparison
        // names the security that differs.
        kinds.push_back(std::string(e->FirstChildElement("seccode")->GetText()) + " " +
                        e->FirstChildElement("sectype")->GetText() + " " +
                        e->FirstChildElement("instrclass")->GetText());
    }
    // The type alone does not decide the class: DELT is a SHARE like ALFA and BETA, yet its class
    // is S where theirs is E.
    EXPECT_EQ(kinds, (std::vector<std::string>{"ALFA SHARE E", "BETA SHARE E", "OFZ1 BOND B", "IDXF FUT F",
                                               "RTSF FUT F", "DELT SHARE S"}));
}

TEST_F(SecurityDetails, TheBoardsOfTheMarketsSecuritiesFollowThemAfterConnect) {
    ConnectReady();
    const int securities = messages.WaitFor({"<securities>", "<seccode>ALFA</seccode>"});
    const int pits = messages.WaitFor({"<pits>"});
    ASSERT_GE(securities, 0) << Dump();
    ASSERT_GE(pits, 0) << Dump();
    // Indexes grow as messages arrive, so a greater one means the boards came after the securities
    // they belong to.
    EXPECT_GT(pits, securities);
    // The message is compared whole, seven pits for six securities, since ALFA is on two boards,
    // TQBR and PSEQ. The space in `board =` belongs to the expected text, so tidying it here would
    // make the test fail.
    EXPECT_EQ(messages.All()[size_t(pits)],
              "<pits>"
              "<pit seccode=\"ALFA\" board =\"TQBR\"><market>1</market><decimals>2</decimals><minstep>0.01</minstep>"
              "<lotsize>10</lotsize><point_cost>1</point_cost></pit>"
              "<pit seccode=\"ALFA\" board =\"PSEQ\"><market>1</market><decimals>2</decimals><minstep>0.01</minstep>"
              "<lotsize>10</lotsize><point_cost>1</point_cost></pit>"
              "<pit seccode=\"BETA\" board =\"TQBR\"><market>1</market><decimals>1</decimals><minstep>0.5</minstep>"
              "<lotsize>1</lotsize><point_cost>1</point_cost></pit>"
              "<pit seccode=\"OFZ1\" board =\"TQOB\"><market>1</market><decimals>4</decimals>"
              "<minstep>0.0001</minstep><lotsize>1</lotsize><point_cost>1</point_cost></pit>"
              "<pit seccode=\"IDXF\" board =\"FUT\"><market>2</market><decimals>0</decimals><minstep>10</minstep>"
              "<lotsize>1</lotsize><point_cost>1</point_cost></pit>"
              "<pit seccode=\"RTSF\" board =\"SPBFUT\"><market>4</market><decimals>0</decimals><minstep>10</minstep>"
              "<lotsize>1</lotsize><point_cost>1</point_cost></pit>"
              "<pit seccode=\"DELT\" board =\"MCTS\"><market>14</market><decimals>2</decimals><minstep>0.01</minstep>"
              "<lotsize>1</lotsize><point_cost>1</point_cost></pit>"
              "</pits>");
}

TEST_F(SecurityDetails, ALaterSecurityBringsItsBoardsToo) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<pits>", "IDXF"}), 0) << Dump();
    const testserver::MarketModel model = server.Market();
    // Copied from BETA, the second security, which is where the expected board TQBR, one decimal,
    // step 0.5 and lot of 1 come from.
    testserver::SecNewRecord later = testserver::SecNewOf(model, model.securities[1]);
    later.secid = 50;
    later.code = "LATE";
    server.AnnounceSecurity(later);
    // No start index is needed, because the code LATE appears in no message before the
    // announcement.
    const int pits = messages.WaitFor({"<pits>", "LATE"});
    ASSERT_GE(pits, 0) << Dump();
    // Just the new security's board is sent, not the market's whole list again.
    EXPECT_EQ(messages.All()[size_t(pits)],
              "<pits><pit seccode=\"LATE\" board =\"TQBR\"><market>1</market><decimals>1</decimals>"
              "<minstep>0.5</minstep><lotsize>1</lotsize><point_cost>1</point_cost></pit></pits>");
}

TEST_F(SecurityDetails, TheDetailsShowEveryChildTheServerGaveInItsOrder) {
    testserver::SecSpec share;
    share.fullName = "Alfa Industries";
    // Prices are given in hundredths here: 100000 is shown as 1000.00, and the buy-back price
    // 10150 below as 101.50.
    share.faceValue = 100000;
    share.isin = "RU0000000011";
    share.regNumber = "1-01-00001-A";
    share.buyBackPrice = 10150;
    // Dates count days from 1 January 1970: 19723 is 1 January 2024, and 61 days more, past the 60
    // of January and February in a leap year, give 2 March.
    share.buyBackDate = 19784;  // 2 March 2024
    // The details are set before ConnectReady, so that whatever the client asks for, at connect or
    // later, it gets these and not the sample's own.
    server.Specs().SetSpec(1, share);
    testserver::SecSpec future;
    future.fullName = "Index future";
    future.expiryDate = 19782;  // 29 February 2024
    server.Specs().SetSpec(4, future);
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<securities>", "ALFA"}), 0) << Dump();
    const size_t before = messages.Count();
    ASSERT_EQ(Send("<command id=\"get_securities_info\"><secid>1</secid><secid>4</secid></command>"), kSuccess);
    // Both waits start from the same index, so the test does not depend on which of the two
    // answers comes first.
    const int alfa = messages.WaitFor({"<sec_info secid=\"1\">"}, before);
    const int idxf = messages.WaitFor({"<sec_info secid=\"4\">"}, before);
    ASSERT_GE(alfa, 0) << Dump();
    ASSERT_GE(idxf, 0) << Dump();
    // The whole text is compared to fix the order of the children and their formats. The buy-back
    // date has slashes and no zero before the day, 2/03/2024, while the future's mat_date further
    // down has dots.
    EXPECT_EQ(messages.All()[size_t(alfa)],
              "<sec_info secid=\"1\"><secname>Alfa Industries</secname><seccode>ALFA</seccode><market>1</market>"
              "<facevalue>1000.00</facevalue><point_cost>1</point_cost><isin>RU0000000011</isin>"
              "<regnumber>1-01-00001-A</regnumber><buybackprice>101.50</buybackprice>"
              "<buybackdate>2/03/2024</buybackdate><currencyid>RUB</currencyid></sec_info>");
    // A future shows its lot.
    EXPECT_EQ(ChildNames(messages.All()[size_t(idxf)]),
              (std::vector<std::string>{"secname", "seccode", "market", "mat_date", "point_cost", "lot_volume",
                                        "currencyid"}));
    EXPECT_NE(messages.All()[size_t(idxf)].find("<mat_date>29.02.2024</mat_date>"), std::string::npos);
    EXPECT_NE(messages.All()[size_t(idxf)].find("<lot_volume>1</lot_volume>"), std::string::npos);
}

TEST_F(SecurityDetails, ASecurityNotFoundByMarketAndCodeIsReportedInTheClientsText) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<securities>", "ALFA"}), 0) << Dump();
    const size_t before = messages.Count();
    // The pair names a real market with a code that it does not have, and a valid secid follows it
    // to show what happens to the rest of the request.
    EXPECT_EQ(Send("<command id=\"get_securities_info\"><security><market>1</market><seccode>NONE</seccode>"
                   "</security><secid>2</secid></command>"),
              kSuccess);
    const int error = messages.WaitFor({"<error>"}, before);
    ASSERT_GE(error, 0) << Dump();
    // The text must match letter for letter, the spelling `secoode` included. It differs from the
    // error for an unknown secid, as it names the code and the market that were asked for.
    EXPECT_EQ(messages.All()[size_t(error)], "<error>Failed to get symbol. secoode(NONE), market(1)</error>");
    // A failed lookup does not end the command: the security after it still gets its details.
    EXPECT_GE(messages.WaitFor({"<sec_info secid=\"2\">"}, before), 0) << Dump();
}

}  // namespace
