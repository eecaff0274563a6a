// The test server's market file: the sample loads whole and its texts go on
// the wire in Windows-1251; a bad file is refused with a message naming its
// line and fault; the program serves the file it is given and refuses a bad
// one before it listens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testserver/MarketEvents.h"
#include "testserver/MarketFile.h"
#include "testserver/StartupData.h"
#include "model/RequestCodes.h"
#include "testserver/Program.h"
#include "testserver/RawClient.h"

using namespace qxa;

namespace {

using testserver::MarketModel;

// The path is joined by literal concatenation, so QXA_SOURCE_DIR must be defined as a string
// literal, quotes included.
const std::string kSample = QXA_SOURCE_DIR "/testserver/market.xml";

// The counts and picked values mirror market.xml, so a change to the sample needs the matching
// change here. ASSERT stops the test where later lines depend on the result, such as the load
// itself or the four books before books[3] is read. EXPECT lets the remaining checks run on.
TEST(MarketFile, SampleLoadsWhole) {
    MarketModel m;
    std::string error;
    ASSERT_TRUE(testserver::LoadMarketFile(kSample, m, error)) << error;
    EXPECT_EQ(m.markets.size(), 4u);
    EXPECT_EQ(m.boardTypes.size(), 2u);
    EXPECT_EQ(m.boards.size(), 6u);
    EXPECT_EQ(m.secTypes.size(), 3u);
    EXPECT_EQ(m.candleKinds.size(), 4u);
    EXPECT_EQ(m.files.size(), 2u);
    EXPECT_EQ(m.columns.size(), 10u);
    EXPECT_EQ(m.securities.size(), 6u);
    EXPECT_EQ(m.clients.size(), 4u);
    EXPECT_EQ(m.money.size(), 3u);
    ASSERT_TRUE(m.zone.has_value());
    EXPECT_EQ(m.zone->bias, -180);
    EXPECT_EQ(m.boards[0].kinds, 7);  // written 0x0007
    // The order counts as well as the members: boards keep the order of the attribute, and a
    // security's first board is its primary one, the one that may carry a book of lines.
    EXPECT_EQ(m.securities[0].boards, (std::vector<uint16_t>{1, 3}));
    EXPECT_DOUBLE_EQ(m.money[1].amount, 250000.5);
    // "Акции" in Windows-1251.
    EXPECT_EQ(m.secTypes[0].name, "\xC0\xEA\xF6\xE8\xE8");
    EXPECT_EQ(m.columns[0].caption.substr(0, 1), "*");
    // The market data: books of both forms, the tape, statistics, candles, and
    // each attribute event once as it is and once wrapped.
    const testserver::MarketData& d = m.marketData;
    // The next line reads through this optional, so the test must stop here if the file has no
    // ticker.
    ASSERT_TRUE(d.ticker.has_value());
    EXPECT_EQ(d.ticker->last, std::optional<uint8_t>(14));  // the last price's parameter id
    ASSERT_EQ(d.books.size(), 4u);
    EXPECT_EQ(d.books[2].form, testserver::BookForm::Lines);
    EXPECT_EQ(d.books[2].levels[0].source, "MM1");
    // RTSF, the one security whose orders move (market 4), has a book, a tape and statistics.
    EXPECT_EQ(std::make_pair(d.books[3].security, d.books[3].board), std::make_pair(uint16_t{5}, uint16_t{5}));
    // The search accepts a trade of security 5 at any place in the list, so trades can be added to
    // the sample without touching this line.
    EXPECT_TRUE(std::any_of(d.trades.begin(), d.trades.end(), [](const auto& t) { return t.security == 5; }));
    EXPECT_FALSE(d.trades.empty());
    EXPECT_FALSE(d.candles.empty());
    EXPECT_EQ(d.quotations.size(), 5u);
    // The books are the market data's: no resting order repeats them.
    EXPECT_TRUE(m.orders.empty());
    // Gathers which wrapped flags occur for each event. A set drops repeats, so the check below
    // asks for both forms at least once and doesn't count them.
    std::map<uint8_t, std::set<bool>> attributes;
    for (const auto& a : d.attributes) attributes[a.event].insert(a.wrapped);
    // Indexing the map gives an empty set for an event the file lacks, so a missing event fails
    // the comparison. The cast makes the message print the event as a number, since a uint8_t
    // would print as a character.
    for (const uint8_t event : {10, 11, 12, 13, 14, 56, 67, 78})
        EXPECT_EQ(attributes[event], (std::set<bool>{false, true})) << int(event);
    EXPECT_EQ(d.secParams.size(), 3u);
}

// Two markets' worth of lists that the market data below refers to, on line 1.
const std::string kDataHead =
    "<test-market><markets><market id=\"1\" code=\"M\"/></markets><board-types><board-type id=\"1\" "
    "code=\"T\"/></board-types><boards><board id=\"1\" market=\"1\" code=\"B1\" type=\"1\"/><board id=\"2\" "
    "market=\"1\" code=\"B2\" type=\"1\"/></boards><security-types><security-type id=\"0\" code=\"S\"/>"
    "<security-type id=\"1\" code=\"Y\" last-byte=\"1\"/></security-types><candle-kinds><candle-kind id=\"1\" "
    "name=\"1m\" period=\"60\" second=\"30\"/></candle-kinds><columns><column id=\"4\" caption=\"L\"/></columns>"
    "<securities><security id=\"1\" code=\"A\" type=\"0\" boards=\"1 2\"/><security id=\"2\" code=\"Y\" "
    "type=\"1\" boards=\"2\"/></securities><market-data>";

// One document fills each kind of market data record, and the checks then follow single attributes
// to their fields. The candle's values all differ from one another, so a mix-up of high, low,
// close or volume shows.
TEST(MarketFile, MarketDataLandsWhereItBelongs) {
    const std::string xml = kDataHead + R"(
<ticker seed="0x10" every-polls="3" start-time="5000" last="4"/>
<book security="2" board="2"><ask price="7" quantity="1" yield="-5"/></book>
<book security="1" board="1" form="lines"><bid price="9" quantity="2" source="ABCD"/></book>
<quotations security="1" board="2" values="4:-7"/>
<trade security="1" board="2" no="5" time="6" price="-1" quantity="2" side="S" period="O" oi="3" ms="999" code="X" deal="1"/>
<candle security="1" board="1" kind="1" time="570" open="5" high="9" low="1" close="2" trades="4" volume="8" oi="6"/>
<attribute security="2" event="67" text="ABCDEFGHIJKLM" wrapped="1"/>
<sec-param security="1" board="2" point-cost="0.5" base-coefficient="65535" percent1="1" percent2="2"/>
</market-data></test-market>)";
    MarketModel m;
    std::string error;
    ASSERT_TRUE(testserver::ParseMarket(xml, m, error)) << error;
    const testserver::MarketData& d = m.marketData;
    ASSERT_TRUE(d.ticker.has_value());
    // Numbers may be written in hex: 0x10 is read as 16.
    EXPECT_EQ(d.ticker->seed, 16u);
    EXPECT_EQ(d.ticker->everyPolls, 3u);
    // An attribute left out stays an empty optional, which keeps it apart from one given as 0.
    EXPECT_FALSE(d.ticker->volume.has_value());
    ASSERT_EQ(d.books.size(), 2u);
    EXPECT_TRUE(d.books[0].withYield);  // its type's last byte has the yield bit
    // With at(0) an empty list throws, which the test framework reports as a failure; [0] on an
    // empty vector would be undefined behaviour.
    EXPECT_TRUE(d.books[0].levels.at(0).ask);
    EXPECT_EQ(d.books[0].levels.at(0).yield, -5);
    // Security 1 has type 0, which gives no last-byte, so its book goes without yields. The choice
    // comes from the security's type and not from the book element.
    EXPECT_FALSE(d.books[1].withYield);
    // Four characters is the longest source allowed; the refused cases below try ABCDE.
    EXPECT_EQ(d.books[1].levels.at(0).source, "ABCD");
    EXPECT_EQ(d.quotations.at(0).values, (std::vector<testserver::ParamValue>{{4, -7}}));
    const testserver::TradeRecord& t = d.trades.at(0);
    EXPECT_EQ(t.number, 5);
    EXPECT_EQ(t.price, -1);
    EXPECT_EQ(t.side, 'S');
    EXPECT_EQ(t.period, 'O');
    EXPECT_EQ(t.openInterest, std::optional<int32_t>(3));
    EXPECT_EQ(t.milliseconds, std::optional<uint16_t>(999));
    EXPECT_EQ(t.code, "X");
    EXPECT_EQ(t.deal, 1);
    const testserver::CandleRecord& c = d.candles.at(0);
    // Kind 1 has period 60 and second 30, so its candles start 30 past a multiple of 60. 570 is 9
    // * 60 + 30 and passes, while the refused cases below use 600, which is off by 30.
    EXPECT_EQ(c.time, 570);
    EXPECT_EQ(c.high, 9);
    EXPECT_EQ(c.low, 1);
    EXPECT_EQ(c.close, 2);
    EXPECT_EQ(c.volume, 8);
    EXPECT_EQ(c.openInterest, std::optional<int32_t>(6));
    // Thirteen characters is the limit for this text, so it must arrive uncut. One more is refused
    // below, whereas EncodeAttribute itself would cut it.
    EXPECT_EQ(d.attributes.at(0).text, "ABCDEFGHIJKLM");
    EXPECT_TRUE(d.attributes.at(0).wrapped);
    const testserver::SecParamRecord& p = d.secParams.at(0);
    // The separate board and point-cost attributes become one pair with the board first. A
    // point-cost without a board is refused, as it would leave half a pair.
    ASSERT_TRUE(p.pointCost.has_value());
    EXPECT_EQ(p.pointCost->first, 2);
    EXPECT_DOUBLE_EQ(p.pointCost->second, 0.5);
    // 65535 is the largest value a uint16_t holds, so a narrower or signed step on the way would
    // change it.
    EXPECT_EQ(p.baseCoefficient, std::optional<uint16_t>(65535));
    // Point cost, base coefficient and percentages are bits 3, 7 and 10: 8 + 128 + 1024 = 0x488.
    // The two percentages share one bit.
    EXPECT_EQ(testserver::SecParamMask(p), 0x488u);
}

