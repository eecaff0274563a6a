// Texts and letters from the server in the market-data messages: security and
// board codes, book sources, status, period and side letters. Every message
// still parses, holds no byte XML forbids, and reads back as the server sent it.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "cache/events/MainData.h"
#include "output/AllTradesMessage.h"
#include "output/BatchOutput.h"
#include "output/HostileTexts.h"
#include "output/MarketFixture.h"
#include "output/Support.h"

using namespace qxa;
using namespace qxa::test;

namespace {

// Texts are cut to these lengths before use, so the expected value is cut at the same place as the
// stored one.
constexpr size_t kBoardCodeMax = 7;
constexpr size_t kSourceMax = 4;

// The code as a reader should see it: an empty one becomes twelve question marks, others only have
// their forbidden control characters replaced.
std::string Shown(const std::string& code) { return code.empty() ? std::string(12, '?') : ReadBack(code); }

// A cache whose one security and one board carry the text as their codes.
struct HostileCache {
    // The board code goes in twice, in the board record and in the security's pit, because the
    // candles message shows the pit's. The candle kind, id 1 with period 60, is the one Batch
    // uses, and the two columns match the two values Batch sends.
    explicit HostileCache(const std::string& text) {
        cache.Write([&](CacheStores& s) {
            s.lists.PutBoard(MarketBoardRecord(1, text.substr(0, kBoardCodeMax)));
            s.lists.PutSymbolColumn(Column(33));
            s.lists.PutSymbolColumn(Column(14));
            CCandleKind kind;
            kind.id = 1;
            kind.period = 60;
            s.lists.PutCandleKind(kind);
            PutSecurity(s, MarketSecurity(kFuture, kKindFuture, text, 1, 0, text.substr(0, kBoardCodeMax)));
            s.securities.Get(kFuture)->BoardData(1, {kind}).m_candles.MergeHistory(1, 0, 0, {}, 0);
        });
    }
    CTSCache cache{nullptr};
};

// One change for each of the five messages, all for the security and board in HostileCache. The
// letter goes in as the first column value and as the side and period of both the trade and the
// tick.
CMainData Batch(const std::string& source, char letter) {
    CMainData batch;
    CCandleKind kind;
    kind.id = 1;
    kind.period = 60;
    CSymbolData& d = batch.m_MarketData[kFuture].Add(2, 1, {kind});
    d.m_values = {letter, 5};
    d.m_quoteChanges = {{10, 0, 1, -2}};
    CBookRow row;
    row.flags = CBookRow::kInserted | CBookRow::kBidRemoved;
    // Both the old and the new line carry the source, so it is tested whichever of them is
    // written.
    SetFixedChars(row.oldLine.source, source);
    SetFixedChars(row.newLine.source, source);
    row.newLine.flags = CBookLine::kAsk;
    d.m_bookChanges = {row};
    batch.m_MarketData[kFuture].MergeHistory(1, 1, 0, 0, {CCandle{60, 1, 1, 1, 1, 1, 1, 0}}, 0);
    CAllTrade trade;
    trade.secid = kFuture;
    trade.board = 1;
    trade.side = letter;
    trade.period = letter;
    batch.m_AllTrades = {trade};
    CTickRecord tick;
    tick.secid = kFuture;
    tick.board = 1;
    tick.side = letter;
    tick.period = letter;
    batch.m_Ticks = {tick};
    return batch;
}

// The messages are complete when OnCallbackAtom returns. Anything the host logged counts as a
// failure, even if the messages look right.
std::vector<ClientMessage> RunBatch(const std::string& text, const std::string& source, char letter) {
    HostileCache c(text);
    RecordingHost host;
    CBatchOutput output(host, c.cache);
    CMainData batch = Batch(source, letter);
    output.OnCallbackAtom(batch, 0);
    EXPECT_TRUE(host.logged.empty());
    return host.messages;
}

// The returned element belongs to `doc`, which must outlive it. Bytes are checked before parsing,
// so a lenient parser can't hide a forbidden one. The checks are EXPECT because ASSERT can't be
// used in a function that returns a value; callers must test for null.
const TiXmlElement* Parsed(TiXmlDocument& doc, const std::string& text) {
    std::string error;
    EXPECT_FALSE(HasForbiddenControl(text)) << text;
    const TiXmlElement* root = ParseMessage(doc, text, error);
    EXPECT_NE(root, nullptr) << error << ": " << text;
    return root;
}

}  // namespace

