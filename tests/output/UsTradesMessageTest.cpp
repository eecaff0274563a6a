// The `ustrades` message: each US-form trade of the batch as the cache holds
// it, its parts in their order with the optional ones present or left out, the
// date texts, money and prices with all their digits, letters the server left
// empty, the marks each trade leaves (the note keeps a moment), a trade that
// cannot be written passed over while the others still go, and texts from the
// server that would break the message.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "common/DateTime.h"
#include "model/FixedChars.h"
#include "output/HostileTexts.h"
#include "output/TradesKit.h"
#include "output/UsTradeElement.h"
#include "output/UsTradesMessage.h"

using namespace qxa;
using namespace qxa::test;

namespace {

// In seconds, as the match time is. The trade date and the settle date of these trades are counted
// in days instead.
constexpr uint32_t kMoment = 1234567890;  // 13.02.2009 23:31:30
// Expected again after "SrvDsp:" in the log lines, with kBlock as the name in front.
constexpr uint32_t kLine = 43;
constexpr const char* kBlock = "callback us trades";

// Sets the shared server time for one test and puts the old value back when the scope ends, also
// when a failed ASSERT leaves the test early. Without that, later tests would work with this
// test's day.
struct ServerTimeScope {
    explicit ServerTimeScope(int64_t t) : was(LastServerTime.exchange(t)) {}
    ~ServerTimeScope() { LastServerTime.store(was); }
    int64_t was;
};

// A sold repo trade of the bond (3 decimals) for the union client, every part given.
CUSTrade BondUsTrade(int64_t tradeNo = 7001) {
    CUSTrade u;
    // A US-form trade holds an ordinary trade inside it; the fields set through `t` are that inner
    // trade's, those set through `u` belong to the US form alone.
    CTradeTrade& t = u.trade;
    t.secId = kBond;
    t.boardId = 3;
    t.client = kUnionClient;
    t.tradeNo = tradeNo;
    t.orderNo = 5002;
    // Days since 1970, not seconds: 19000 times 86400 is 1641600000, the midnight that starts
    // 08.01.2022.
    t.time = 19000;  // the trade date: 08.01.2022
    t.side = 'S';
    SetFixedChars(t.brokerRef, "usref");
    // In the bond's 3 decimals, so 101250 is written as 101.25, while the value below is money in
    // hundredths: 409500 gives 4095.0.
    t.price = 101250;
    t.quantity = 4;
    t.value = 409500;
    t.commission = 250;
    // Also in days: one after the trade date, written as 09.01.2022 00:00:00.
    t.settleDate = 19001;
    SetFixedChars(t.settleCode, "Y2");
    t.repoValue = 100000;
    t.repoBackValue = 100550;
    SetFixedChars(u.cpFirmCode, "MC0002");
    u.status = 'M';
    u.repoTradeNo = 8001;
    // In the same decimals as the price: 101500 gives 101.5.
    u.secondPrice = 101500;
    u.matchTime = kMoment;
    u.tradeKind = 'T';
    u.settled = 'Y';
    u.clearingType = 'N';
    return u;
}

// A trade of the share for the plain client with nothing but its identity.
CUSTrade BareUsTrade(int64_t tradeNo = 7002) {
    // Prices, dates, codes and letters keep their defaults, which makes this trade show what is
    // written for parts that were not given.
    CUSTrade u;
    u.trade.secId = kShare;
    u.trade.boardId = 1;
    u.trade.client = kPlainClient;
    u.trade.tradeNo = tradeNo;
    u.trade.side = 'B';
    return u;
}

// Same job as in the test of own trades: sends, checks the kind of each message and returns the
// texts.
std::vector<std::string> Send(TradesHost& host, const CTSCache& cache, const std::vector<CTradeKey>& keys) {
    SendUsTrades(host, cache, keys, kBlock, kLine);
    for (const ClientMessage& m : host.messages) EXPECT_EQ(m.kind, kUsTradesMessageKind);
    return host.Texts();
}

std::string ElementOf(const CUSTrade& trade) {
    TradesCache c;
    // Only the bond's lot is set, so its 4 lots become 40 items. The share keeps the lot of the
    // kit, with which 5 lots are written as 5 items.
    c.cache.Write([](CacheStores& s) { s.securities.Get(kBond)->FindPit(3)->lotSize = 10; });
    c.Put(trade);
    TradesHost host;
    return Inside(Send(host, *c, {trade.Key()}), "ustrades");
}

TEST(UsTradesMessage, PartsInTheirOrderWithAndWithoutTheOptionalOnes) {
    // BondUsTrade sets no accrued interest, so the 12.34 expected here does not come from its
    // fields.
    EXPECT_EQ(ElementOf(BondUsTrade()),
              "<ustrade><secid>40</secid><tradeno>7001</tradeno><orderno>5002</orderno><board>TQOB</board>"
              "<seccode>OFZ</seccode><client>C2</client><buysell>S</buysell><items>40</items>"
              "<volume>4095.0</volume><settle_date>09.01.2022 00:00:00</settle_date><settlecode>Y2</settlecode>"
              "<match_time>13.02.2009 23:31:30</match_time><repotradeno>8001</repotradeno>"
              "<brokerref>usref</brokerref><comission>2.5</comission><price>101.25</price>"
              "<tradedate>08.01.2022</tradedate><price2>101.5</price2><repovalue>1000.0</repovalue>"
              "<repo2value>1005.5</repo2value><cpfirmid>MC0002</cpfirmid><accruedint>12.34</accruedint>"
              "<settled>Y</settled><clearing_type>N</clearing_type><type>T</type><status>M</status></ustrade>");
    // Seven parts disappear when empty: brokerref, tradedate, price2, repovalue, repo2value,
    // settled and clearing_type. The others stay with a zero or an empty text, so a client still
    // finds settlecode and cpfirmid.
    EXPECT_EQ(ElementOf(BareUsTrade()),
              "<ustrade><secid>10</secid><tradeno>7002</tradeno><orderno>0</orderno><board>TQBR</board>"
              "<seccode>SBER</seccode><client>C1</client><buysell>B</buysell><items>0</items>"
              "<volume>0.0</volume><settle_date>0</settle_date><settlecode></settlecode><match_time>0</match_time>"
              "<repotradeno>0</repotradeno><comission>0.0</comission><price>0.0</price><cpfirmid></cpfirmid>"
              "<accruedint>0.0</accruedint><type>0</type><status>0</status></ustrade>");
}

TEST(UsTradesMessage, DateTexts) {
    // A zero or negative moment gives "0" with or without the time, and so does a date whose year
    // needs more than four digits: 4000000 days end after the year 12000.
    const struct {
        int64_t moment;
        bool withTime;
        const char* text;
    } cases[] = {
        {19000LL * 86400, true, "08.01.2022 00:00:00"},
        {19000LL * 86400, false, "08.01.2022"},
        {kMoment, true, "13.02.2009 23:31:30"},
        {3600, true, "01.01.1970 01:00:00"},
        {0, true, "0"},
        {0, false, "0"},
        {-1, true, "0"},
        // Past the four-digit years of the calendar.
        {4000000LL * 86400, false, "0"},
    };
    for (const auto& k : cases) EXPECT_EQ(UsTradeDateText(k.moment, k.withTime), k.text) << k.moment;

    // A match time of day is a time of the server's day.
    ServerTimeScope server(kMoment);
    CUSTrade u = BareUsTrade();
    // One hour is a time of day, not a date. The element places it on the day of the server time
    // set above, 13.02.2009. UsTradeDateText itself does no such thing: the table expects
    // 01.01.1970 for the same 3600.
    u.matchTime = 3600;
    EXPECT_EQ(Field(ElementOf(u), "match_time"), "13.02.2009 01:00:00");
}

TEST(UsTradesMessage, MoneyAndPricesKeepAllTheirDigits) {
    CUSTrade u = BareUsTrade();
    u.trade.price = 123456789;
    // A negative second price is still a price: it is written with its sign and not left out as
    // the empty one is.
    u.secondPrice = -123456789;
    u.trade.value = 123456789;
    u.trade.commission = 123456789;
    // Does not fit in 32 bits. It comes out as 98765432.1, with the closing zero dropped.
    u.trade.repoValue = 9876543210;
    // The smallest amount, one hundredth: it must neither vanish nor lose its leading zeros.
    u.trade.repoBackValue = 1;
    u.trade.quantity = 5;
    const std::string element = ElementOf(u);
    EXPECT_EQ(Field(element, "price"), "1234567.89");
    EXPECT_EQ(Field(element, "price2"), "-1234567.89");
    EXPECT_EQ(Field(element, "volume"), "1234567.89");
    EXPECT_EQ(Field(element, "comission"), "1234567.89");
    EXPECT_EQ(Field(element, "repovalue"), "98765432.1");
    EXPECT_EQ(Field(element, "repo2value"), "0.01");
    EXPECT_EQ(Field(element, "items"), "5");
}

TEST(UsTradesMessage, LettersTheServerLeftEmpty) {
    // A zero letter has two outcomes: the parts that are always written show "0", the two optional
    // ones are left out. An unprintable letter counts as given, so it shows as "?" in both groups.
    const struct {
        char letter;
        const char* shown;       // buysell, type and status
        const char* optionalAs;  // settled and clearing_type; "(none)": left out
    } cases[] = {{0, "0", "(none)"}, {'P', "P", "P"}, {'<', "&lt;", "&lt;"}, {'\x01', "?", "?"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.letter));
        CUSTrade u = BondUsTrade();
        u.trade.side = k.letter;
        u.tradeKind = k.letter;
        // The status is a byte while the other parts are characters, hence the cast; it is still
        // written as a letter.
        u.status = static_cast<uint8_t>(k.letter);
        u.settled = k.letter;
        u.clearingType = k.letter;
        TradesCache c;
        c.Put(u);
        TradesHost host;
        const auto texts = Send(host, *c, {u.Key()});
        ASSERT_EQ(texts.size(), 1u);
        // Equal lengths mean that no NUL got into the text, which would cut it short for a reader
        // of C strings.
        EXPECT_EQ(std::strlen(texts[0].c_str()), texts[0].size());
        EXPECT_EQ(Field(texts[0], "buysell"), k.shown);
        EXPECT_EQ(Field(texts[0], "type"), k.shown);
        EXPECT_EQ(Field(texts[0], "status"), k.shown);
        // Field answers "(none)" for an element that is not there, which tells a missing part from
        // an empty one.
        EXPECT_EQ(Field(texts[0], "settled"), k.optionalAs);
        EXPECT_EQ(Field(texts[0], "clearing_type"), k.optionalAs);
    }
}

