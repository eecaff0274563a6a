// The `report` element of the `orders` message: the cached report field by
// field in its order, a new and a known report, a removed one, the letters and
// moments, the reports that cannot be shown (and still count as written once
// found), and texts from the server that would break the message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cache/events/MainData.h"
#include "cache/ops/ClientOps.h"
#include "cache/ops/OrderOps.h"
#include "cache/stores/TSCache.h"
#include "common/DateTime.h"
#include "model/FixedChars.h"
#include "model/TradeReport.h"
#include "output/HostileTexts.h"
#include "output/MarketFixture.h"
#include "output/OrdersKit.h"
#include "output/OrdersMessage.h"
#include "output/ReportElement.h"
#include "output/Support.h"

using namespace qxa;
using namespace qxa::test;

namespace {

// Stores trade reports in a cache, sends changes for them and checks the report elements in the
// resulting orders message. Showing a report takes two cached records, the report and its order
// record, which ReportsCache::Put writes together; the failure test stores one without the other.
// BondReport gives the common starting record and Change wraps it for sending. The host collects
// log lines and marks, so the tests also see what was refused and what was left untouched.
constexpr uint32_t kMoment = 1234567890;  // 13.02.2009 23:31:30

struct ReportsCache : MarketCache {
    // The report and its order record, as the trade client stores them.
    void Put(const CTradeReport& report, const std::string& result = "ok") {
        // Both records go in within one Write. The result text is set on the order record, as the
        // report has no part in it, so a case with another result passes it here.
        cache.Write([&](CacheStores& s) {
            s.reports.PutReport(report);
            CTradeOrder order = OrderFromReport(report);
            order.result = result;
            PutOrder(s, 0, order, "");
        });
    }
    // Lets a test hand the cache to Send as *c.
    CTSCache& operator*() { return cache; }
};

// Sets the global server time for one scope and puts the old value back at its end, so later tests
// in the process do not see it. It must be a named variable: a temporary would restore the time at
// once.
struct ServerTimeScope {
    explicit ServerTimeScope(int64_t t) : was(LastServerTime.exchange(t)) {}
    ~ServerTimeScope() { LastServerTime.store(was); }
    int64_t was;
};

// An active report on the bond.
CTradeReport BondReport(uint32_t transactionId = 801) {
    CTradeReport r;
    r.transactionId = transactionId;
    r.secId = kBond;
    r.boardId = 3;
    r.reportNo = 88001;
    r.time = kMoment;
    SetFixedChars(r.author, "trader");
    SetFixedChars(r.cpFirmCode, "FIRM02");
    r.quantity = 15;
    // Shown with two decimals and without the trailing zero: 1500050 becomes 15000.5. The
    // commission below is shown unscaled, as -250.
    r.volume = 1500050;
    r.status = 'O';
    r.commission = -250;
    r.reportType = 'T';
    r.reportKind = 'K';
    return r;
}

COrderChange Change(const CTradeReport& report, uint8_t changeKind = COrderChange::kNew) {
    COrderChange c;
    c.FromReport(report);
    // Set after FromReport, so the caller's kind stands whatever that call left in the field.
    c.changeKind = changeKind;
    return c;
}

TEST(ReportElement, ShowsTheCachedReport) {
    ReportsCache c;
    c.Put(BondReport());
    CTradeReport removed = BondReport(802);
    // Status C selects the short form: the withdraw time set below is not shown, nor are the
    // report type and kind.
    removed.status = 'C';
    removed.withdrawTime = kMoment + 5;
    // An empty result still gets its element, with nothing inside.
    c.Put(removed, "");
    AccountMarksHost host;
    // The new change gives an inout of 2 and the changed one an inout of 1.
    const auto texts = Send(host, *c, {Change(BondReport()), Change(removed, COrderChange::kChanged)});
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0],
              "<orders>"
              "<report transactionid=\"801\"><secid>40</secid><board>TQOB</board><seccode>OFZ</seccode>"
              "<reportno>88001</reportno><time>13.02.2009 23:31:30</time><inout>2</inout><author>trader</author>"
              "<cpfirmid>FIRM02</cpfirmid><quantity>15</quantity><volume>15000.5</volume>"
              "<comission>-250</comission><status>O</status><withdrawtime>0</withdrawtime>"
              "<reporttype>T</reporttype><reportkind>K</reportkind><result>ok</result></report>"
              // Removed: its state alone, as "C".
              "<report transactionid=\"802\"><secid>40</secid><board>TQOB</board><seccode>OFZ</seccode>"
              "<reportno>88001</reportno><time>13.02.2009 23:31:30</time><inout>1</inout><author>trader</author>"
              "<cpfirmid>FIRM02</cpfirmid><quantity>15</quantity><volume>15000.5</volume>"
              "<comission>-250</comission><status>C</status><result></result></report>"
              "</orders>");
    // The at(0) in the failure text runs just when the check fails, so it does not throw on the
    // empty list of a passing run.
    EXPECT_TRUE(host.logged.empty()) << host.logged.at(0);
    // A report marks no positions and no union.
    EXPECT_TRUE(host.reports.empty());
    EXPECT_TRUE(host.touched.empty());
    EXPECT_EQ(FormOfKind(7), OrderForm::Report);
}