// Each row breaks one rule on top of a valid head. The head offers securities 1 and 2, boards 1
// and 2, column 4 and candle kind 1, with security 2 on board 2 only. Rows that test a missing
// reference name an id outside these, so adding to the head can turn such a row into valid data.
TEST(MarketFile, BadMarketDataRefusedWithItsLineAndFault) {
    const struct {
        const char* name;
        const char* data;
        // The whole text is compared, line number, quotes and limits included, so rewording a
        // parser message means changing it here too.
        const char* message;
    } cases[] = {
        {"unknown element", "<orders/>", "line 2: <orders>: unexpected element"},
        {"unknown security", "<book security=\"9\" board=\"1\"/>",
         "line 2: <book>: attribute 'security' names no security 9"},
        {"board the security is not on",
         "<trade security=\"2\" board=\"1\" no=\"1\" time=\"1\" price=\"1\" "
         "quantity=\"1\"/>",
         "line 2: <trade>: attribute 'board': security 2 has no board 1"},
        {"book twice", "<book security=\"1\" board=\"1\"/>\n<book security=\"1\" board=\"1\"/>",
         "line 3: <book>: repeats the book of its security and board"},
        {"lines off the primary board", "<book security=\"1\" board=\"2\" form=\"lines\"/>",
         "line 2: <book>: a book of lines is the primary board's"},
        {"unknown form", "<book security=\"1\" board=\"1\" form=\"table\"/>",
         "line 2: <book>: attribute 'form' must be levels or lines"},
        {"level without quantity", "<book security=\"1\" board=\"1\"><bid price=\"5\"/></book>",
         "line 2: <bid>: attribute 'quantity' is required"},
        {"price twice on a side",
         "<book security=\"1\" board=\"1\"><bid price=\"5\" quantity=\"1\"/><bid price=\"5\" quantity=\"2\"/></book>",
         "line 2: <bid>: repeats a price of its side"},
        {"source on a level", "<book security=\"1\" board=\"1\"><ask price=\"5\" quantity=\"1\" source=\"S\"/></book>",
         "line 2: <ask>: unknown attribute 'source'"},
        {"source too long",
         "<book security=\"1\" board=\"1\" form=\"lines\"><ask price=\"5\" quantity=\"1\" "
         "source=\"ABCDE\"/></book>",
         "line 2: <ask>: attribute 'source' is longer than 4 characters"},
        {"statistics of a parameter without a column", "<quotations security=\"1\" board=\"1\" values=\"5:1\"/>",
         "line 2: <quotations>: attribute 'values' names no column 5"},
        {"statistics not id:value", "<quotations security=\"1\" board=\"1\" values=\"4=1\"/>",
         "line 2: <quotations>: attribute 'values': '4=1' is not id:value (id 0 to 63, a 32-bit value)"},
        {"trade numbers going back",
         "<trade security=\"1\" board=\"1\" no=\"5\" time=\"1\" price=\"1\" quantity=\"1\"/><trade security=\"1\" "
         "board=\"1\" no=\"5\" time=\"1\" price=\"1\" quantity=\"1\"/>",
         "line 2: <trade>: trade numbers of a board must rise"},
        {"side of a trade",
         "<trade security=\"1\" board=\"1\" no=\"5\" time=\"1\" price=\"1\" quantity=\"1\" "
         "side=\"X\"/>",
         "line 2: <trade>: attribute 'side' must be one of BS"},
        {"candle off its period", "<candle security=\"1\" board=\"1\" kind=\"1\" time=\"600\" open=\"1\"/>",
         "line 2: <candle>: attribute 'time' is not at the start of a candle of its kind"},
        {"candle in the first minutes", "<candle security=\"1\" board=\"1\" kind=\"1\" time=\"150\" open=\"1\"/>",
         "line 2: <candle>: attribute 'time' is before the fourth candle"},
        {"candle times going back",
         "<candle security=\"1\" board=\"1\" kind=\"1\" time=\"630\" open=\"1\"/><candle security=\"1\" "
         "board=\"1\" kind=\"1\" time=\"570\" open=\"1\"/>",
         "line 2: <candle>: candle times of a board and kind must rise"},
        {"candle high below its open",
         "<candle security=\"1\" board=\"1\" kind=\"1\" time=\"570\" open=\"5\" high=\"4\" low=\"1\"/>",
         "line 2: <candle>: high and low must hold the open and the close"},
        {"candle of an unknown kind", "<candle security=\"1\" board=\"1\" kind=\"2\" time=\"570\" open=\"1\"/>",
         "line 2: <candle>: attribute 'kind' names no candle kind 2"},
        {"attribute of no event", "<attribute security=\"1\" event=\"15\" value=\"1\"/>",
         "line 2: <attribute>: attribute 'event' must be 10 to 14, 56, 67 or 78"},
        {"attribute byte out of range", "<attribute security=\"1\" event=\"13\" value=\"256\"/>",
         "line 2: <attribute>: attribute 'value': '256' is not a number from 0 to 255"},
        {"settlement code too long", "<attribute security=\"1\" event=\"67\" text=\"ABCDEFGHIJKLMN\"/>",
         "line 2: <attribute>: attribute 'text' is longer than 13 characters"},
        {"deposits without the second", "<attribute security=\"1\" event=\"78\" value=\"1\"/>",
         "line 2: <attribute>: attribute 'second' is required"},
        {"parameter change of nothing", "<sec-param security=\"1\"/>", "line 2: <sec-param>: changes no parameter"},
        {"point cost without its board", "<sec-param security=\"1\" point-cost=\"1\"/>",
         "line 2: <sec-param>: attributes 'board' and 'point-cost' go together"},
        {"ticker twice", "<ticker seed=\"1\"/><ticker seed=\"2\"/>", "line 2: <ticker>: appears twice"},
        {"ticker of a parameter without a column", "<ticker seed=\"1\" bid=\"6\"/>",
         "line 2: <ticker>: attribute 'bid' names no column 6"},
        {"ticker every 0 polls", "<ticker seed=\"1\" every-polls=\"0\"/>",
         "line 2: <ticker>: attribute 'every-polls': '0' is not a number from 1 to 1000000"},
    };
    // A new model and error string for each row keep the records of one row from causing a repeat
    // or an order fault in the next.
    for (const auto& k : cases) {
        MarketModel m;
        std::string error;
        // The closing tags complete the document, so it is well-formed XML and the refusal comes
        // from the rule under test, not from the XML reader.
        EXPECT_FALSE(testserver::ParseMarket(kDataHead + "\n" + k.data + "</market-data></test-market>", m, error))
            << k.name;
        EXPECT_EQ(error, k.message) << k.name;
    }
}

