// Securities end to end, through the exported functions against the test
// server: the market's securities after connect, a security announced later and
// announced again, and the two securities commands.
#include <tinyxml.h>

#include "Session.h"

using namespace e2e;

namespace {

// The secid attributes of the `security` elements of a `securities` message.
std::vector<std::string> SecIds(const std::string& message) {
    TiXmlDocument doc;
    doc.Parse(message.c_str());
    std::vector<std::string> ids;
    // Text that does not parse to a root gives an empty list, so a comparison with the expected
    // ids fails plainly instead of following a null pointer.
    if (!doc.RootElement()) return ids;
    // The walk keeps the order of the document, so callers check order as well as content. A
    // security without a secid adds "" and still holds its place in the list.
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement("security"); e;
         e = e->NextSiblingElement("security"))
        ids.push_back(e->Attribute("secid") ? e->Attribute("secid") : "");
    return ids;
}

// Adds nothing to SessionTest; it gives these tests a suite name of their own.
class Securities : public SessionTest {};

TEST_F(Securities, TheMarketsSecuritiesArriveAfterConnectInOneMessage) {
    ConnectReady();
    // WaitFor gives an index into messages.All(), negative when no message matched, so it has to
    // be checked before the cast to size_t.
    const int at = messages.WaitFor({"<securities>", "<seccode>ALFA</seccode>"});
    ASSERT_GE(at, 0) << Dump();
    const std::string m = messages.All()[size_t(at)];
    // Comparing the whole list makes a missing, extra or moved security fail, and finding the six
    // ids in one message shows they were not split over several.
    EXPECT_EQ(SecIds(m), (std::vector<std::string>{"1", "2", "3", "4", "5", "7"}));
    // The file's security type 0 is the protocol's kind 0, a share on market 1.
    EXPECT_NE(m.find("<security secid=\"1\" active=\"true\"><sec_tz><![CDATA[UTC]]></sec_tz><seccode>ALFA</seccode>"
                     "<instrclass>E</instrclass><currency>RUR</currency><board>TQBR</board><shortname>Alfa "
                     "Industries</shortname><decimals>2</decimals><market>1</market><sectype>SHARE</sectype><opmask "
                     "usecredit=\"no\" bymarket=\"no\" nosplit=\"no\" fok=\"no\" ioc=\"yes\" immorcancel=\"no\" "
                     "cancelbalance=\"yes\"/><minstep>0.01</minstep><lotsize>10</lotsize><point_cost>1</point_cost>"
                     "<quotestype>0</quotestype></security>"),
              std::string::npos)
        << m;
    EXPECT_NE(m.find("<lotsize>10</lotsize>"), std::string::npos) << m;
}

TEST_F(Securities, ALaterSecurityIsItsOwnMessageAndAnnouncedAgainReplacesTheHeldRecord) {
    ConnectReady();
    // The market's own list has to be in before the announcement, so that the later security
    // cannot become part of it.
    ASSERT_GE(messages.WaitFor({"<securities>", "ALFA"}), 0) << Dump();
    const testserver::MarketModel model = server.Market();
    // Starts from ALFA's record, so the new security shares its market; that decides where it
    // stands in the sorted list below.
    testserver::SecNewRecord later = testserver::SecNewOf(model, model.securities[0]);
    later.secid = 50;
    later.code = "LATE";
    later.shortName = "Late & <new>";
    server.AnnounceSecurity(later);
    const int first = messages.WaitFor({"<securities>", "secid=\"50\""});
    ASSERT_GE(first, 0) << Dump();
    // The message holds the new security alone; the ones already sent are not repeated with it.
    EXPECT_EQ(SecIds(messages.All()[size_t(first)]), (std::vector<std::string>{"50"}));
    EXPECT_NE(messages.All()[size_t(first)].find("<shortname>Late &amp; &lt;new&gt;</shortname>"), std::string::npos);

    later.shortName = "Renamed";
    // The same secid 50 with another short name: an update of a known security, not a new one.
    server.AnnounceSecurity(later);
    // The search starts one past the first announcement's message, so that one cannot be taken for
    // the answer to the second.
    ASSERT_GE(messages.WaitFor({"<securities>", "secid=\"50\"", "Renamed"}, size_t(first) + 1), 0) << Dump();

    // The cache holds one record of it, with the new name.
    const size_t before = messages.Count();
    // The count is taken before the command goes out, because the messages from connect and from
    // the two announcements also hold `<securities>` and would match otherwise.
    ASSERT_EQ(Send("<command id=\"get_securities\"/>"), kSuccess);
    const int all = messages.WaitFor({"<securities>", "secid=\"50\""}, before);
    ASSERT_GE(all, 0) << Dump();
    const std::string m = messages.All()[size_t(all)];
    // LATE sorts between BETA and OFZ1 within market 1, so 50 stands third although its id is the
    // highest. Its single appearance shows that the second announcement added no second record.
    EXPECT_EQ(SecIds(m), (std::vector<std::string>{"1", "2", "50", "3", "4", "5", "7"}));  // by market and code
    EXPECT_NE(m.find("Renamed"), std::string::npos);
    EXPECT_EQ(m.find("Late &amp;"), std::string::npos);
}