TEST(ReportElement, LettersAndMoments) {
    // Times of day need a day to belong to. With the server on 13.02.2009, a report time of 3600
    // reads 01:00:00 of that date and a withdraw time of 1 reads 00:00:01.
    ServerTimeScope server(kMoment);
    ReportsCache c;
    CTradeReport report = BondReport();
    report.status = 0;
    report.reportType = 0;
    report.reportKind = '<';
    report.time = 3600;  // a time of day, on the server's day
    report.withdrawTime = 1;
    c.Put(report);
    AccountMarksHost host;
    const std::string text = Send(host, *c, {Change(report)}).at(0);
    // Rebuilding the string from c_str stops at the first zero byte, so equality proves that the
    // zero status and type were not written as raw bytes.
    EXPECT_EQ(std::string(text.c_str()), text);
    EXPECT_EQ(Field(text, "status"), "0");
    EXPECT_EQ(Field(text, "reporttype"), "0");
    EXPECT_EQ(Field(text, "reportkind"), "&lt;");
    EXPECT_EQ(Field(text, "time"), "13.02.2009 01:00:00");
    EXPECT_EQ(Field(text, "withdrawtime"), "13.02.2009 00:00:01");

    // Zero means no time and is shown as 0, not as midnight of the server's day.
    report.time = 0;
    c.Put(report);
    AccountMarksHost again;
    EXPECT_EQ(Field(Send(again, *c, {Change(report)}).at(0), "time"), "0");
}

TEST(ReportElement, OncePerBatch) {
    ReportsCache c;
    c.Put(BondReport());
    AccountMarksHost host;
    const auto texts = Send(host, *c, {Change(BondReport()), Change(BondReport(), COrderChange::kChanged)});
    ASSERT_EQ(texts.size(), 1u);
    // The first and last places found are the same, so there is no second element. The inout of 2
    // below then shows that the first change, the new one, was written.
    EXPECT_EQ(texts[0].find("<report "), texts[0].rfind("<report ")) << texts[0];
    EXPECT_EQ(Field(texts[0], "inout"), "2");
}

struct FailureCase {
    std::string name;
    bool counted;  // found before it failed: it counts as written
    std::string error;
};