// Reads one small document that sets nearly every attribute and checks where each value ends up. A
// new attribute in the parser belongs in this document and in the checks below.
TEST(MarketFile, EveryFieldLandsWhereItBelongs) {
    // The text mixes the accepted spellings: decimal, hex and negative numbers, and lists split by
    // spaces, by commas or by both.
    const char* xml = R"(<test-market>
  <server second-step="2" pipe-status="0x30">
    <zone bias="-120" standard-bias="1" daylight-bias="-60" daylight-start="3,0,5,2,0" standard-start="10 0 5 3 30"/>
    <login-ext kind="3" action="6" second="120" message="Код отправлен"/>
    <login-ext kind="4" action="7" value="-5"/>
  </server>
  <markets flags="0x8004"><market id="9" code="M" name="N" pipe="1" key-column="30" byte="2" currency="3"/></markets>
  <board-types><board-type id="2" code="T" name="Main" byte="7"/></board-types>
  <boards><board id="65534" market="9" code="TQBR" name="B" kinds="0x0304" kind="5" second-code="EQ" byte="6" type="2"/></boards>
  <security-types><security-type id="3" code="SH" name="Share" last-byte="9" options="17" char="E"/></security-types>
  <candle-kinds><candle-kind id="4" name="M1" period="60" second="-1"/></candle-kinds>
  <columns><column id="30" format="2" caption="*Last" short-name="LAST"/></columns>
  <securities><security id="7" code="S" type="3" boards="65534"/></securities>
  <clients><client id="4000000000" code="C"/></clients>
  <money><position client="4000000000" currency="1" amount="-1.25"/></money>
  <main-replies><reply events="95 0x00 0x01,96"/><reply/><reply events=""/><reply events="0xFF 0"/></main-replies>
</test-market>)";
    MarketModel m;
    std::string error;
    ASSERT_TRUE(testserver::ParseMarket(xml, m, error)) << error;
    // An empty optional is never equal to a plain value, so these two lines also check that the
    // attributes were seen at all.
    EXPECT_EQ(m.secondStep, 2);
    EXPECT_EQ(m.pipeStatus, 0x30u);
    ASSERT_TRUE(m.zone.has_value());
    // The three biases go first as 16-bit words, low byte first: -120 is 0xFF88 and goes as 88 FF,
    // 1 as 01 00, -60 as C4 FF. Then come the five daylight numbers and the five standard ones, a
    // byte each, which makes 6 + 10 = 16 bytes.
    EXPECT_EQ(testserver::EncodeZone(*m.zone),
              (std::array<uint8_t, 16>{0x88, 0xFF, 0x01, 0x00, 0xC4, 0xFF, 3, 0, 5, 2, 0, 10, 0, 5, 3, 30}));
    // The entries are keyed by their kind, not by position, so two entries are read back as 3 and
    // 4. The size is asserted first, before any entry is looked up.
    ASSERT_EQ(m.loginExt.size(), 2u);
    EXPECT_EQ(m.loginExt[3].action, 6);
    EXPECT_EQ(m.loginExt[3].second, 120);
    // The message is held in Windows-1251, one byte for each of its 13 characters, ready for the
    // wire.
    EXPECT_EQ(m.loginExt[3].message, "\xCA\xEE\xE4 \xEE\xF2\xEF\xF0\xE0\xE2\xEB\xE5\xED");
    EXPECT_EQ(m.loginExt[4].value, -5);
    // 0x8004 has its top bit set and would come out negative if it passed through a signed 16-bit
    // field.
    EXPECT_EQ(m.startupFlags, 0x8004);
    const auto& mk = m.markets.at(0);
    // Attribute and field names differ in places, and the tuple pins down which belongs to which:
    // pipe fills pipeFlag and byte fills extra. The one-byte values are all different, so two
    // swapped fields would show.
    EXPECT_EQ(std::make_tuple(mk.id, mk.code, mk.name, mk.pipeFlag, mk.keyColumn, mk.extra, mk.currency),
              std::make_tuple(uint8_t{9}, std::string("M"), std::string("N"), uint8_t{1}, uint8_t{30}, uint8_t{2},
                              uint8_t{3}));
    const auto& bt = m.boardTypes.at(0);
    EXPECT_EQ(std::make_tuple(bt.id, bt.code, bt.name, bt.extra),
              std::make_tuple(uint8_t{2}, std::string("T"), std::string("Main"), uint8_t{7}));
    const auto& b = m.boards.at(0);
    // 65534 is accepted as a board id, one below the 0xFFFF that stands for all boards on the
    // wire. The value 0x0304 has two different bytes, so a swap of them would show too.
    EXPECT_EQ(std::make_tuple(b.id, b.market, b.code, b.name, b.kinds, b.kind, b.secondCode, b.extra, b.type),
              std::make_tuple(uint16_t{65534}, uint8_t{9}, std::string("TQBR"), std::string("B"), uint16_t{0x0304},
                              uint8_t{5}, std::string("EQ"), uint8_t{6}, uint8_t{2}));
    const auto& st = m.secTypes.at(0);
    // Here options fills orderOptions and char fills character, a single character rather than a
    // string.
    EXPECT_EQ(std::make_tuple(st.id, st.code, st.name, st.lastByte, st.orderOptions, st.character),
              std::make_tuple(uint8_t{3}, std::string("SH"), std::string("Share"), uint8_t{9}, uint8_t{17}, 'E'));
    const auto& ck = m.candleKinds.at(0);
    // The second may be negative, so it needs a signed type on its way into the model.
    EXPECT_EQ(std::make_tuple(ck.id, ck.name, ck.period, ck.second),
              std::make_tuple(uint8_t{4}, std::string("M1"), 60, -1));
    const auto& co = m.columns.at(0);
    EXPECT_EQ(std::make_tuple(co.id, co.format, co.caption, co.shortName),
              std::make_tuple(uint8_t{30}, uint8_t{2}, std::string("*Last"), std::string("LAST")));
    // The file gives this security no lot, and 1 is what it gets then.
    EXPECT_EQ(m.securities.at(0).lot, 1);
    // 4000000000 is above 2147483647, so a client id must not pass through a signed 32-bit number
    // on its way here or in the reference from the money position.
    EXPECT_EQ(m.clients.at(0).id, 4000000000u);
    EXPECT_DOUBLE_EQ(m.money.at(0).amount, -1.25);
    // A reply without events and one with an empty list both become an empty reply and keep their
    // place, since the position decides which poll a reply answers. The bytes come from hex and
    // decimal alike.
    EXPECT_EQ(m.mainReplies, (std::vector<std::vector<uint8_t>>{{95, 0, 1, 96}, {}, {}, {0xFF, 0}}));
}