TEST(MarketHostileTexts, CodesAndSourcesReadBack) {
    for (const std::string& text : HostileTexts()) {
        SCOPED_TRACE(text);
        // The cut can leave markup that is whole or broken: "&#0;&#x1;" gives the source "&#0;", a
        // complete character reference, and "<![CDATA[a]]>" gives "<![C".
        const std::string source = text.substr(0, kSourceMax);
        const std::vector<ClientMessage> messages = RunBatch(text, source, 'A');
        ASSERT_EQ(messages.size(), 5u);
        std::vector<std::string> names;
        const std::string board = ReadBack(text.substr(0, kBoardCodeMax));
        for (const ClientMessage& m : messages) {
            TiXmlDocument doc;
            const TiXmlElement* root = Parsed(doc, m.text);
            // Parsed has already recorded the failure. The name is then missing from the list too,
            // so the final comparison also fails.
            if (!root) continue;
            const std::string name = root->Value();
            names.push_back(name);
            if (name == "candles") {
                // Only the comparison is skipped; the message has been parsed and its name noted.
                if (text.find_first_of("\t\n") != std::string::npos) continue;  // attribute values fold white space
                EXPECT_EQ(std::string(root->Attribute("seccode")), Shown(text));
                // MarketSecurity replaces an empty board code with B and the board id, hence B1.
                EXPECT_EQ(std::string(root->Attribute("board")), text.empty() ? "B1" : board);  // the pit's code
                continue;
            }
            const TiXmlElement* item = root->FirstChildElement();
            ASSERT_NE(item, nullptr) << m.text;
            if (name == "quotes") {
                // One book change can give several lines, so all of them are checked, and the
                // source wherever a line has one.
                for (; item; item = item->NextSiblingElement()) {
                    EXPECT_EQ(TextOf(item->FirstChildElement("board")), board);
                    EXPECT_EQ(TextOf(item->FirstChildElement("seccode")), Shown(text));
                    if (item->FirstChildElement("source")) {
                        EXPECT_EQ(TextOf(item->FirstChildElement("source")), ReadBack(source));
                    }
                }
                continue;
            }
            EXPECT_EQ(TextOf(item->FirstChildElement("board")), board) << name;
            EXPECT_EQ(TextOf(item->FirstChildElement("seccode")), Shown(text)) << name;
        }
        // The order matters as well: the letter test below picks its messages by index.
        EXPECT_EQ(names, (std::vector<std::string>{"candles", "alltrades", "quotations", "quotes", "ticks"}));
    }
}

// The codes in the cache are plain, so only the letter varies. Code 1 must read back as '?', while
// '<' must come back as itself. Bytes from 128 up compare one to one because ParseMessage reads
// the text in the legacy encoding.
TEST(MarketHostileTexts, EveryLetterReadsBack) {
    HostileCache c("SiH4");
    for (int code = 1; code < 256; ++code) {
        const char letter = static_cast<char>(code);
        SCOPED_TRACE(code);
        RecordingHost host;
        CBatchOutput output(host, c.cache);
        CMainData batch = Batch("MM", letter);
        output.OnCallbackAtom(batch, 0);
        ASSERT_EQ(host.messages.size(), 5u);
        const std::string shown = ReadBack(std::string(1, letter));
        // Declared outside the calls because the three elements point into these documents.
        TiXmlDocument trades, quotations, ticks;
        const TiXmlElement* t = Parsed(trades, host.messages[1].text);
        const TiXmlElement* q = Parsed(quotations, host.messages[2].text);
        const TiXmlElement* k = Parsed(ticks, host.messages[4].text);
        // A parser drops a text of white space only; that it parses is what counts.
        if (!t || !q || !k || std::isspace(static_cast<unsigned char>(letter))) continue;
        EXPECT_EQ(TextOf(t->FirstChildElement()->FirstChildElement("period")), shown);
        EXPECT_EQ(TextOf(q->FirstChildElement()->FirstChildElement("status")), shown);
        EXPECT_EQ(TextOf(k->FirstChildElement()->FirstChildElement("period")), shown);
        // The side is checked in the tick, where it must read back as sent, like the period.
        EXPECT_EQ(TextOf(k->FirstChildElement()->FirstChildElement("buysell")), shown);
    }
}
