// The ticks message: a tick's elements by kind and by the letters the server gave,
// and the error for a tick whose security the cache does not hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/MarketFixture.h"
#include "output/Support.h"
#include "output/TicksMessage.h"

using namespace qxa;
using namespace qxa::test;

namespace {

// The fixed moment reads 05.03.2024 09:05:07. The price 12345 reads 123.45 on the share with two
// decimals and stays 12345 on the future.
CTickRecord Tick(uint16_t secid, uint16_t board, char period, char side, int32_t openInterest) {
    CTickRecord t;
    t.secid = secid;
    t.board = board;
    t.tradeNo = 77;
    t.time = 1709629507;
    t.price = 12345;
    t.quantity = 3;
    t.period = period;
    t.side = side;
    t.openInterest = openInterest;
    return t;
}

}  // namespace

// A period or side of zero gets no element, and other letters are escaped or, for a control
// character, replaced by a question mark. Open interest depends on the security: the future shows
// it even at 0, the share only when it is not zero, as with the 2 in the second case.
TEST(TicksMessage, TickElements) {
    MarketCache c;
    struct Case {
        CTickRecord tick;
        std::string tail;  // after the quantity
    };
    const std::string share =
        "<tick><secid>10</secid><board>TQBR</board><seccode>SBER</seccode><tradeno>77</tradeno>"
        "<tradetime>05.03.2024 09:05:07</tradetime><price>123.45</price><quantity>3</quantity>";
    const std::string future =
        "<tick><secid>20</secid><board>SPBFUT</board><seccode>SiH4</seccode><tradeno>77</tradeno>"
        "<tradetime>05.03.2024 09:05:07</tradetime><price>12345</price><quantity>3</quantity>";
    const Case cases[] = {
        {Tick(kShare, 1, 'N', 'B', 0), share + "<period>N</period><buysell>B</buysell></tick>"},
        {Tick(kShare, 1, 0, 0, 2), share + "<openinterest>2</openinterest></tick>"},
        {Tick(kFuture, 2, 0, 'S', 0), future + "<buysell>S</buysell><openinterest>0</openinterest></tick>"},
        {Tick(kFuture, 2, '&', '\x02', 0),
         future + "<period>&amp;</period><buysell>?</buysell><openinterest>0</openinterest></tick>"},
    };
    for (const Case& k : cases) {
        RecordingHost host;
        SendTicks(host, {k.tick}, c.cache, false);
        EXPECT_EQ(host.Texts(), std::vector<std::string>{"<ticks>" + k.tail + "</ticks>"});
    }
}

TEST(TicksMessage, UnknownSecurityIsReportedAndLeftOut) {
    MarketCache c;
    RecordingHost host;
    // Unknown ids stand on both sides of the good tick. Each gives its own error message, and both
    // errors go out ahead of the ticks, although the second comes later in the list.
    SendTicks(host, {Tick(kUnknown, 1, 0, 0, 0), Tick(kShare, 1, 0, 0, 0), Tick(kUnknown + 1, 1, 0, 0, 0)}, c.cache,
              false);
    const std::vector<std::string> texts = host.Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "<error>Cannot find security (secid=99)</error>");
    EXPECT_EQ(texts[1], "<error>Cannot find security (secid=100)</error>");
    EXPECT_EQ(texts[2].rfind("<ticks><tick><secid>10</secid>", 0), 0u) << texts[2];
    // The wrapper tag takes 7 characters, so the first tick starts at position 7 and a search from
    // 8 finds only a second one.
    EXPECT_EQ(texts[2].find("<tick>", 8), std::string::npos) << texts[2];

    RecordingHost none;
    // An empty list sends nothing, not an empty wrapper.
    SendTicks(none, {}, c.cache, false);
    EXPECT_TRUE(none.messages.empty());
}