// A root element without sections is a valid file: every list stays empty and the optional
// settings stay unset, so a market file can be as small as a test needs.
TEST(MarketFile, EmptyFileGivesEmptyLists) {
    MarketModel m;
    std::string error;
    ASSERT_TRUE(testserver::ParseMarket("<test-market/>", m, error)) << error;
    EXPECT_TRUE(m.markets.empty());
    EXPECT_FALSE(m.zone.has_value());
    EXPECT_FALSE(m.secondStep.has_value());
    EXPECT_FALSE(m.pipeStatus.has_value());
    // Only the six end markers go out; the markets' carries its flag word.
    const auto units = testserver::EncodeStartup(m);
    ASSERT_EQ(units.size(), 6u);
    // After the FF come two bytes of flags, 0 because the file sets none.
    EXPECT_EQ(units[0].bytes, (std::vector<uint8_t>{0xFF, 0x00, 0x00}));
    // This list ends in a two-byte marker, unlike the single FF that ends the first.
    EXPECT_EQ(units[2].bytes, (std::vector<uint8_t>{0xFF, 0xFF}));
}

struct BadFile {
    const char* name;
    const char* xml;
    // The expected message in full. An element is named with its id just as the file writes it,
    // even a bad one such as 1x, and without it when the attribute is missing.
    const char* message;
};

