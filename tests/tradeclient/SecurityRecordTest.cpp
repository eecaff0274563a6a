// The security record of R_SEC_NEW: its fields, the checks against the
// reference lists, the derived fields, the order of the boards and the groups
// of the record's tail that became required on given dates.
#include "tradeclient/records/SecurityRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/CurrencyDict.h"
#include "platform/Cp1251Literal.h"
#include "testserver/SecurityEvents.h"
#include "transport/SocketStream.h"

using namespace qxa;
using namespace qxa::platform::literals;
using testserver::SecNewBoard;
using testserver::SecNewRecord;

namespace {

// Markets 0, 1, 4, 6, 14 with key column 30; types 0 to 17; boards 1 to 8.
ReaderContext Lists(uint32_t systemVersion = 0) {
    // Slot number and id agree in all three lists, and tests rely on their sizes. With 16 markets,
    // 18 types and 9 boards, the ids 16, 18 and 9 are the first ones past the end. Markets such as
    // 2 stay empty but in range, which gives a different failure. Growing a list changes what
    // ListChecksComeInTheirOrder tests.
    ReaderContext l;
    l.markets.resize(16, CMarket::Empty());
    for (uint8_t id : {0, 1, 4, 6, 14}) {
        l.markets[id].id = id;
        l.markets[id].keyColumn = 30;
        l.markets[id].currency = 1;
    }
    l.markets[6].currency = 0;
    l.secTypes.resize(18);
    for (uint8_t id = 0; id < 18; ++id) {
        l.secTypes[id].id = id;
        // Every type offers both bits, so a test that finds 0x40 missing from a decoded record
        // knows the decoder removed it.
        l.secTypes[id].orderOptions = 0x40 | 0x10;
    }
    l.boards.resize(9);
    // Indexed by board id. Board 2 has no bits, 1, 4 and 7 have bit 0 alone, 3, 5 and 8 have bit 0
    // with a further bit, and 6 has 0x400 without bit 0. The tests of board order and signed
    // prices depend on this mix.
    const uint16_t kinds[9] = {0, 0x001, 0x000, 0x009, 0x001, 0x081, 0x400, 0x001, 0x201};
    for (uint16_t id = 1; id < 9; ++id) {
        CBoard& b = l.boards[id];
        b.id = id;
        b.market = 1;
        std::snprintf(b.code.data(), b.code.size(), "B%u", unsigned{id});
        b.kindBits = kinds[id];
        b.kind = 7;
        std::strcpy(b.secondCode.data(), "SC");
        b.flag = 9;
        b.boardType = 2;
    }
    // Stands in for the column lookup: 30 gives 0, 15 gives 3, anything else gives -1. Because 0
    // is a real column here, a miss has to be negative.
    l.columnIndex = [](uint8_t id) { return id == 30 ? 0 : id == 15 ? 3 : -1; };
    l.systemVersion = systemVersion;
    l.now = 1700000000;
    return l;
}

// The baseline that the lists from Lists() accept as it is. Each test changes only the fields it
// is about, so a failure points at that change. It has one primary board and neither the ticker
// nor the tail, so its encoding ends with the zone.
SecNewRecord Share() {
    SecNewRecord r;
    r.secid = 7;
    r.market = 1;
    r.kind = 0;
    r.instrClass = 'x';
    r.code = "ALFA";
    r.shortName = "Alfa";
    r.isin = "RU0000000011";
    r.decimals = 2;
    r.boards = {SecNewBoard{1, 10, 1, 2, 0, 1.0, "T0", 1, 0, ""}};
    r.currencyCode = "RUR";
    return r;
}

// Passes the bytes through a real stream block, so the decoder meets the same limit on its reads
// as in the event loop. A decoding failure leaves as an exception, which the Failure helpers turn
// into text.
CSecurityData Decode(const std::vector<uint8_t>& bytes, const ReaderContext& lists) {
    // The event's size block, as the loop opens it.
    std::vector<uint8_t> framed{uint8_t(bytes.size() >> 8), uint8_t(bytes.size())};
    framed.insert(framed.end(), bytes.begin(), bytes.end());
    framed.push_back(0xEE);  // the next event: never read
    CSocketStream s;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a record.
    EXPECT_TRUE(s.SetExternalData(framed.data(), uint32_t(framed.size())));
    EXPECT_TRUE(s.OpenBlock(false, 2));
    return DecodeSecurityRecord(s, lists);
}

// One version drives both the encoder and the lists. They have to agree, since a board's
// settlement currency is in the bytes only from 618 on and the decoder would otherwise lose its
// place.
CSecurityData Decode(const SecNewRecord& r, uint32_t version = 0) {
    return Decode(testserver::EncodeSecNew(r, version), Lists(version));
}

// Returns the text of the failure, or an empty string when the record was accepted. Only
// runtime_error is caught, so an exception of another kind escapes and fails the test instead of
// passing for a label.
std::string Failure(const std::vector<uint8_t>& bytes, const ReaderContext& lists) {
    try {
        Decode(bytes, lists);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

std::string Failure(const SecNewRecord& r, uint32_t version = 0) {
    return Failure(testserver::EncodeSecNew(r, version), Lists(version));
}

TEST(SecurityRecord, ReadsEveryFieldOfAFullRecord) {
    SecNewRecord r = Share();
    r.priceValue = 12345;
    r.statusFlags = 1;
    r.rateValue = -3;
    r.extraFlags = 2 | 4;
    r.quotesType = 3;
    r.market14Kind = 4;
    r.basePrice = 9999;
    // Low byte first: 0xFF4C as a signed 16-bit number is 65356 - 65536 = -180. The bias is in
    // minutes with the opposite sign, so the offset checked below is 180 * 60 = 10800 seconds, or
    // 3 * 3600.
    r.zone = {0x4C, 0xFF};  // bias -180
    r.micTicker.emplace("XMOS", "ALFA.MM");
    r.tail = SecNewRecord::Tail{555, 19000, "first", "second"};
    const CSecurityData d = Decode(r);
    EXPECT_EQ(d.m_wSymbol, 7);
    EXPECT_EQ(d.m_byMarket, 1);
    EXPECT_EQ(d.m_classLetter, 'E');  // market 1, kind 0
    EXPECT_STREQ(d.m_code.data(), "ALFA");
    EXPECT_STREQ(d.m_shortName.data(), "Alfa");
    EXPECT_STREQ(d.m_isin.data(), "RU0000000011");
    EXPECT_EQ(d.m_defaultDecimals, 2);
    EXPECT_EQ(d.m_priceValue, 12345);
    EXPECT_EQ(d.m_rateValue, -3);
    // The type gives 0x50. Off market 14 the 0x40 goes, 0x10 stays, and the record's flags add
    // bits 0 and 1, which makes 0x13.
    EXPECT_EQ(d.m_orderOptions, 0x10 | 1 | 2);  // bit 6 cleared off market 14
    ASSERT_EQ(d.Pits().size(), 1u);
    EXPECT_EQ(d.Pits()[0].lotSize, 10u);
    // "B1" and "SC" are nowhere in the record. They show that the pit is completed from the list
    // entry found by the board id.
    EXPECT_STREQ(d.Pits()[0].boardCode.data(), "B1");
    EXPECT_STREQ(d.Pits()[0].boardListText.data(), "SC");
    EXPECT_EQ(d.Pits()[0].boardListByte, 7);
    EXPECT_EQ(d.Pits()[0].boardListByte2, 9);
    EXPECT_EQ(d.Pits()[0].boardFlags, 2);
    EXPECT_STREQ(d.m_settleCode.data(), "T0");
    EXPECT_EQ(d.m_currency, CurrencyDictionary().GetIndex("RUR", false));
    EXPECT_EQ(d.Pits()[0].currency, d.m_currency);
    EXPECT_EQ(d.m_quotesType, 3);
    EXPECT_EQ(d.m_market14Kind, 4);
    EXPECT_EQ(d.m_basePrice, 9999);
    EXPECT_EQ(d.m_zoneKey.bias, -180);
    EXPECT_EQ(d.m_timeOffset, 3 * 3600);
    EXPECT_STREQ(d.m_mic.data(), "XMOS");
    EXPECT_STREQ(d.m_ticker.data(), "ALFA.MM");
    EXPECT_EQ(d.m_prevClose, 555);
    EXPECT_EQ(d.m_expiryDate, 19000);
    EXPECT_STREQ(d.m_further1.data(), "first");
    EXPECT_STREQ(d.m_further2.data(), "second");
    // The market's key column 30 is kept as the parameter, and its lookup gives column 0. Only id
    // 15 gives 3 in the lists, so the change column comes from a lookup of 15.
    EXPECT_EQ(d.m_keyParam, 30);
    EXPECT_EQ(d.m_keyColumn, 0);
    EXPECT_EQ(d.m_changeColumn, 3);
}

TEST(SecurityRecord, GoldenBytesOfAShortRecord) {
    // Written out by hand: secid 258, market 1, kind 1, class 'q', code "AB",
    // empty name and ISIN, decimals 0, price 1, flags 0, rate 0, extra flags 0,
    // no board, currency "", quotes type and kind 0, base price 0, zone zeros.
    std::vector<uint8_t> bytes = {0x01, 0x02, 0x01, 0x01, 'q', 'A', 'B', 0x00, 0x00, 0x00, 0x00};
    // Packed numbers of one byte each: 1, then the flags byte, then 0.
    const std::vector<uint8_t> encoded = testserver::EncodeSecNew(
        [] {
            SecNewRecord r;
            r.secid = 258;
            r.market = 1;
            r.kind = 1;
            r.instrClass = 'q';
            r.code = "AB";
            r.priceValue = 1;
            return r;
        }(),
        0);
    // Has to stop the test when it fails, because the next line takes that many bytes from the
    // encoding and would run past its end.
    ASSERT_GE(encoded.size(), bytes.size());
    EXPECT_EQ(std::vector<uint8_t>(encoded.begin(), encoded.begin() + long(bytes.size())), bytes);
    const CSecurityData d = Decode(encoded, Lists());
    EXPECT_EQ(d.m_wSymbol, 258);
    EXPECT_EQ(d.m_classLetter, 'B');
    EXPECT_EQ(d.m_priceValue, 1);
    EXPECT_TRUE(d.Pits().empty());
}

// The received letter is there to tell a replaced letter from a kept one: where market and kind
// have no letter of their own, the record's letter must come through unchanged.
struct ClassCase {
    uint8_t market, kind;
    char received, expected;
};

TEST(SecurityRecord, ClassLetterFollowsMarketAndKind) {
    // The kind alone does not decide: kind 4 becomes 'F' on market 4 but keeps the received 'x' on
    // market 1, while kind 7 is 'I' on both.
    const ClassCase cases[] = {{1, 0, 'x', 'E'},  {1, 1, 'x', 'B'}, {1, 7, 'x', 'I'}, {1, 4, 'x', 'x'},
                               {4, 4, 'x', 'F'},  {4, 5, 'x', 'O'}, {4, 7, 'x', 'I'}, {4, 0, 'x', 'x'},
                               {14, 0, 'z', 'z'}, {6, 1, 'y', 'y'}};
    for (const ClassCase& c : cases) {
        SecNewRecord r = Share();
        r.market = c.market;
        r.kind = c.kind;
        r.instrClass = c.received;
        // The unsigned{} casts make the message show numbers; a uint8_t would be printed as a
        // character.
        EXPECT_EQ(Decode(r).m_classLetter, c.expected) << unsigned{c.market} << "/" << unsigned{c.kind};
    }
}

TEST(SecurityRecord, ListChecksComeInTheirOrder) {
    ReaderContext lists = Lists();
    struct Case {
        uint8_t market, kind;
        uint16_t board;
        const char* label;
    };
    // An id past the end of its list is "not in list", and one that lands on an empty slot is
    // "wrong". The fourth row breaks both rules at once, with empty market 2 and type 18 out of
    // range, so its label shows which check runs first.
    const Case cases[] = {
        {16, 0, 1, "RQ_GET_SECURITIES: m_byMarket not in list"},
        {2, 0, 1, "RQ_GET_SECURITIES: wrong m_byMarket"},  // an empty slot
        {1, 18, 1, "RQ_GET_SECURITIES: m_bySecType not in list"},
        // Both lengths are tested before either id.
        {2, 18, 1, "RQ_GET_SECURITIES: m_bySecType not in list"},
        {1, 0, 9, "RQ_GET_SECURITIES: m_BoardID not in list"},
    };
    for (const Case& c : cases) {
        SecNewRecord r = Share();
        r.market = c.market;
        r.kind = c.kind;
        r.boards[0].id = c.board;
        EXPECT_EQ(Failure(testserver::EncodeSecNew(r, 0), lists), c.label);
    }
    // Empties a slot that is still in range, to reach the "wrong" label for types. The lists stay
    // changed from here on, so this has to follow the loop.
    lists.secTypes[3].id = kNoSecType;
    SecNewRecord r = Share();
    r.kind = 3;
    EXPECT_EQ(Failure(testserver::EncodeSecNew(r, 0), lists), "RQ_GET_SECURITIES: wrong m_bySecType");
    lists.boards[2].id = kNoBoard;
    // Starts from a fresh record, because kind 3 now fails on its type before the board is looked
    // at.
    r = Share();
    r.boards[0].id = 2;
    EXPECT_EQ(Failure(testserver::EncodeSecNew(r, 0), lists), "RQ_GET_SECURITIES: wrong BoardID");
}

TEST(SecurityRecord, KeyColumnOfTheMarket) {
    ReaderContext lists = Lists();
    // No column is found for any id. Market 0 ignores its listed 30, uses 14 and falls back to
    // column 0, while market 1 must fail. The missing change column is no failure and reads back
    // as 255, which is -1 in an unsigned byte.
    lists.columnIndex = [](uint8_t) { return -1; };
    SecNewRecord r = Share();
    r.market = 0;
    const CSecurityData d = Decode(testserver::EncodeSecNew(r, 0), lists);
    EXPECT_EQ(d.m_keyParam, 14);
    EXPECT_EQ(d.m_keyColumn, 0);  // market 0 without column 14: no failure
    EXPECT_EQ(d.m_changeColumn, 255);
    r.market = 1;
    EXPECT_EQ(Failure(testserver::EncodeSecNew(r, 0), lists), "RQ_GET_SECURITIES: invalid Market Keyparam");
}

TEST(SecurityRecord, SecondNameStrikeAndBoardByte) {
    SecNewRecord option = Share();
    option.market = 4;
    option.kind = 5;
    option.statusFlags = 16;
    // For this option the price field carries the strike: 1500 must end up in m_strike and leave
    // m_priceValue at 0.
    option.priceValue = 1500;
    option.derivativesFlags = 4;
    option.underlying = "RI";
    // Set on the board but expected on the security: m_boardByte becomes 6 and the pit's own byte
    // stays 0.
    option.boards[0].boardByte = 6;
    CSecurityData d = Decode(option);
    EXPECT_EQ(std::string(d.m_secondName.data()), "Alfa Call");
    EXPECT_EQ(d.m_strike, 1500);
    EXPECT_EQ(d.m_priceValue, 0);
    EXPECT_STREQ(d.m_baseCode.data(), "RI");
    EXPECT_EQ(d.m_boardByte, 6);
    EXPECT_EQ(d.Pits()[0].boardByte, 0);

    // Replaces the 16 instead of adding to it, so only the flag for the put is set.
    option.statusFlags = 32;
    EXPECT_STREQ(Decode(option).m_secondName.data(), "Alfa Put");

    SecNewRecord bond = Share();
    bond.market = 6;
    ReaderContext lists = Lists();
    // The suffix is compared as Windows-1251 bytes, since the decoded names are in that code page.
    // The english switch of the lists selects "- GB" for the same record.
    EXPECT_EQ(std::string(Decode(testserver::EncodeSecNew(bond, 0), lists).m_secondName.data()),
              std::string(u8"Alfa- ГЦБ"_w1251));
    lists.english = true;
    EXPECT_STREQ(Decode(testserver::EncodeSecNew(bond, 0), lists).m_secondName.data(), "Alfa- GB");
    EXPECT_STREQ(Decode(Share()).m_secondName.data(), "");
}

TEST(SecurityRecord, OrderOptionBitSixOnlyOnMarket14) {
    SecNewRecord r = Share();
    r.market = 14;
    // Market 14 alone does not keep bit 6. With this flag the result is 0x52, but with extra flags
    // 0 the type's 0x40 is dropped here too, leaving 0x10.
    r.extraFlags = 4;  // sets bit 1
    EXPECT_EQ(Decode(r).m_orderOptions, 0x10 | 2 | 64);
    r.extraFlags = 0;
    EXPECT_EQ(Decode(r).m_orderOptions, 0x10);
}

TEST(SecurityRecord, BoardsArePlacedByGroup) {
    // Arrival: non-primary without bit 0 (2), primary (1), bit 0 with 0x8 (3),
    // bit 0 alone (4), bit 0 with 0x200 (8), another bit 0 alone (7).
    SecNewRecord r = Share();
    r.boards.clear();
    for (uint16_t id : {2, 1, 3, 4, 8, 7}) r.boards.push_back(SecNewBoard{id, 1, 1, 2, 0, 1.0, "", 0, 0, ""});
    // Index 1 is board 1, the second to arrive, so its first place in the result can only come
    // from this mark.
    r.boards[1].primary = 1;
    const CSecurityData d = Decode(r);
    std::vector<uint16_t> order;
    for (const CPit& p : d.Pits()) order.push_back(p.m_BoardID);
    // After the primary come the boards with bit 0 alone (4, 7), then 3 and 8 with their further
    // bit, then 2 without bit 0. Boards 4 and 7 keep their order of arrival although 8 came
    // between them.
    EXPECT_EQ(order, (std::vector<uint16_t>{1, 4, 7, 3, 8, 2}));
}

TEST(SecurityRecord, SignedPricesOnMarketOneBoardsWithoutKindsOrWithCcpRepo) {
    SecNewRecord r = Share();
    r.boards = {SecNewBoard{2, 1, 1, 2, 0, 1.0, "", 0, 0, ""}, SecNewBoard{6, 1, 1, 2, 0, 1.0, "", 0, 0, ""},
                SecNewBoard{1, 1, 1, 2, 0, 1.0, "", 0, 0, ""}};
    CSecurityData d = Decode(r);
    // Board 2 has no kind bits and board 6 has 0x400, so both take signed prices; board 1 has bit
    // 0 and does not.
    for (const CPit& p : d.Pits()) EXPECT_EQ(p.signPrice, p.m_BoardID == 1 ? 0 : 1) << p.m_BoardID;
    // The same boards, still listed under market 1, lose the sign once the record is of market 4,
    // so the board's entry does not settle it alone.
    r.market = 4;
    r.kind = 4;
    d = Decode(r);
    for (const CPit& p : d.Pits()) EXPECT_EQ(p.signPrice, 0);
}

TEST(SecurityRecord, SettlementCurrencyFromVersion618) {
    SecNewRecord r = Share();
    r.currencyCode = "USD";
    // The boards arrive in the order in which they are placed, primary 1 first, so the pit indexes
    // below match this list.
    r.boards = {SecNewBoard{1, 1, 1, 2, 0, 1.0, "", 1, 0, "USR"}, SecNewBoard{4, 1, 1, 2, 0, 1.0, "", 0, 0, ""},
                SecNewBoard{7, 1, 1, 2, 0, 1.0, "", 0, 0, "%"}, SecNewBoard{5, 1, 1, 2, 0, 1.0, "", 0, 0, "EUR"}};
    const int32_t rur = CurrencyDictionary().GetIndex("RUR", false);
    const int32_t usd = CurrencyDictionary().GetIndex("USD", false);
    const int32_t eur = CurrencyDictionary().GetIndex("EUR", false);
    CSecurityData d = Decode(r, 618);
    EXPECT_EQ(d.m_currency, usd);
    ASSERT_EQ(d.Pits().size(), 4u);
    EXPECT_EQ(d.Pits()[0].currency, rur);  // "USR" is RUR
    EXPECT_EQ(d.Pits()[1].currency, usd);  // empty: the security's
    EXPECT_EQ(d.Pits()[2].currency, rur);  // "%" is RUR
    EXPECT_EQ(d.Pits()[3].currency, eur);
    // Before 618 the field is not there: every pit takes the security's currency.
    d = Decode(r, 617);
    for (const CPit& p : d.Pits()) EXPECT_EQ(p.currency, usd);
}

TEST(SecurityRecord, CurrencyOfTheMarketAndUnknownCodes) {
    SecNewRecord r = Share();
    r.currencyCode = "";
    // An empty code falls back on the market's entry in the lists: money id 1 gives index 0, and
    // market 6 with id 0 gives -1, no currency.
    EXPECT_EQ(Decode(r).m_currency, 0);  // the market's money id 1
    r.market = 6;                        // a market without a currency
    EXPECT_EQ(Decode(r).m_currency, -1);

    // A code the dictionary does not hold is added only on market 14, and only
    // a code of three capital letters ever is.
    ReaderContext lists = Lists();
    std::vector<std::string> logged;
    lists.log = [&logged](const std::string& line) { logged.push_back(line); };
    r = Share();
    r.statusFlags = 1;
    r.currencyCode = "QQA";
    EXPECT_EQ(Decode(testserver::EncodeSecNew(r, 0), lists).m_currency, -1);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "1:ALFA CurrCode 'QQA' not found.");
    // Has to come before the market 14 run. The dictionary is shared by all callers and keeps what
    // is added, so afterwards "QQA" would be found on any market.
    EXPECT_EQ(CurrencyDictionary().GetIndex("QQA", false), -1);
    r.market = 14;
    const int32_t added = Decode(testserver::EncodeSecNew(r, 0), lists).m_currency;
    EXPECT_GE(added, 8);
    EXPECT_EQ(CurrencyDictionary().GetIndex("QQA", false), added);
    // The market is still 14, where adding is possible, so each refusal is due to the code itself:
    // two have the wrong length, and two have three characters that are not all capital letters.
    for (const char* hostile : {"q<a", "AB", "ABCD", "a\"b"}) {
        r.currencyCode = hostile;
        EXPECT_EQ(Decode(testserver::EncodeSecNew(r, 0), lists).m_currency, -1) << hostile;
        EXPECT_EQ(CurrencyDictionary().GetIndex(hostile, false), -1) << hostile;
    }
}

TEST(SecurityRecord, OnlyABoardsSettlementCurrencyReadsUsrAndPercentAsRur) {
    const int32_t rur = CurrencyDictionary().GetIndex("RUR", false);
    ReaderContext lists = Lists(618);
    std::vector<std::string> logged;
    lists.log = [&logged](const std::string& line) { logged.push_back(line); };
    for (const char* code : {"USR", "%"}) {
        SecNewRecord r = Share();
        r.statusFlags = 1;
        r.currencyCode = code;
        // The same code goes into both fields of one record. The security's must stay unknown (-1)
        // and the board's must become RUR, so the replacement cannot be moved into the common
        // lookup.
        r.boards[0].settleCurrency = code;
        const CSecurityData d = Decode(testserver::EncodeSecNew(r, 618), lists);
        EXPECT_EQ(d.m_currency, -1) << code;
        ASSERT_EQ(d.Pits().size(), 1u);
        EXPECT_EQ(d.Pits()[0].currency, rur) << code;
    }
    // Exactly one line for each code: the security's miss is logged, and the board's replaced code
    // adds nothing.
    EXPECT_EQ(logged, (std::vector<std::string>{"1:ALFA CurrCode 'USR' not found.", "1:ALFA CurrCode '%' not found."}));
}

// One way of shortening a full record. The cut is a plain function pointer, so the lambdas given
// for it cannot capture anything.
struct CutCase {
    const char* name;
    void (*cut)(SecNewRecord&);
    const char* label;  // empty: accepted
};
// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes. It
// has to stay in the namespace of CutCase.
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class DatedGroups : public testing::TestWithParam<CutCase> {};

TEST_P(DatedGroups, RequiredSinceTheirDateOptionalAfter) {
    SecNewRecord r = Share();
    // Fills both optional groups first, so that what is missing afterwards is the work of the cut
    // alone.
    r.micTicker.emplace("M", "T");
    r.tail = SecNewRecord::Tail{1, 2, "a", "b"};
    GetParam().cut(r);
    EXPECT_EQ(Failure(r), GetParam().label);
}

// The currency and type groups fail with the same label and the base price group with its own,
// while the ticker and the tail may be missing. AfterTheZone drops the tail as well, because the
// tail follows the ticker in the record.
INSTANTIATE_TEST_SUITE_P(
    Cuts, DatedGroups,
    testing::Values(CutCase{"AfterTheBoards", [](SecNewRecord& r) { r.currencyGroup = false; },
                            "RQ_GET_SECURITIES: TestEvent (03-07-12)"},
                    CutCase{"AfterTheCurrency", [](SecNewRecord& r) { r.typeGroup = false; },
                            "RQ_GET_SECURITIES: TestEvent (03-07-12)"},
                    CutCase{"AfterTheQuotesType", [](SecNewRecord& r) { r.basePriceGroup = false; },
                            "RQ_GET_SECURITIES: TestEvent (25-12-12)"},
                    CutCase{"WithoutTheBoardsEnd", [](SecNewRecord& r) { r.endBoards = false; },
                            "RQ_GET_SECURITIES: incorrect buffer"},
                    CutCase{"AfterTheZone", [](SecNewRecord& r) { r.micTicker.reset(), r.tail.reset(); }, ""},
                    CutCase{"AfterTheTicker", [](SecNewRecord& r) { r.tail.reset(); }, ""},
                    CutCase{"Whole", [](SecNewRecord&) {}, ""}));

TEST(SecurityRecord, ARecordCutInsideAFieldFailsWithItsGroupsLabel) {
    SecNewRecord r = Share();
    r.micTicker.emplace("M", "T");
    r.tail = SecNewRecord::Tail{1, 2, "a", "b"};
    const std::vector<uint8_t> whole = testserver::EncodeSecNew(r, 0);
    // Cut at every length: each failure is one of the record's labels, never a
    // read past the block.
    for (size_t n = 0; n < whole.size(); ++n) {
        const std::string label = Failure(std::vector<uint8_t>(whole.begin(), whole.begin() + long(n)), Lists());
        if (label.empty()) {
            // Only cuts at a group boundary of the optional tail are accepted.
            SecNewRecord shorter = r;
            // The two accepted lengths are measured by encoding shorter records instead of being
            // written as numbers. The tail goes first, which gives the length up to the ticker,
            // then the ticker, which gives the length up to the zone.
            shorter.tail.reset();
            const size_t atTicker = testserver::EncodeSecNew(shorter, 0).size();
            shorter.micTicker.reset();
            const size_t atZone = testserver::EncodeSecNew(shorter, 0).size();
            EXPECT_TRUE(n == atTicker || n == atZone) << n;
            continue;
        }
        // rfind with position 0 can match only at the start, so this tests that the label begins
        // with the prefix.
        EXPECT_EQ(label.rfind("RQ_GET_SECURITIES: ", 0), 0u) << n << ": " << label;
    }
    EXPECT_TRUE(Failure(whole, Lists()).empty());
}

TEST(SecurityRecord, RecordStaysInsideItsBlock) {
    // The bytes after the block belong to the next event: a record whose size
    // ends before its zone fails, it does not read the next event's bytes.
    SecNewRecord r = Share();
    std::vector<uint8_t> bytes = testserver::EncodeSecNew(r, 0);
    // Without ticker and tail the zone is the last field, so the cut falls there. The size block
    // is written from the shortened bytes, and the 0xEE that Decode puts after them must not be
    // taken for zone data.
    bytes.resize(bytes.size() - 16);
    EXPECT_EQ(Failure(bytes, Lists()), "RQ_GET_SECURITIES: Incorrect buffer (TimeZone)");
}

}  // namespace

namespace {

TEST(SecurityRecord, ABoardWithMoreDecimalsThanPricesCarryIsLeftOut) {
    SecNewRecord r = Share();
    // The fourth value is the decimals: 10 is refused and 9 on the next board is accepted, which
    // marks the limit. Board 7 also shows that a refused board is still read to its end, since the
    // one after it decodes correctly and the record as a whole does not fail.
    r.boards.push_back(SecNewBoard{4, 1, 1, 10, 0, 1.0, "", 0, 0, ""});
    r.boards.push_back(SecNewBoard{7, 1, 1, 9, 0, 1.0, "", 0, 0, ""});
    ReaderContext lists = Lists();
    std::vector<std::string> logged;
    lists.log = [&logged](const std::string& line) { logged.push_back(line); };
    const CSecurityData d = Decode(testserver::EncodeSecNew(r, 0), lists);
    std::vector<uint16_t> boards;
    for (const CPit& p : d.Pits()) boards.push_back(p.m_BoardID);
    EXPECT_EQ(boards, (std::vector<uint16_t>{1, 7}));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "1:ALFA board 4 with 10 decimals refused.");
}

}  // namespace
