// The `trades` message: each own trade of the batch as the cache holds it, its
// parts in their order, money and prices with all their digits, the pieces a
// trade's lots make, the moment with and without utc_time, letters the server
// left empty, the marks each trade leaves on positions, unions and notes, a
// trade that cannot be written passed over while the others still go, and texts
// from the server that would break the message.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "cache/events/MainData.h"
#include "model/FixedChars.h"
#include "output/BatchOutput.h"
#include "output/HostileTexts.h"
#include "output/TradesKit.h"
#include "output/TradesMessage.h"

using namespace qxa;
using namespace qxa::test;

namespace {

// Seconds since 1970. The tests give it as the trade's time, and the note test expects it back
// unchanged as "5001 at 1234567890".
constexpr uint32_t kMoment = 1234567890;  // 13.02.2009 23:31:30
// Passed with kBlock to SendTrades and seen again in each expected log line: the block after
// "Exception: ", the number after "SrvDsp:". Changing either constant changes the log texts the
// failure test compares.
constexpr uint32_t kLine = 42;
constexpr const char* kBlock = "callback own trades";

// A bought trade of SBER (2 decimals) on TQBR for the union client.
CTradeTrade ShareTrade(int64_t tradeNo = 9001) {
    CTradeTrade t;
    t.secId = kShare;
    // Has to name a board the security has in the cache: the lot size behind `items` sits on that
    // board's pit.
    t.boardId = 1;
    t.client = kUnionClient;
    t.tradeType = 'N';
    t.tradeNo = tradeNo;
    // The order number links a trade to a note. The note tests file theirs under 5001, so changing
    // this would leave them without a match.
    t.orderNo = 5001;
    t.time = kMoment;
    t.milliseconds = 7;
    t.side = 'B';
    SetFixedChars(t.brokerRef, "ref1");
    // Prices are whole numbers in the security's own decimals: with the 2 of SBER, 15030 is
    // written as 150.3.
    t.price = 15030;
    t.quantity = 3;
    // Money is in hundredths: 45090 is 3 times 15030 and is written as 450.9, and the commission
    // of 150 below it as 1.5.
    t.value = 45090;
    t.commission = 150;
    SetFixedChars(t.settleCode, "T0");
    return t;
}

// Runs SendTrades against the recording host and hands back the texts it collected. The kind is
// checked here for each message, so the tests need not repeat it; a wrong kind fails the test but
// does not stop it.
std::vector<std::string> Send(TradesHost& host, const CTSCache& cache, const std::vector<CTradeKey>& keys) {
    SendTrades(host, cache, keys, kBlock, kLine);
    for (const ClientMessage& m : host.messages) EXPECT_EQ(m.kind, kTradesMessageKind);
    return host.Texts();
}

// The elements of the one message the trades make, each with the cache holding them.
std::string ElementsOf(const std::vector<CTradeTrade>& trades, bool utcTime = false) {
    TradesCache c;
    // A lot of 10 makes `items` differ from `quantity`: 3 lots become 30 pieces. Without it a
    // message that wrote the quantity twice could pass.
    c.cache.Write([](CacheStores& s) { s.securities.Get(kShare)->FindPit(1)->lotSize = 10; });
    std::vector<CTradeKey> keys;
    // The keys are collected in the order of the trades.
    for (const CTradeTrade& t : trades) {
        c.Put(t);
        keys.push_back(t.Key());
    }
    TradesHost host;
    host.utcTime = utcTime;
    // Inside takes off the `trades` root, so callers compare just the `<trade>` elements.
    return Inside(Send(host, *c, keys), "trades");
}

TEST(TradesMessage, PartsInTheirOrder) {
    // With milliseconds on, the time below would end in ".007", since ShareTrade sets 7 of them.
    MillisecondsScope ms(false);
    // The whole element is compared, so a part added, dropped or moved fails here. Closing zeros
    // go but one decimal stays: 45090 gives 450.9, and an accrued interest of zero gives 0.0.
    // `venue` and `bypass` are absent because ShareTrade sets neither.
    EXPECT_EQ(ElementsOf({ShareTrade()}),
              "<trade><secid>10</secid><tradeno>9001</tradeno><orderno>5001</orderno><board>TQBR</board>"
              "<seccode>SBER</seccode><client>C2</client><buysell>B</buysell><union>U7</union>"
              "<time>13.02.2009 23:31:30</time><brokerref>ref1</brokerref><value>450.9</value>"
              "<comission>1.5</comission><price>150.3</price><quantity>3</quantity><items>30</items>"
              "<yield>0.0</yield><currentpos>0</currentpos><accruedint>0.0</accruedint><tradetype>N</tradetype>"
              "<settlecode>T0</settlecode></trade>");
    // A bypass code and a venue close the element when the trade has them.
    CTradeTrade routed = ShareTrade();
    routed.bypass = 3;
    SetFixedChars(routed.venue, "MOEX");
    routed.yield = 725;
    routed.accruedInt = 1234;
    const std::string element = ElementsOf({routed});
    // The text looked for ends in `</trade>`, which proves that nothing follows the venue. It also
    // pins yield and accrued interest to two decimals: 725 gives 7.25 and 1234 gives 12.34.
    EXPECT_NE(element.find("<yield>7.25</yield><currentpos>0</currentpos><accruedint>12.34</accruedint>"
                           "<tradetype>N</tradetype><settlecode>T0</settlecode><bypass>3</bypass>"
                           "<venue>MOEX</venue></trade>"),
              std::string::npos)
        << element;
}

TEST(TradesMessage, MoneyAndPricesKeepAllTheirDigits) {
    CTradeTrade t = ShareTrade();
    // Nine digits are more than the six that default floating-point formatting keeps, so a number
    // rounded on its way to the text would show up here.
    t.value = 123456789;
    t.commission = 123456789;
    t.accruedInt = 123456789012;
    // The largest 32-bit price, 2147483647, must come out whole as 21474836.47.
    t.price = INT32_MAX;
    // The whole part is zero, so the sign has to be kept apart from it: -5 is -0.05, not 0.05.
    t.yield = -5;
    // Above the signed 32-bit range. Multiplied by the lot of 10 it gives 30000000000, beyond the
    // unsigned range too, so both the quantity and the product need 64 bits.
    t.quantity = 3000000000;
    const std::string element = ElementsOf({t});
    EXPECT_EQ(Field(element, "value"), "1234567.89");
    EXPECT_EQ(Field(element, "comission"), "1234567.89");
    EXPECT_EQ(Field(element, "accruedint"), "1234567890.12");
    EXPECT_EQ(Field(element, "price"), "21474836.47");
    EXPECT_EQ(Field(element, "yield"), "-0.05");
    EXPECT_EQ(Field(element, "quantity"), "3000000000");
    EXPECT_EQ(Field(element, "items"), "30000000000");
    // A whole amount of this size is written without decimals, 1234567, although a zero amount is
    // written as 0.0.
    t.value = 123456700;
    EXPECT_EQ(Field(ElementsOf({t}), "value"), "1234567");
}

// One security, market and board, with the pieces expected for them. The name is only for the
// trace of a failure.
struct ItemsCase {
    const char* name;
    uint16_t secId;
    uint8_t market;
    uint16_t board;
    int64_t items;  // of 3 lots of 10
};

TEST(TradesMessage, ItemsCountALotAsOnePieceOnMarketsTwoAndFourAndOnDerivatives) {
    // The share rows differ only in the market, so the drop from 30 to 3 is due to the market
    // alone. The future has its own board, 2.
    const ItemsCase cases[] = {
        {"ShareOnItsBoard", kShare, 1, 1, 30}, {"MarketTwo", kShare, 2, 1, 3},
        {"MarketFour", kShare, 4, 1, 3},       {"MarketFive", kShare, 5, 1, 3},
        {"MarketFourteen", kShare, 14, 1, 3},  {"FutureOfMarketFour", kFuture, 4, 2, 3},
    };
    for (const ItemsCase& k : cases) {
        SCOPED_TRACE(k.name);
        TradesCache c;
        c.cache.Write([&](CacheStores& s) {
            CSecurity* security = s.securities.Get(k.secId);
            // Overwrites the market of the security already in the cache, so one share can stand
            // on several markets.
            security->m_byMarket = k.market;
            // The lot is 10 in each case, also where 3 pieces are expected: a 3 then shows that
            // the lot was left out of the product, not that it was 1.
            security->FindPit(k.board)->lotSize = 10;
        });
        CTradeTrade t = ShareTrade();
        t.secId = k.secId;
        // Must be the board whose lot was set above, or the trade would be counted with another
        // pit's lot.
        t.boardId = k.board;
        c.Put(t);
        TradesHost host;
        const std::string element = Inside(Send(host, *c, {t.Key()}), "trades");
        EXPECT_EQ(Field(element, "quantity"), "3");
        EXPECT_EQ(Field(element, "items"), std::to_string(k.items));
    }
}

TEST(TradesMessage, TheMomentInTheSecuritysZoneWithUtcTimeAndWithItsMilliseconds) {
    TradesCache c;
    c.cache.Write([](CacheStores& s) {
        // The two offsets differ on purpose. With utc_time the expected 22:31:30 is 3600 seconds
        // before the trade's 23:31:30; taking the session's 10800 would give 20:31:30.
        s.session.zoneOffset = 10800;
        s.securities.Get(kShare)->m_timeOffset = 3600;
    });
    const CTradeTrade t = ShareTrade();
    c.Put(t);
    {
        // The inner block keeps this setting apart from the one made after it, which turns
        // milliseconds on.
        MillisecondsScope ms(false);
        TradesHost utc;
        utc.utcTime = true;
        EXPECT_EQ(Field(Inside(Send(utc, *c, {t.Key()}), "trades"), "time"), "13.02.2009 22:31:30");
    }
    MillisecondsScope ms(true);
    TradesHost local;
    // Without utc_time neither offset is applied: the moment stays 23:31:30, and the trade's 7
    // milliseconds are padded to three digits.
    EXPECT_EQ(Field(Inside(Send(local, *c, {t.Key()}), "trades"), "time"), "13.02.2009 23:31:30.007");
}

TEST(TradesMessage, LettersTheServerLeftEmptyAreTheCharacterZero) {
    // `shown` is the raw text of the message, before a parser reads it. So the ampersand is
    // expected as its entity, and a control character, which XML 1.0 does not allow, as a question
    // mark.
    const struct {
        char letter;
        const char* shown;
    } cases[] = {{0, "0"}, {'S', "S"}, {'&', "&amp;"}, {'\x02', "?"}};
    for (const auto& k : cases) {
        // Traced as a number, since NUL and the control character would not be readable in the
        // output.
        SCOPED_TRACE(static_cast<int>(k.letter));
        CTradeTrade t = ShareTrade();
        t.side = k.letter;
        t.tradeType = k.letter;
        TradesCache c;
        c.Put(t);
        TradesHost host;
        const auto texts = Send(host, *c, {t.Key()});
        // Stops the test here, as the lines below index the first text.
        ASSERT_EQ(texts.size(), 1u);
        // A NUL would end the text the client's callback gets.
        EXPECT_EQ(std::strlen(texts[0].c_str()), texts[0].size());
        EXPECT_EQ(Field(texts[0], "buysell"), k.shown);
        EXPECT_EQ(Field(texts[0], "tradetype"), k.shown);
    }
}

TEST(TradesMessage, ATradeThatCannotBeWrittenIsLoggedAndTheOthersStillGo) {
    TradesCache c;
    CTradeTrade first = ShareTrade(1);
    // The two trades that get written belong to different clients, so the set of marked clients at
    // the end shows both of them.
    first.client = kPlainClient;
    CTradeTrade stranger = ShareTrade(2);
    stranger.client = kStranger;
    CTradeTrade third = ShareTrade(3);
    CTradeTrade unknownSecurity = ShareTrade(5);
    unknownSecurity.secId = kUnknown;
    for (const CTradeTrade& t : {first, stranger, third, unknownSecurity}) c.Put(t);
    const CTradeKey gone{4, 'B'};  // its client's trades were removed after the events

    TradesHost host;
    // The keys that fail stand between and after the good ones, so going on after a failure is
    // tested, not just stopping late. The log lines are expected in this same order: unknown
    // client, missing trade, missing security.
    const auto texts = Send(host, *c, {first.Key(), stranger.Key(), third.Key(), gone, unknownSecurity.Key()});
    const std::string elements = Inside(texts, "trades");
    EXPECT_EQ(Field(elements, "tradeno"), "1");
    // Trade 3 must follow trade 1 directly. Half an element left behind by trade 2 would break
    // this text.
    EXPECT_NE(elements.find("</trade><trade><secid>10</secid><tradeno>3</tradeno>"), std::string::npos) << elements;
    EXPECT_EQ(elements.find("<tradeno>2</tradeno>"), std::string::npos) << elements;
    EXPECT_EQ(elements.find("<tradeno>5</tradeno>"), std::string::npos) << elements;
    // One line per trade passed over, each with a reason of its own.
    EXPECT_EQ(host.logged,
              (std::vector<std::string>{
                  "Exception: callback own trades; err: Trade action on unknown client.; file: SrvDsp:42",
                  "Exception: callback own trades; err: Can't get trade from cache; file: SrvDsp:42",
                  "Exception: callback own trades; err: Can't get security from cache matching updated trade; file: "
                  "SrvDsp:42",
              }));
    // Only the trades written leave their marks.
    EXPECT_EQ(host.reports, (std::set<uint32_t>{kPlainClient, kUnionClient}));

    // Nothing written, nothing sent.
    TradesHost none;
    // When each of the keys fails there is no message at all, not one with an empty root. Both
    // failures are still logged.
    EXPECT_TRUE(Send(none, *c, {stranger.Key(), gone}).empty());
    EXPECT_EQ(none.logged.size(), 2u);
    TradesHost empty;
    // A batch without keys is no failure: no message and no log line.
    EXPECT_TRUE(Send(empty, *c, {}).empty());
    EXPECT_TRUE(empty.logged.empty());
}

TEST(TradesMessage, ATradeNamedTwiceIsWrittenOnce) {
    TradesCache c;
    const CTradeTrade t = ShareTrade();
    // Same number and different side. The key holds both, so this trade neither replaces the first
    // in the cache nor counts as its repeat.
    CTradeTrade sold = ShareTrade();
    sold.side = 'S';  // the other side of the same trade number is a trade of its own
    c.Put(t);
    c.Put(sold);
    TradesHost host;
    // Three keys name two trades; the repeated one must not add a third element.
    const std::string elements = Inside(Send(host, *c, {t.Key(), t.Key(), sold.Key()}), "trades");
    const std::string open = "<trade>";
    size_t count = 0;
    // Counts opening tags. The closing bracket in the pattern keeps `<tradeno>` and `<tradetype>`
    // from being counted.
    for (size_t at = elements.find(open); at != std::string::npos; at = elements.find(open, at + 1)) ++count;
    EXPECT_EQ(count, 2u) << elements;
    EXPECT_NE(elements.find("<buysell>B</buysell>"), std::string::npos);
    EXPECT_NE(elements.find("<buysell>S</buysell>"), std::string::npos);
}

TEST(TradesMessage, EachTradeMarksPositionsUnionsAndAutoposClientsOnceOut) {
    TradesCache c;
    CTradeTrade future = ShareTrade(1);
    future.secId = kFuture;
    future.boardId = 2;
    future.client = kPlainClient;
    CTradeTrade again = future;
    // A second trade of the same client in the same future gives the autopos check below a repeat
    // to drop.
    again.tradeNo = 2;
    const CTradeTrade share = ShareTrade(3);
    for (const CTradeTrade& t : {future, again, share}) c.Put(t);
    const std::vector<CTradeKey> keys = {future.Key(), again.Key(), share.Key()};

    TradesHost plain;
    ASSERT_EQ(Send(plain, *c, keys).size(), 1u);
    EXPECT_EQ(plain.reports, (std::set<uint32_t>{kPlainClient, kUnionClient}));
    // 7 is the union of the share's client. The futures' client adds no union.
    EXPECT_EQ(plain.touched, (std::set<uint32_t>{7}));
    EXPECT_TRUE(plain.marked.empty());

    // With autopos on a Ready connection: the derivatives clients, each once.
    TradesHost autopos;
    autopos.autopos = true;
    autopos.ready = true;
    ASSERT_EQ(Send(autopos, *c, keys).size(), 1u);
    // `marked` is a list, unlike the two sets above, so a client marked twice would show. Two
    // futures trades give one C1, and the share's client is not there.
    EXPECT_EQ(autopos.marked, (std::vector<std::string>{"C1"}));

    TradesHost loading;
    loading.autopos = true;
    // Autopos without `ready` marks nobody, yet the trades message still goes out.
    ASSERT_EQ(Send(loading, *c, keys).size(), 1u);
    EXPECT_TRUE(loading.marked.empty());
}

TEST(TradesMessage, WithNotesTheBrokerReferenceIsTheOrdersNoteAndTheNoteKeepsTheTradesMoment) {
    TradesCache c;
    const CTradeTrade noted = ShareTrade(1);
    CTradeTrade other = ShareTrade(2);
    // An order with no note filed, and a time one minute later, so the two entries in `tradeTimes`
    // can be told apart.
    other.orderNo = 6001;
    other.time = kMoment + 60;
    c.Put(noted);
    c.Put(other);

    TradesHost notes;
    notes.notesOn = true;
    // Filed under the order number that ShareTrade gives, not under the trade number.
    notes.byNumber[5001] = "my note";
    const std::string elements = Inside(Send(notes, *c, {noted.Key(), other.Key()}), "trades");
    EXPECT_NE(elements.find("<tradeno>1</tradeno>"), std::string::npos);
    EXPECT_EQ(Field(elements, "brokerref"), "my note");
    // With notes on, an order without a note gives an empty element; the trade's own "ref1" is not
    // used in its place.
    EXPECT_NE(elements.find("<brokerref></brokerref>"), std::string::npos) << elements;
    // The moment is recorded for order 6001 as well, though it has no note: 1234567890 plus 60
    // gives 1234567950.
    EXPECT_EQ(notes.tradeTimes, (std::vector<std::string>{"5001 at 1234567890", "6001 at 1234567950"}));

    TradesHost off;
    // The note is there but `notesOn` is not set, so the trade's own reference is written and no
    // moment is recorded.
    off.byNumber[5001] = "my note";
    EXPECT_EQ(Field(Inside(Send(off, *c, {noted.Key()}), "trades"), "brokerref"), "ref1");
    EXPECT_TRUE(off.tradeTimes.empty());
}

TEST(TradesMessage, HostileTextsAreEscaped) {
    for (const std::string& text : HostileTexts()) {
        SCOPED_TRACE(text);
        TradesCache c;
        c.cache.Write([&](CacheStores& s) {
            // The server's text goes into the records the message looks up in the cache as well as
            // into the trade itself, since both end up in the same element.
            s.lists.PutBoard(MarketBoardRecord(1, text));
            PutSecurity(s, MarketSecurity(kShare, kKindShare, text, 1, 2));
            PutUnion(s, 7, accounttest::Union(text.c_str()));
            PutClient(s, accounttest::Client(kUnionClient, text, 7));
        });
        CTradeTrade t = ShareTrade();
        SetFixedChars(t.brokerRef, text);
        SetFixedChars(t.settleCode, text);
        SetFixedChars(t.venue, text);
        // An empty text has no first letter, so the letter becomes zero and is expected as "0"
        // further down.
        t.tradeType = text.empty() ? 0 : text[0];
        t.side = t.tradeType;
        c.Put(t);
        // An ordinary trade after the hostile one. If a text closed or swallowed a tag, this
        // element would no longer be found as its sibling.
        const CTradeTrade second = ShareTrade(9002);
        c.Put(second);

        // The broker reference has two sources, the trade with notes off and the note with notes
        // on. Both carry the hostile text and must be escaped alike.
        for (const bool notesOn : {false, true}) {
            TradesHost host;
            host.notesOn = notesOn;
            host.byNumber[5001] = text;
            const auto texts = Send(host, *c, {t.Key(), second.Key()});
            ASSERT_EQ(texts.size(), 1u);
            const std::string& xml = texts[0];
            // Looks at the raw text, so the result does not depend on the parser refusing such
            // characters.
            EXPECT_FALSE(HasForbiddenControl(xml)) << xml;
            TiXmlDocument doc;
            std::string error;
            // The elements belong to `doc`, which therefore has to live as long as `root` and
            // `first` are used.
            const TiXmlElement* root = ParseMessage(doc, xml, error);
            ASSERT_NE(root, nullptr) << error << "\n" << xml;
            EXPECT_STREQ(root->Value(), "trades");
            const TiXmlElement* first = root->FirstChildElement("trade");
            ASSERT_NE(first, nullptr) << xml;
            EXPECT_NE(first->NextSiblingElement("trade"), nullptr) << xml;
            auto field = [&](const char* name) { return TextOf(first->FirstChildElement(name)); };
            // Each field is compared with the text cut to that field's own length. The cut comes
            // before escaping, so no entity is split: the 20 characters are those of the server's
            // text, not of its escaped form.
            EXPECT_EQ(field("brokerref"), ReadBack(text.substr(0, 20)));
            EXPECT_EQ(field("settlecode"), ReadBack(text.substr(0, 12)));
            EXPECT_EQ(field("union"), ReadBack(text.substr(0, 20)));
            EXPECT_EQ(field("client"), ReadBack(text.substr(0, 12)));
            EXPECT_EQ(field("board"), ReadBack(text.substr(0, 7)));
            // An empty security code is the exception: it is written as twelve question marks, not
            // as an empty element.
            EXPECT_EQ(field("seccode"), text.empty() ? std::string(12, '?') : ReadBack(text.substr(0, 25)));
            // An empty venue leaves its element out altogether.
            if (text.empty())
                EXPECT_EQ(first->FirstChildElement("venue"), nullptr);
            else
                EXPECT_EQ(field("venue"), ReadBack(text.substr(0, 12)));
            const std::string letter = text.empty() ? "0" : ReadBack(text.substr(0, 1));
            EXPECT_EQ(field("tradetype"), letter);
            EXPECT_EQ(field("buysell"), letter);
        }
    }
}

TEST(TradesMessage, TheBatchSendsOwnTradesThenUsTradesAfterItsOrders) {
    TradesCache c;
    const CTradeTrade t = ShareTrade();
    c.Put(t);
    CUSTrade us;
    // Another number than the own trade's 9001, so the two messages cannot be mistaken for each
    // other.
    us.trade = ShareTrade(77);
    c.Put(us);
    TradesHost host;
    CBatchOutput output(host, *c);
    CMainData batch;
    // The batch carries only keys; the trades themselves are read from the cache filled above.
    batch.m_Trades = {t.Key()};
    batch.m_USTrades = {us.Key()};
    output.OnCallbackAtom(batch, 0);
    ASSERT_EQ(host.messages.size(), 2u) << testing::PrintToString(host.Texts());
    // The order of the messages is part of the check: own trades first with kind 3, then the
    // US-form trades with kind 0.
    EXPECT_EQ(host.messages[0].kind, 3u);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the given part.
    EXPECT_EQ(host.messages[0].text.rfind("<trades><trade><secid>10</secid><tradeno>9001</tradeno>", 0), 0u);
    EXPECT_EQ(host.messages[1].kind, 0u);
    EXPECT_EQ(host.messages[1].text.rfind("<ustrades><ustrade><secid>10</secid><tradeno>77</tradeno>", 0), 0u);
    EXPECT_TRUE(host.logged.empty()) << testing::PrintToString(host.logged);
}

}  // namespace