// The test framework finds this by argument-dependent lookup, so it must stay in the namespace of
// BadFile. Without it the parameter would be printed as raw bytes, here pointer values, instead of
// the case's name.
void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }

// Empty, because each case needs only its parameter; TEST_P requires a fixture class to tie the
// body to the list of values.
class BadMarketFiles : public ::testing::TestWithParam<BadFile> {};

// Runs once for each BadFile in the list below.
TEST_P(BadMarketFiles, RefusedWithItsLineAndFault) {
    const BadFile& k = GetParam();
    MarketModel m;
    // 77 is neither the 0 a file without flags gives nor a value any case sets, so a parser that
    // wrote to the model before it had accepted the file would be caught.
    m.startupFlags = 77;  // left alone on failure
    std::string error;
    EXPECT_FALSE(testserver::ParseMarket(k.xml, m, error));
    EXPECT_EQ(error, k.message);
    EXPECT_EQ(m.startupFlags, 77);
}

// Test names are built from the prefix and the position in the list, so a row added in the middle
// renumbers those after it, which matters to filters that pick a case by number. Copies of BadFile
// hold only pointers, which stay valid because they point to string literals. Several values sit
// just past a limit: id 255 where 254 is the highest, an eight-character board code where seven
// fit, and 0x100000000, one more than 32 bits hold.
INSTANTIATE_TEST_SUITE_P(
    TestServer, BadMarketFiles,
    ::testing::Values(
        BadFile{"not well formed", "<test-market>\n<markets>\n</test-market>",
                "line 3: not well-formed XML: Start-end tags mismatch"},
        BadFile{"wrong root", "<market/>", "line 1: the root element must be <test-market>"},
        BadFile{"unknown section", "<test-market>\n  <bonds/>\n</test-market>", "line 2: <bonds>: unexpected element"},
        BadFile{"section twice", "<test-market><markets/>\n<markets/></test-market>",
                "line 2: <markets>: appears twice"},
        BadFile{"unknown attribute",
                "<test-market><markets><market id=\"1\" code=\"A\" colour=\"red\"/></markets></test-market>",
                "line 1: <market id=\"1\">: unknown attribute 'colour'"},
        BadFile{"wrong item", "<test-market><boards><market id=\"1\" code=\"A\"/></boards></test-market>",
                "line 1: <market id=\"1\">: unexpected element (<board> expected)"},
        BadFile{"end marker id", "<test-market><markets><market id=\"255\" code=\"A\"/></markets></test-market>",
                "line 1: <market id=\"255\">: attribute 'id': '255' is not a number from 0 to 254"},
        BadFile{"not a number", "<test-market><markets><market id=\"1x\" code=\"A\"/></markets></test-market>",
                "line 1: <market id=\"1x\">: attribute 'id': '1x' is not a number from 0 to 254"},
        BadFile{"missing id", "<test-market><markets><market code=\"A\"/></markets></test-market>",
                "line 1: <market>: attribute 'id' is required"},
        BadFile{"repeated id",
                "<test-market><markets>\n<market id=\"1\" code=\"A\"/>\n<market id=\"1\" "
                "code=\"B\"/></markets></test-market>",
                "line 3: <market id=\"1\">: repeats market id 1"},
        BadFile{
            "board code too long",
            "<test-market><markets><market id=\"1\" code=\"A\"/></markets><board-types><board-type id=\"1\" "
            "code=\"T\"/>"
            "</board-types><boards><board id=\"1\" market=\"1\" code=\"ABCDEFGH\" type=\"1\"/></boards></test-market>",
            "line 1: <board id=\"1\">: attribute 'code' is longer than 7 characters"},
        // Nine Cyrillic letters are 18 bytes of UTF-8 but nine characters on the wire.
        BadFile{"cyrillic counted in its code page",
                "<test-market><markets><market id=\"1\" code=\"ДлинноеИмя!\"/></markets></test-market>",
                "line 1: <market id=\"1\">: attribute 'code' is longer than 10 characters"},
        BadFile{"outside the code page",
                "<test-market><markets><market id=\"1\" code=\"\xE4\xB8\xAD\"/></markets></test-market>",
                "line 1: <market id=\"1\">: attribute 'code' is not representable in Windows-1251"},
        BadFile{"board of an unknown market",
                "<test-market><board-types><board-type id=\"1\" code=\"T\"/></board-types>\n"
                "<boards><board id=\"1\" market=\"4\" code=\"B\" type=\"1\"/></boards></test-market>",
                "line 2: <board id=\"1\">: attribute 'market' names no market 4"},
        BadFile{"money of an unknown client",
                "<test-market><money><position client=\"3\" amount=\"1\"/></money></test-market>",
                "line 1: <position>: attribute 'client' names no client 3"},
        BadFile{"bad amount",
                "<test-market><clients><client id=\"3\" code=\"C\"/></clients><money><position client=\"3\" "
                "amount=\"1,5\"/></money></test-market>",
                "line 1: <position>: attribute 'amount': '1,5' is not a number"},
        BadFile{"security without boards",
                "<test-market><security-types><security-type id=\"1\" code=\"S\"/></security-types>"
                "<securities><security id=\"1\" code=\"X\" type=\"1\"/></securities></test-market>",
                "line 1: <security id=\"1\">: attribute 'boards' names no board"},
        BadFile{"pipe status beyond 32 bits", "<test-market><server pipe-status=\"0x100000000\"/></test-market>",
                "line 1: <server>: attribute 'pipe-status': '0x100000000' is not a number from 0 to 4294967295"},
        BadFile{"zone start of four numbers",
                "<test-market><server><zone daylight-start=\"3 0 5 2\"/></server></test-market>",
                "line 1: <zone>: attribute 'daylight-start' wants 5 numbers"},
        BadFile{"login-ext kind twice",
                "<test-market><server><login-ext kind=\"1\" action=\"4\"/><login-ext kind=\"1\" "
                "action=\"3\"/></server></test-market>",
                "line 1: <login-ext>: repeats kind 1"},
        BadFile{"reply byte out of range",
                "<test-market><main-replies>\n<reply events=\"5 256\"/></main-replies></test-market>",
                "line 2: <reply>: attribute 'events': '256' is not a number from 0 to 255"},
        BadFile{"reply byte not a number",
                "<test-market><main-replies><reply events=\"5 x\"/></main-replies></test-market>",
                "line 1: <reply>: attribute 'events': 'x' is not a number from 0 to 255"},
        BadFile{"reply with an unknown attribute",
                "<test-market><main-replies><reply bytes=\"5\"/></main-replies></test-market>",
                "line 1: <reply>: unknown attribute 'bytes'"},
        BadFile{"wrong item in the replies",
                "<test-market><main-replies><poll events=\"5\"/></main-replies></test-market>",
                "line 1: <poll>: unexpected element (<reply> expected)"},
        BadFile{"child in a record",
                "<test-market><markets><market id=\"1\" code=\"A\">\n<board/></market></markets></test-market>",
                "line 2: <board>: unexpected element"}));