TEST(UsTradesMessage, MarksAndNotesTheNoteKeepsTheMomentOfTheTradesDay) {
    TradesCache c;
    const CUSTrade bond = BondUsTrade();
    const CUSTrade bare = BareUsTrade();
    c.Put(bond);
    c.Put(bare);

    TradesHost notes;
    notes.notesOn = true;
    // Filed under the bond trade's order number. The bare trade keeps order number 0 and has no
    // note.
    notes.byNumber[5002] = "my note";
    const std::string elements = Inside(Send(notes, *c, {bond.Key(), bare.Key()}), "ustrades");
    // The search starts at the second trade's number, since the first trade does have a brokerref.
    // The `trades` message differs here: it writes the element empty.
    EXPECT_EQ(Field(elements, "brokerref"), "my note");
    // The bare trade has no note: no brokerref at all.
    EXPECT_EQ(elements.find("<brokerref>", elements.find("<tradeno>7002</tradeno>")), std::string::npos);
    ASSERT_FALSE(notes.tradeTimes.empty());
    // The trade date in days is turned into seconds for the note: 19000 times 86400.
    EXPECT_EQ(notes.tradeTimes.front(), "5002 at 1641600000");
    EXPECT_EQ(notes.reports, (std::set<uint32_t>{kPlainClient, kUnionClient}));
    EXPECT_EQ(notes.touched, (std::set<uint32_t>{7}));

    TradesHost off;
    // Even with autopos on and the connection ready, this bond trade marks no client.
    off.autopos = true;
    off.ready = true;
    EXPECT_EQ(Field(Inside(Send(off, *c, {bond.Key()}), "ustrades"), "brokerref"), "usref");
    EXPECT_TRUE(off.tradeTimes.empty());
    EXPECT_TRUE(off.marked.empty());
}

