// The data-flow logger: what each strategy keeps, the record kinds, the masked
// password, the message kinds and their format texts, and the day change.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <stdexcept>
#include <string>

#include "common/DataFlowLogger.h"
#include "support/LogFiles.h"
#include "support/TzScope.h"

using namespace qxa;
using namespace qxa::smartlog;
using namespace testsupport;

namespace {

// The logger takes its clock as a plain function, which cannot capture anything, so the pretended
// time has to be a global.
std::atomic<int64_t> g_now{0};
int64_t FakeNow() { return g_now.load(); }

// Builds a moment of March 2024 in the machine's own zone, since the log's file names and day
// change follow local time. The tm fields count years from 1900 and months from 0, hence 124 and
// 2.
int64_t LocalMs(int day, int hour, int minute, int second, int ms) {
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value makes mktime work out whether daylight saving applies; a fixed 0 could
    // shift the result by an hour in some zones.
    t.tm_isdst = -1;
    return int64_t(std::mktime(&t)) * 1000 + ms;
}

const std::string kResult = "<result success=\"true\"/>";
const std::string kNewOrder = "<command id=\"neworder\"><price>1</price></command>";
const std::string kOrders = "<orders><order transactionid=\"1\"/></orders>";

class DataFlow : public ::testing::Test {
protected:
    // Noon keeps tests that never move the clock well away from a day change. A test that needs
    // another moment sets g_now before it creates its logger.
    void SetUp() override { g_now = LocalMs(15, 12, 0, 0, 0); }
    std::string File(int day) const {
        char name[32];
        // The name holds day, month and two-digit year, so day 15 reads XDF150324.log. Month and
        // year are fixed because LocalMs produces only March 2024.
        std::snprintf(name, sizeof name, "XDF%02d0324.log", day);
        return ReadRaw(dir.path() / name);
    }
    TempDir dir;
};

// Strategies 1 and 7 keep results but drop commands and order lists sent as data; 2 and 3 keep all
// three. The return value tells whether the record was kept.
TEST_F(DataFlow, EachStrategyKeepsItsKinds) {
    struct Row {
        uint32_t strategy;
        bool result, order, orders;
    };
    for (const Row& row :
         {Row{1, true, false, false}, Row{7, true, false, false}, Row{2, true, true, true}, Row{3, true, true, true}}) {
        // A directory per row stops the four loggers from sharing one file, as they all run on the
        // same pretended day. It is declared before the logger, so the logger is destroyed first
        // and the directory outlives it.
        TempDir own;
        auto logger = CreateDataFlowLogger(own.str(), row.strategy, FakeNow);
        EXPECT_EQ(logger->LogText(kResult, kData, kToClient), row.result) << row.strategy;
        EXPECT_EQ(logger->LogText(kNewOrder, kData, kToLibrary), row.order) << row.strategy;
        TiXmlDocument orders;
        orders.Parse(kOrders.c_str());
        // Parsed documents go through the same filter as text, here by way of LogNode.
        EXPECT_EQ(logger->LogNode(orders, kData, kToClient), row.orders) << row.strategy;
        // Other kinds always pass.
        EXPECT_TRUE(logger->LogText(kNewOrder, kWarning, kToLibrary)) << row.strategy;
    }
}

// Each record shows its level and an arrow: data is Inf and a warning Wrn, while >> goes to the
// library, << to the client and >< belongs to the logger itself.
TEST_F(DataFlow, LinesCarryTheLevelTheDirectionAndAMaskedPassword) {
    auto logger = CreateDataFlowLogger(dir.str(), 2, FakeNow);
    logger->LogText("<command id=\"connect\"><login>u</login><password>secret</password></command>", kData, kToLibrary);
    logger->LogText(kNewOrder, kWarning, kToLibrary);
    // Every other secret of a message is masked too.
    logger->LogText(
        "<command id=\"connect\"><password>a</password><PASSWORD>hidden</PASSWORD>"
        "<proxy type=\"socks5\" password=\"hidden\"/></command>",
        kData, kToLibrary);
    // The source has line breaks and indentation between its elements, but the record expected
    // below is a single line, so a node is written without them.
    TiXmlDocument doc;
    doc.Parse("<orders>\n  <order id=\"1\"/>\n</orders>");
    logger->LogNode(doc, kData, kToClient);
    logger->LogText("no markup", kData, kToLibrary);  // its kind cannot be read
    // Destroying the logger closes its work on the file before the content is read back.
    logger.reset();
    const std::string content = File(15);
    EXPECT_NE(content.find("\tSys >< Data flow logger initialized. Path: " + dir.str() + ", Level: 2\r\n"),
              std::string::npos)
        << content;
    EXPECT_NE(content.find("\tInf >> <command id=\"connect\"><login>u</login><password>*</password></command>\r\n"),
              std::string::npos)
        << content;
    // Searching the whole file, not one line, also catches a secret that leaked into some other
    // record.
    EXPECT_EQ(content.find("secret"), std::string::npos);
    EXPECT_EQ(content.find("hidden"), std::string::npos) << content;
    EXPECT_NE(content.find("\tWrn >> " + kNewOrder + "\r\n"), std::string::npos);
    EXPECT_NE(content.find("\tInf << <orders><order id=\"1\" /></orders>\r\n"), std::string::npos) << content;
    // A message whose kind cannot be read does not throw out of LogText; the error text is written
    // as an audit record instead.
    EXPECT_NE(content.find("\tAud >< Exception in log function: Wrong data format. '<' not found in no markup\r\n"),
              std::string::npos)
        << content;
}

TEST_F(DataFlow, TheFirstRecordAfterMidnightOpensTheNextDaysFile) {
    // The clock starts one millisecond before midnight and then moves two milliseconds on, to
    // 00:00:00.001 of the 16th. Nothing but the next record prompts the change of file.
    g_now = LocalMs(15, 23, 59, 59, 999);
    auto logger = CreateDataFlowLogger(dir.str(), 1, FakeNow);
    EXPECT_TRUE(logger->LogText(kResult, kData, kToClient));
    g_now = LocalMs(16, 0, 0, 0, 1);
    EXPECT_TRUE(logger->LogText("<error>late</error>", kData, kToClient));
    // The logger is still alive here, so records must be readable in the file without waiting for
    // its destruction.
    EXPECT_NE(File(15).find(kResult), std::string::npos);
    EXPECT_EQ(File(15).find("late"), std::string::npos);
    const std::string next = File(16);
    // The new day's file opens with its own initialization line, just as the first one did.
    EXPECT_NE(next.find("Data flow logger initialized."), std::string::npos) << next;
    EXPECT_NE(next.find("<error>late</error>"), std::string::npos) << next;
}

TEST(DataFlowSetup, AnEmptyDirectoryIsRefused) {
    try {
        // The directory is checked at creation, so a caller learns of it through an exception and
        // never holds a logger without a path.
        CreateDataFlowLogger("", 1);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Log path is empty");
    }
}

// One message and what GetMessageKind makes of it. For a failing case, kind holds only the fixed
// part of the error, to which the test appends the message itself.
struct KindCase {
    const char* xml;
    const char* kind;  // or the error text
    bool fails;
};

class MessageKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(MessageKinds, AreReadOrRefusedWithTheirText) {
    const KindCase& c = GetParam();
    if (!c.fails) {
        EXPECT_EQ(GetMessageKind(c.xml), c.kind);
        return;
    }
    try {
        GetMessageKind(c.xml);
        FAIL() << c.xml;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), std::string(c.kind) + c.xml);
    }
}

