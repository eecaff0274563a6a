// The alltrades message: each trade's elements by what the cache knows of its
// security, its side and period letters, its open interest by kind, its time as
// the client is shown it, and the message's place in the batch output.
#include <gtest/gtest.h>

#include <string>

#include "cache/events/MainData.h"
#include "common/ProcessSwitches.h"
#include "output/AllTradesMessage.h"
#include "output/BatchOutput.h"
#include "output/MarketFixture.h"
#include "output/Support.h"

using namespace qxa;
using namespace qxa::test;

namespace {

CAllTrade Trade(uint16_t secid, uint16_t board, char side, char period, uint32_t openInterest) {
    CAllTrade t;
    t.secid = secid;
    t.board = board;
    t.time = 1709629507;
    t.price = 12345;
    t.quantity = 10;
    t.tradeNo = 9000000000LL;
    t.side = side;
    t.period = period;
    t.openInterest = openInterest;
    return t;
}

// Restores the process-wide switch a case turns on.
struct Milliseconds {
    // The destructor stores false whatever the switch held before, so this guard suits a case that
    // begins with the switch off and does not nest. It also runs when an assertion leaves the test
    // early.
    explicit Milliseconds(bool on) { MillisecondsInTimes.store(on); }
    ~Milliseconds() { MillisecondsInTimes.store(false); }
};

}  // namespace

TEST(AllTradesMessage, TradeElements) {
    MarketCache c;
    struct Case {
        CAllTrade trade;
        std::string xml;
    };
    // A share omits an open interest of 0 but shows 3, while a future shows even 0. A side other
    // than B or S gives an empty buysell, and period 0 gives an empty period. An unknown security
    // still gets its trade line, with an empty time and without price, open interest or seccode. A
    // board without a known code leaves the board element empty.
    const Case cases[] = {
        {Trade(kShare, 1, 'B', 'N', 0),
         "<trade secid=\"10\"><tradeno>9000000000</tradeno><board>TQBR</board><time>05.03.2024 09:05:07</time>"
         "<price>123.45</price><quantity>10</quantity><buysell>B</buysell><seccode>SBER</seccode>"
         "<period>N</period></trade>"},
        {Trade(kShare, 1, ' ', 0, 3),
         "<trade secid=\"10\"><tradeno>9000000000</tradeno><board>TQBR</board><time>05.03.2024 09:05:07</time>"
         "<price>123.45</price><quantity>10</quantity><buysell/><openinterest>3</openinterest>"
         "<seccode>SBER</seccode><period/></trade>"},
        {Trade(kFuture, 2, 'S', '<', 0),
         "<trade secid=\"20\"><tradeno>9000000000</tradeno><board>SPBFUT</board><time>05.03.2024 09:05:07</time>"
         "<price>12345</price><quantity>10</quantity><buysell>S</buysell><openinterest>0</openinterest>"
         "<seccode>SiH4</seccode><period>&lt;</period></trade>"},
        {Trade(kUnknown, 1, 'x', '\x01', 5),
         "<trade secid=\"99\"><tradeno>9000000000</tradeno><board>TQBR</board><time></time>"
         "<quantity>10</quantity><buysell/><period>?</period></trade>"},
        {Trade(kShare, 7, 'S', 'S', 0),
         "<trade secid=\"10\"><tradeno>9000000000</tradeno><board></board><time>05.03.2024 09:05:07</time>"
         "<price>1234.5</price><quantity>10</quantity><buysell>S</buysell><seccode>SBER</seccode>"
         "<period>S</period></trade>"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(WriteAllTradesMessage({k.trade}, c.cache, false), "<alltrades>\n" + k.xml + "</alltrades>\n");
    }
    // No trades give an empty string rather than an empty alltrades element, so a caller can tell
    // that there is nothing to send.
    EXPECT_EQ(WriteAllTradesMessage({}, c.cache, false), "");
}

TEST(AllTradesMessage, TimeShownAsUtcAndWithMilliseconds) {
    MarketCache c;
    // The offset is kept in seconds, 10800 here. The UTC form subtracts it, which turns 09:05:07
    // into 06:05:07.
    c.cache.Write([](CacheStores& s) { s.securities.Get(kShare)->m_timeOffset = 3 * 3600; });
    CAllTrade t = Trade(kShare, 1, 'B', 0, 0);
    t.milliseconds = 42;
    // The trade is captured by reference, so later changes to its milliseconds reach the next
    // call.
    const auto timeOf = [&](bool utc) {
        const std::string xml = WriteAllTradesMessage({t}, c.cache, utc);
        // Six is the length of the opening tag, so the text starts right after it.
        const size_t from = xml.find("<time>") + 6;
        return xml.substr(from, xml.find("</time>") - from);
    };
    EXPECT_EQ(timeOf(false), "05.03.2024 09:05:07");
    EXPECT_EQ(timeOf(true), "05.03.2024 06:05:07");
    // The trade has carried 42 milliseconds from the start, but they show up once the switch is
    // on. It stays on to the end of the test.
    Milliseconds on(true);
    EXPECT_EQ(timeOf(false), "05.03.2024 09:05:07.042");
    // The marker for unknown milliseconds is written as .000, so the time keeps the same width
    // while the switch is on.
    t.milliseconds = CAllTrade::kNoMilliseconds;
    EXPECT_EQ(timeOf(false), "05.03.2024 09:05:07.000");
}

TEST(AllTradesMessage, SentInItsBlockInQueueOrder) {
    MarketCache c;
    RecordingHost host;
    CBatchOutput output(host, c.cache);
    CMainData batch;
    // The security with the higher number comes first, so a writer that sorted by secid would fail
    // the checks below.
    batch.m_AllTrades = {Trade(kFuture, 2, 'B', 0, 1), Trade(kShare, 1, 'S', 0, 0)};
    output.OnCallbackAtom(batch, 0);
    // This must stop the test on failure, because the next lines index the first message.
    ASSERT_EQ(host.messages.size(), 1u);
    const std::string& text = host.messages[0].text;
    EXPECT_EQ(text.rfind("<alltrades>\n<trade secid=\"20\">", 0), 0u) << text;
    EXPECT_NE(text.find("</trade><trade secid=\"10\">"), std::string::npos) << text;
    EXPECT_EQ(host.messages[0].kind, 0u);
}