TEST(UsTradesMessage, ATradeThatCannotBeWrittenIsLoggedAndTheOthersStillGo) {
    TradesCache c;
    const CUSTrade first = BareUsTrade(1);
    CUSTrade stranger = BareUsTrade(2);
    stranger.trade.client = kStranger;
    // A bond of the other client, so the second element is known by its secid of 40 and the marks
    // show two clients.
    const CUSTrade third = BondUsTrade(3);
    CUSTrade unknownSecurity = BareUsTrade(5);
    unknownSecurity.trade.secId = kUnknown;
    for (const CUSTrade& u : {first, stranger, third, unknownSecurity}) c.Put(u);

    TradesHost host;
    const std::string elements =
        Inside(Send(host, *c, {first.Key(), stranger.Key(), third.Key(), CTradeKey{4, 'B'}, unknownSecurity.Key()}),
               "ustrades");
    // Field gives the first match, so this also says that trade 1 leads the message.
    EXPECT_EQ(Field(elements, "tradeno"), "1");
    EXPECT_NE(elements.find("</ustrade><ustrade><secid>40</secid><tradeno>3</tradeno>"), std::string::npos) << elements;
    EXPECT_EQ(elements.find("<tradeno>2</tradeno>"), std::string::npos);
    EXPECT_EQ(elements.find("<tradeno>5</tradeno>"), std::string::npos);
    // The lines follow the order of the keys, and the texts name the ustrade, so they can be told
    // from those for own trades.
    EXPECT_EQ(host.logged,
              (std::vector<std::string>{
                  "Exception: callback us trades; err: Trade action on unknown client.; file: SrvDsp:43",
                  "Exception: callback us trades; err: Can't get ustrade from cache; file: SrvDsp:43",
                  "Exception: callback us trades; err: Can't get security from cache matching updated ustrade; "
                  "file: SrvDsp:43",
              }));
    EXPECT_EQ(host.reports, (std::set<uint32_t>{kPlainClient, kUnionClient}));

    TradesHost none;
    // The one trade fails, so no message goes out, not even an empty root.
    EXPECT_TRUE(Send(none, *c, {stranger.Key()}).empty());
    TradesHost empty;
    EXPECT_TRUE(Send(empty, *c, {}).empty());
}