// With no text to parse there is no line to name, so the message starts with the path instead.
TEST(MarketFile, UnreadableFileNamesItsPath) {
    MarketModel m;
    std::string error;
    EXPECT_FALSE(testserver::LoadMarketFile("/nonexistent/market.xml", m, error));
    EXPECT_EQ(error, "/nonexistent/market.xml: cannot be read");
}

// A file of the test's own, removed at its end.
class TempFile {
public:
    // The process id keeps test processes running side by side from sharing a file. Within one
    // process the name is the same each time, so only one TempFile may exist at once. The stream
    // is a temporary that closes at the end of its statement, so the text is on disk before a
    // program is given the path.
    explicit TempFile(const std::string& text)
        : m_path(std::string(QXA_BINARY_DIR) + "/bad-market-" + std::to_string(::getpid()) + ".xml") {
        std::ofstream(m_path) << text;
    }
    // Runs also when a failed ASSERT returns early from the test, so no file is left behind.
    ~TempFile() { std::remove(m_path.c_str()); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

TEST(TestServerProgram, ServesTheMarketFile) {
    // Port 0 lets the system pick a free port, so tests can run side by side. The number chosen is
    // known only from the line the program prints.
    testprogram::Program p({"--port", "0", "--user", "alice:secret", "--market", kSample});
    const std::string line = p.Line();
    const std::string prefix = "testserver listening on 127.0.0.1:";
    // rfind with position 0 looks only at the start of the line, so this asks whether the line
    // begins with the prefix. The test must stop if it doesn't, because the port is cut out after
    // the prefix.
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    // Connecting only after the listening line has been read means the server is ready and no
    // waiting loop is needed.
    rawclient::Client c(static_cast<uint16_t>(std::stoi(line.substr(prefix.size()))));
    ASSERT_EQ(rawclient::LogIn(c, "alice", "secret").result, 0);
    ASSERT_GE(c.Empty(RQ_STARTUP), 0);
    // The whole start-up data of the sample in one reply, starting with market 1 "STOCK".
    MarketModel m;
    std::string error;
    ASSERT_TRUE(testserver::LoadMarketFile(kSample, m, error));
    rawclient::Bytes expected;
    // The expected bytes come from the same loader and encoder, so the comparison shows that the
    // program sends all units joined in order, not that the encoding is right. The bytes written
    // out by hand below check the start of that.
    for (const auto& u : testserver::EncodeStartup(m)) expected.insert(expected.end(), u.bytes.begin(), u.bytes.end());
    const rawclient::Bytes body = c.Body();
    EXPECT_EQ(body, expected);
    // Without seven bytes begin() + 7 would run past the end, so a short reply must stop the test
    // here.
    ASSERT_GE(body.size(), 7u);
    EXPECT_EQ(rawclient::Bytes(body.begin(), body.begin() + 7),
              (rawclient::Bytes{0x01, 'S', 'T', 'O', 'C', 'K', 0x00}));
    // Ending the program on request must give exit code 0, so a crash while serving fails the test
    // as well.
    EXPECT_EQ(p.Terminate(), 0);
}

// The directive queues its replies for the polls after the snapshot, one per
// poll in file order; then the polls get empty replies.
TEST(TestServerProgram, AnswersThePollsAfterTheSnapshotWithTheFilesReplies) {
    // Declared before the program, so it is destroyed after it and the file exists for as long as
    // the program runs.
    const TempFile market(
        "<test-market><main-replies><reply events=\"95 0 1 96\"/><reply/><reply events=\"0x11 2\"/>"
        "</main-replies></test-market>");
    testprogram::Program p({"--port", "0", "--user", "alice:secret", "--market", market.Path()});
    const std::string line = p.Line();
    const std::string prefix = "testserver listening on 127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    rawclient::Client c(static_cast<uint16_t>(std::stoi(line.substr(prefix.size()))));
    ASSERT_EQ(rawclient::LogIn(c, "alice", "secret").result, 0);
    // The 5 is the snapshot reply to the first poll; the file's three replies follow, then two
    // empty ones for the polls after the queue has run out. The empty reply in the middle must use
    // up a poll of its own, or 0x11 2 would arrive one poll early.
    const std::vector<rawclient::Bytes> expected = {{5}, {95, 0, 1, 96}, {}, {0x11, 2}, {}, {}};
    // The polls are sent strictly one after another on one connection, and each reply is checked
    // before the next poll, as the position is what links a reply to its entry.
    for (size_t poll = 0; poll < expected.size(); ++poll) {
        ASSERT_GE(c.Empty(RQ_MAIN), 0) << "poll " << poll;
        EXPECT_EQ(c.Code(), RQ_MAIN);
        EXPECT_EQ(c.Body(), expected[poll]) << "poll " << poll;
    }
    EXPECT_EQ(p.Terminate(), 0);
}

TEST(TestServerProgram, RefusesABadMarketFile) {
    const TempFile bad("<test-market>\n<markets><market id=\"300\" code=\"A\"/></markets></test-market>");
    testprogram::Program p({"--port", "0", "--market", bad.Path()});
    // The whole error output is compared, so nothing else may be printed there. The program adds
    // its own name and the path in front of the parser's message and a line break after it.
    EXPECT_EQ(p.Errors(), "testserver: " + bad.Path() +
                              ": line 2: <market id=\"300\">: attribute 'id': '300' is not a number from 0 to 254\n");
    // A refused market file ends the program by itself with exit code 2, so the test waits for it
    // and sends no request to stop.
    EXPECT_EQ(p.Wait(), 2);
}

}  // namespace
