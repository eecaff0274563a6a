// The markets, boards and candle kinds messages: their exact texts, the empty
// slots passed over, market 5 shown as 4, every code and name escaped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tinyxml.h>

#include "cache/stores/TSCache.h"
#include "common/XmlEscape.h"
#include "output/ReferenceMessages.h"
#include "output/Support.h"
#include "platform/CodePage.h"

using namespace qxa;
using qxa::test::SetText;

namespace {

// Checks the XML texts of markets, boards and candle kinds from records that three small makers
// build, then checks the sending of the same messages from a cache. The writers take plain vectors
// or a single board, so most tests need no cache. The last test fills the cache through Write and
// reads what the recording host was given. Empty input gives an empty text, and the senders then
// send no message.
CMarket Market(uint8_t id, const std::string& name) {
    CMarket m;
    m.id = id;
    SetText(m.name, name.c_str());
    return m;
}

// Stores the market number as given, so a 5 reaches the writer and the 4 in the expected text is
// the writer's work.
CBoard Board(uint16_t id, uint8_t market, const char* code, const std::string& name, uint8_t type) {
    CBoard b;
    b.id = id;
    b.market = market;
    SetText(b.code, code);
    SetText(b.name, name.c_str());
    b.boardType = type;
    return b;
}

CCandleKind Kind(uint8_t id, int32_t period, const char* name) {
    CCandleKind k;
    k.id = id;
    k.period = period;
    SetText(k.name, name);
    return k;
}

TEST(ReferenceMessages, MarketsInIndexOrderWithoutEmptySlots) {
    // The name goes in as code page 1251 bytes and the result is turned back to UTF-8 for the
    // comparison, so the writer must pass those bytes on unchanged. The last market sits at
    // position 2 but shows id 4: the number comes from the record, not from its place.
    const std::vector<CMarket> markets = {Market(0, "Collateral"), CMarket::Empty(),
                                          Market(4, platform::Utf8ToCp1251("ФОРТС"))};
    EXPECT_EQ(platform::Cp1251ToUtf8(WriteMarketsXml(markets)),
              "<markets><market id=\"0\">Collateral</market><market id=\"4\">ФОРТС</market></markets>");
    // A list of nothing but empty slots counts as empty, so not even the outer markets element is
    // written.
    EXPECT_EQ(WriteMarketsXml({CMarket::Empty(), CMarket::Empty()}), "");
    EXPECT_EQ(WriteMarketsXml({}), "");
}

TEST(ReferenceMessages, BoardsByCodeWithMarketFiveAsFour) {
    // The blank board between the two leaves no trace. The id attribute is the board's code, so
    // the numbers 1 and 7 appear nowhere in the text.
    const std::vector<CBoard> boards = {Board(1, 1, "TQBR", "T+ shares", 1), CBoard{},
                                        Board(7, 5, "FUTOPT", "Options", 2)};
    EXPECT_EQ(WriteBoardsXml(boards),
              "<boards>"
              "<board id=\"TQBR\"><name>T+ shares</name><market>1</market><type>1</type></board>"
              "<board id=\"FUTOPT\"><name>Options</name><market>4</market><type>2</type></board>"
              "</boards>");
    // The single-board writer skips a blank board by itself, apart from the check on the list.
    EXPECT_EQ(WriteBoardXml(CBoard{}), "");
    EXPECT_EQ(WriteBoardsXml({CBoard{}}), "");
}

TEST(ReferenceMessages, CandleKindsInStoredOrder) {
    EXPECT_EQ(WriteCandleKindsXml({Kind(1, 60, "1 min"), Kind(3, 3600, "1 hour")}),
              "<candlekinds>"
              "<kind><id>1</id><period>60</period><name>1 min</name></kind>"
              "<kind><id>3</id><period>3600</period><name>1 hour</name></kind>"
              "</candlekinds>");
    EXPECT_EQ(WriteCandleKindsXml({}), "");
}

// Names and codes come from the server: none of them can add markup.
TEST(ReferenceMessages, EveryTextIsEscaped) {
    const char* const hostile[] = {"a&b", "<x>", "\"q\"", "it's", "]]>"};
    for (const char* text : hostile) {
        SCOPED_TRACE(text);
        // Taking the expected text from XmlEscape shows that each writer escapes, not that the
        // escaping is right; the parser below checks that part.
        const std::string escaped = XmlEscape(text);
        EXPECT_EQ(WriteMarketsXml({Market(2, text)}), "<markets><market id=\"2\">" + escaped + "</market></markets>");
        // The same text serves as code and name, which covers an attribute and an element at once.
        // Each text has to fit the eight-byte code field, or the cut value would no longer match.
        const std::string board = WriteBoardXml(Board(3, 2, text, text, 0));
        EXPECT_EQ(board,
                  "<board id=\"" + escaped + "\"><name>" + escaped + "</name><market>2</market><type>0</type></board>");
        EXPECT_EQ(WriteCandleKindsXml({Kind(1, 60, text)}),
                  "<candlekinds><kind><id>1</id><period>60</period><name>" + escaped + "</name></kind></candlekinds>");
        // And a reader of XML takes it, reading back the text as it was.
        TiXmlDocument doc;
        doc.Parse(board.c_str());
        ASSERT_FALSE(doc.Error()) << board;
        EXPECT_STREQ(doc.RootElement()->Attribute("id"), text);
        EXPECT_STREQ(doc.RootElement()->FirstChildElement("name")->GetText(), text);
    }
}

// A text that fills its field to the last byte is read up to the field's end.
TEST(ReferenceMessages, UnterminatedFieldStopsAtItsEnd) {
    CBoard board = Board(1, 1, "", "", 0);
    // Filling the whole array leaves no closing zero. The field is eight bytes, so exactly eight
    // letters must come out and nothing of the fields that follow.
    board.code.fill('C');
    EXPECT_EQ(WriteBoardXml(board), "<board id=\"CCCCCCCC\"><name></name><market>1</market><type>0</type></board>");
}

TEST(ReferenceMessages, SentFromTheCacheOnlyWhenThereIsSomething) {
    CTSCache cache(nullptr);
    test::RecordingHost host;
    SendMarkets(host, cache);
    SendBoards(host, cache);
    SendCandleKinds(host, cache);
    // With empty lists the senders must stay silent, rather than send an empty text.
    EXPECT_TRUE(host.messages.empty());

    cache.Write([&](CacheStores& s) { return s.lists.PutMarket(Market(1, "Shares")); });
    cache.Write([&](CacheStores& s) { return s.lists.PutBoard(Board(2, 1, "TQBR", "T+", 1)); });
    cache.Write([&](CacheStores& s) { return s.lists.PutCandleKind(Kind(1, 60, "1 min")); });
    SendMarkets(host, cache);
    SendBoards(host, cache);
    SendCandleKinds(host, cache);
    // The messages are recorded in the order of the calls, which the indexes below rely on; the
    // assert stops the test before they could read past the end.
    ASSERT_EQ(host.messages.size(), 3u);
    for (const ClientMessage& m : host.messages) EXPECT_EQ(m.kind, 0u);
    EXPECT_EQ(host.messages[0].text, "<markets><market id=\"1\">Shares</market></markets>");
    EXPECT_EQ(host.messages[1].text,
              "<boards><board id=\"TQBR\"><name>T+</name><market>1</market><type>1</type></board></boards>");
    EXPECT_EQ(host.messages[2].text,
              "<candlekinds><kind><id>1</id><period>60</period><name>1 min</name></kind></candlekinds>");
}

}  // namespace