// A command's kind joins "cmd::" and its id, all in lower case, so <Command ID='Connect'> gives
// cmd::connect; either quote style works. Other elements give their bare name, and blanks after
// the bracket are skipped. An unquoted id is reported differently from a missing one.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageKinds,
    ::testing::Values(KindCase{"<Command ID='Connect'>", "cmd::connect", false},
                      KindCase{"<result success=\"true\"/>", "result", false},
                      KindCase{"<  server_status connected=\"true\">", "server_status", false},
                      KindCase{"no markup", "Wrong data format. '<' not found in ", true},
                      KindCase{"<a", "Wrong data format. Neither '>' nor '/>' symbol found in ", true},
                      KindCase{"<command kind=\"x\">", "Wrong data format. No id attribute found in ", true},
                      KindCase{"<command id=connect>", "Wrong data format. 'id' value not found in ", true},
                      KindCase{"<   >", "Wrong data format. Zero length element name in ", true}));

// This function alone masks just the first password element. The further masking expected of the
// logger's records must therefore come on top of it.
TEST(MaskPassword, ReplacesTheFirstPasswordsContent) {
    std::string out = "untouched";
    // Without a password the answer is false and the output keeps its old content, so a caller
    // must go on using the original text.
    EXPECT_FALSE(MaskPassword("<login>u</login>", out));
    EXPECT_EQ(out, "untouched");
    EXPECT_TRUE(MaskPassword("<a><password>p</password><password>q</password></a>", out));
    EXPECT_EQ(out, "<a><password>*</password><password>q</password></a>");
    // With no closing tag, everything after the opening tag is replaced, so an incomplete message
    // does not reveal its password.
    EXPECT_TRUE(MaskPassword("<a><password>open", out));
    EXPECT_EQ(out, "<a><password>*");
}

TEST(TimestampText, OfAFixedTimeInTheLocalZone) {
    const int64_t seconds = 20816LL * 86400 + 3 * 3600 + 4 * 60 + 5;  // 2026-12-29 03:04:05 UTC
    {
        TzScope utc("UTC");
        EXPECT_EQ(GetTimestampText(seconds * 1000 + 67), "261229-030405.067");
        EXPECT_EQ(GetTimestampText(seconds * 1000 + 5), "261229-030405.005");
        EXPECT_EQ(GetTimestampText(0), "700101-000000.000");
    }
    // POSIX zone strings count hours west of Greenwich as positive, so minus three lies to the
    // east and 03:04:05 becomes 06:04:05.
    TzScope east("UTC-3");  // three hours ahead
    EXPECT_EQ(GetTimestampText(seconds * 1000 + 999), "261229-060405.999");
    // One second before UTC midnight is 23:59:59 on the 28th, but 02:59:59 on the 29th in this
    // zone, so the date must be taken after the shift.
    EXPECT_EQ(GetTimestampText((20816LL * 86400 - 1) * 1000), "261229-025959.000");
}

TEST(TimestampText, NowIsTheClocksTime) {
    TzScope utc("UTC");
    const int64_t before = filelog::NowMs();
    const std::string now = GetTimestampText();
    const int64_t after = filelog::NowMs();
    ASSERT_EQ(now.size(), 17u);
    // Plain string comparison orders these texts by time because the fields have fixed width and
    // run from year to millisecond. Clock readings on both sides bracket the text made in between.
    EXPECT_GE(now, GetTimestampText(before));
    EXPECT_LE(now, GetTimestampText(after));
}

}  // namespace