TEST(UsTradesMessage, ATradeThatCameAndChangedInOnePollIsWrittenOnceInItsFinalState) {
    TradesCache c;
    CUSTrade u = BondUsTrade();
    u.status = 'P';
    c.Put(u);
    // The second Put has the same key and takes the place of the first. The message reads the
    // cache when it is sent, so the earlier status P is never seen.
    u.status = 'M';
    c.Put(u);
    TradesHost host;
    const std::string elements = Inside(Send(host, *c, {u.Key(), u.Key()}), "ustrades");
    // The text begins with the first element, so a search from position 1 finds only a second one.
    EXPECT_EQ(elements.find("<ustrade>", 1), std::string::npos) << elements;
    EXPECT_EQ(Field(elements, "status"), "M");
}

TEST(UsTradesMessage, HostileTextsAreEscaped) {
    for (const std::string& text : HostileTexts()) {
        SCOPED_TRACE(text);
        TradesCache c;
        c.cache.Write([&](CacheStores& s) {
            // Board, security and client are replaced with ones carrying the text. No union is put
            // in, as this message has no part for it.
            s.lists.PutBoard(MarketBoardRecord(3, text));
            PutSecurity(s, MarketSecurity(kBond, kKindBond, text, 3, 3));
            PutClient(s, accounttest::Client(kUnionClient, text, 7));
        });
        CUSTrade u = BondUsTrade();
        SetFixedChars(u.trade.brokerRef, text);
        SetFixedChars(u.trade.settleCode, text);
        SetFixedChars(u.cpFirmCode, text);
        // For an empty text the letter is zero, which drops the two optional letters and shows the
        // others as "0".
        const char letter = text.empty() ? 0 : text[0];
        u.tradeKind = letter;
        u.status = static_cast<uint8_t>(letter);
        u.settled = letter;
        u.clearingType = letter;
        c.Put(u);
        // Uses another client, security and board than the hostile trade, so it stays plain and
        // shows that the message goes on correctly after it.
        const CUSTrade second = BareUsTrade();
        c.Put(second);

        // Once with the trade's own reference and once with the note, so both ways into
        // `brokerref` are tried.
        for (const bool notesOn : {false, true}) {
            TradesHost host;
            host.notesOn = notesOn;
            host.byNumber[5002] = text;
            const auto texts = Send(host, *c, {u.Key(), second.Key()});
            ASSERT_EQ(texts.size(), 1u);
            const std::string& xml = texts[0];
            EXPECT_FALSE(HasForbiddenControl(xml)) << xml;
            TiXmlDocument doc;
            std::string error;
            const TiXmlElement* root = ParseMessage(doc, xml, error);
            ASSERT_NE(root, nullptr) << error << "\n" << xml;
            EXPECT_STREQ(root->Value(), "ustrades");
            const TiXmlElement* first = root->FirstChildElement("ustrade");
            ASSERT_NE(first, nullptr) << xml;
            EXPECT_NE(first->NextSiblingElement("ustrade"), nullptr) << xml;
            auto field = [&](const char* name) { return TextOf(first->FirstChildElement(name)); };
            // Absent in both passes: neither an empty reference nor an empty note writes the
            // element.
            if (text.empty())
                EXPECT_EQ(first->FirstChildElement("brokerref"), nullptr);
            else
                EXPECT_EQ(field("brokerref"), ReadBack(text.substr(0, 20)));
            // Each limit counts characters of the server's text before escaping, so a longer text
            // is cut and a shorter one is kept whole.
            EXPECT_EQ(field("settlecode"), ReadBack(text.substr(0, 12)));
            EXPECT_EQ(field("cpfirmid"), ReadBack(text.substr(0, 12)));
            EXPECT_EQ(field("client"), ReadBack(text.substr(0, 12)));
            EXPECT_EQ(field("board"), ReadBack(text.substr(0, 7)));
            EXPECT_EQ(field("seccode"), text.empty() ? std::string(12, '?') : ReadBack(text.substr(0, 25)));
            const std::string shown = text.empty() ? "0" : ReadBack(text.substr(0, 1));
            EXPECT_EQ(field("type"), shown);
            EXPECT_EQ(field("status"), shown);
            // With an empty text these two elements are not in the message, so there is nothing to
            // compare.
            if (!text.empty()) {
                EXPECT_EQ(field("settled"), shown);
                EXPECT_EQ(field("clearing_type"), shown);
            }
        }
    }
}

}  // namespace