TEST(ReportElement, ReportsThatCannotBeShownAreLoggedAndPassedOver) {
    ReportsCache c;
    CTradeReport noSecurity = BondReport(901), badWithdraw = BondReport(902), badTime = BondReport(903);
    noSecurity.secId = kUnknown;
    // The moments are read as signed 32-bit numbers: 0xFFFFFFFF becomes -1 and 0x80000000 becomes
    // -2147483648, the numbers the error texts below carry.
    badWithdraw.withdrawTime = 0xFFFFFFFFu;
    badTime.time = 0x80000000u;
    for (const CTradeReport& r : {noSecurity, badWithdraw, badTime}) c.Put(r);
    // These two cases each leave out one half of the pair that Put would store, so each lookup
    // fails on its own.
    CTradeReport noReport = BondReport(904);  // its order record alone
    c.cache.Write([&](CacheStores& s) { PutOrder(s, 0, OrderFromReport(noReport), ""); });
    const CTradeReport noOrder = BondReport(905);  // the report alone
    c.cache.Write([&](CacheStores& s) { s.reports.PutReport(noOrder); });

    const std::pair<CTradeReport, FailureCase> cases[] = {
        {noOrder, {"no order", false, "Can't get order from cache"}},
        {noReport, {"no report", false, "Can't get report from cache"}},
        {noSecurity, {"no security", true, "Can't get security from cache matching updated report"}},
        {badWithdraw, {"withdraw", true, "Failed to format withdraw time: gmtime error (-1)"}},
        {badTime, {"time", true, "Failed to format report time: gmtime error (-2147483648)"}},
    };
    for (const auto& [report, k] : cases) {
        SCOPED_TRACE(k.name);
        AccountMarksHost host;
        // The second change of the same report is passed over once the first counted.
        const auto texts = Send(host, *c, {Change(report), Change(report)});
        // Two changes of one report are sent. If it was found before failing, the second is
        // skipped and one line is logged; if a record was missing, both are tried and two lines
        // are logged. The assert guards the logged[0] that follows.
        ASSERT_EQ(host.logged.size(), k.counted ? 1u : 2u);
        EXPECT_EQ(host.logged[0].rfind("Exception: Callback report inner loop; err: " + k.error + "; file: SrvDsp:", 0),
                  0u)
            << host.logged[0];
        // A report that counted closes and sends the message, without an element.
        EXPECT_EQ(texts, k.counted ? std::vector<std::string>{"<orders></orders>"} : std::vector<std::string>{});
    }

    // The others of the batch are written.
    AccountMarksHost host;
    c.Put(BondReport());
    // The good report stands between two bad ones, so it must survive a failure before it and one
    // after it. Each bad one is sent once and logs once, which makes the two lines.
    const auto texts = Send(host, *c, {Change(noOrder), Change(BondReport()), Change(badTime)});
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("<report transactionid=\"801\">"), std::string::npos) << texts[0];
    EXPECT_EQ(host.logged.size(), 2u);
}

// Every text from the server in the element: still one well-formed message,
// nothing XML forbids, and each text read back as it was stored.
TEST(ReportElement, HostileTextsAreEscaped) {
    for (const std::string& text : HostileTexts()) {
        SCOPED_TRACE(text);
        ReportsCache c;
        // Board 3 and the bond are stored again with the hostile text, because BondReport refers
        // to exactly these two; their code and name then reach the element through the cache.
        c.cache.Write([&](CacheStores& s) {
            s.lists.PutBoard(MarketBoardRecord(3, text));
            PutSecurity(s, MarketSecurity(kBond, kKindBond, text, 3, 3));
        });
        CTradeReport report = BondReport();
        SetFixedChars(report.author, text);
        SetFixedChars(report.cpFirmCode, text);
        // An empty text has no first byte to take, so the status stays O, which the last check
        // expects.
        if (!text.empty()) report.status = static_cast<uint8_t>(text[0]);
        c.Put(report, text);
        AccountMarksHost host;
        const auto texts = Send(host, *c, {Change(report)});
        ASSERT_EQ(texts.size(), 1u);
        const std::string& xml = texts[0];
        EXPECT_FALSE(HasForbiddenControl(xml)) << xml;
        // The document owns the nodes that root and element point into, so it must live as long as
        // they are used.
        TiXmlDocument doc;
        std::string error;
        const TiXmlElement* root = ParseMessage(doc, xml, error);
        ASSERT_NE(root, nullptr) << error << "\n" << xml;
        const TiXmlElement* element = root->FirstChildElement("report");
        ASSERT_NE(element, nullptr) << xml;
        // A text that managed to close the element and open another would show up as a sibling
        // here.
        EXPECT_EQ(element->NextSibling(), nullptr) << xml;
        auto field = [&](const char* name) { return TextOf(element->FirstChildElement(name)); };
        // Author and firm code hold 12 characters, so the expected text is cut the same way before
        // comparing. The security code keeps 25 and the board code 7, while the result is not cut.
        EXPECT_EQ(field("author"), ReadBack(text.substr(0, 12)));
        EXPECT_EQ(field("cpfirmid"), ReadBack(text.substr(0, 12)));
        EXPECT_EQ(field("result"), ReadBack(text));
        // A security stored with an empty code is shown as twelve question marks, not as an empty
        // element.
        EXPECT_EQ(field("seccode"), text.empty() ? std::string(12, '?') : ReadBack(text.substr(0, 25)));
        EXPECT_EQ(field("board"), ReadBack(text.substr(0, 7)));
        if (field("status") != "C") {
            EXPECT_EQ(field("status"), text.empty() ? "O" : ReadBack(text.substr(0, 1)));
        }
    }
}

}  // namespace