TEST_F(Securities, GetSecuritiesInfoAnswersEachSecurityAndReportsTheUnknownOne) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<securities>", "ALFA"}), 0) << Dump();
    const size_t before = messages.Count();
    // One request mixes the ways to name a security: market with code for BETA, a secid with
    // leading zeros for ALFA, and a secid that no security has.
    EXPECT_EQ(Send("<command id=\"get_securities_info\"><security><market>1</market><seccode>BETA</seccode>"
                   "</security><secid>001</secid><secid>999</secid></command>"),
              kSuccess);
    const int beta = messages.WaitFor({"<sec_info secid=\"2\">", "<secname>Beta Energy</secname>"}, before);
    // The answer repeats the secid as the client wrote it, "001", though it was looked up as
    // security 1.
    const int alfa = messages.WaitFor({"<sec_info secid=\"001\">", "<secname>Alfa Industries</secname>"}, before);
    // An unknown secid does not fail the command: Send still reports success, and the error comes
    // as a message of its own.
    const int unknown = messages.WaitFor({"<error>Cannot find security (secid=999)</error>"}, before);
    ASSERT_GE(beta, 0) << Dump();
    ASSERT_GE(alfa, 0) << Dump();
    ASSERT_GE(unknown, 0) << Dump();
    // Answers follow the order of the request, the market and code pair first, then 001, then 999.
    EXPECT_LT(beta, alfa);
    EXPECT_LT(alfa, unknown);
    EXPECT_NE(messages.All()[size_t(alfa)].find("<isin>RU0000000011</isin>"), std::string::npos);
    // The details came once: a second ask is answered from the cache.
    const size_t asked = server.Specs().Requests().size();
    EXPECT_EQ(Send("<command id=\"get_securities_info\"><secid>1</secid></command>"), kSuccess);
    EXPECT_EQ(server.Specs().Requests().size(), asked);

    // A malformed secid is refused in the answer of Send itself, unlike the well-formed but
    // unknown 999 above, which is reported later by message.
    EXPECT_EQ(Send("<command id=\"get_securities_info\"><secid>1x</secid></command>"),
              "<result success=\"false\"><message>&apos;secid&apos; isn&apos;t a number.</message></result>");
    EXPECT_EQ(Send("<command id=\"get_securities_info\"/>"),
              "<result success=\"false\"><message>&apos;secid&apos; or &apos;seccode&apos; and &apos;market&apos; "
              "elements not found</message></result>");
}

TEST_F(Securities, HostileServerTextsArriveEscaped) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<securities>", "ALFA"}), 0) << Dump();
    const testserver::MarketModel model = server.Market();
    // Each text attacks another part of the markup: the first closes its own element, the second
    // holds an ampersand and both kinds of quote, the third ends a CDATA section and opens a
    // comment.
    const char* const texts[] = {"</shortname><x>", "a&b\"c'd", "]]><!--"};
    uint16_t secid = 60;
    for (const char* hostile : texts) {
        testserver::SecNewRecord r = testserver::SecNewOf(model, model.securities[0]);
        r.secid = secid;
        r.code = hostile;
        r.shortName = hostile;
        // The first argument is cut to five characters, "</sho" for the first text, while the
        // second keeps the whole text, which the ticker element is compared with below.
        r.micTicker.emplace(std::string(hostile).substr(0, 5), hostile);
        server.AnnounceSecurity(r);
        const int at = messages.WaitFor({"<securities>", "secid=\"" + std::to_string(secid) + "\""});
        ASSERT_GE(at, 0) << Dump();
        TiXmlDocument doc;
        // Parsing the message back is the real check: the parser undoes the escaping, so a text
        // that broke out of its element would spoil the structure or come back changed.
        doc.Parse(messages.All()[size_t(at)].c_str());
        ASSERT_TRUE(doc.RootElement()) << messages.All()[size_t(at)];
        const TiXmlElement* security = doc.RootElement()->FirstChildElement("security");
        ASSERT_TRUE(security);
        for (const char* tag : {"seccode", "shortname", "ticker"}) {
            const TiXmlElement* e = security->FirstChildElement(tag);
            // GetText gives null for an element without text, and a std::string must not be built
            // from null, so this is asserted first.
            ASSERT_TRUE(e && e->GetText()) << tag;
            EXPECT_EQ(std::string(e->GetText()), hostile) << tag;
        }
        // A new secid for each text, 60 to 62, lets the wait above find the message of the current
        // one.
        ++secid;
    }
}

TEST_F(Securities, TheSecuritiesCommandsNeedAReadyConnection) {
    const char* const refused =
        "<result success=\"false\"><message>Cannot process this command without connection.</message></result>";
    // ConnectReady is left out on purpose here, and the refusal is the direct answer of Send, not
    // a message.
    EXPECT_EQ(Send("<command id=\"get_securities\"/>"), refused);
    EXPECT_EQ(Send("<command id=\"get_securities_info\"><secid>1</secid></command>"), refused);
}

}  // namespace
