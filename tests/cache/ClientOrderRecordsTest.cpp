// The client-facing order and stop-order records: the language of the texts,
// the bounds of every copy, the figures and the lists of what changed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "OrderFixture.h"
#include "cache/events/ClientOrderRecords.h"
#include "common/ProcessSwitches.h"
#include "platform/Cp1251Literal.h"

using namespace qxa;
using namespace qxa::test;
using namespace qxa::platform::literals;

namespace {

// Sets the language of the client texts for one test.
class Language {
public:
    // The old value is saved in the initialiser list, before the body overwrites the switch. The
    // switch is shared by the whole process, so objects of this class must nest: the destructor
    // puts back what it found, also when an assertion leaves the test early.
    explicit Language(uint32_t language) : m_saved(LanguageSwitch.load()) { LanguageSwitch = language; }
    ~Language() { LanguageSwitch = m_saved; }

private:
    uint32_t m_saved;
};

// The text holds the English part, a form feed and the Russian part. Mode 0 takes the part after
// the form feed, mode 1 the one before it, and mode 2 copies the text whole. The result is 0 when
// a part was picked and 1 when the text came back as it was.
TEST(ExtractLangPart, PicksTheLanguage) {
    struct Case {
        const char* text;
        int32_t mode;
        const char* expected;
        int32_t result;
    };
    // In mode 0 a closed bracket at the start is kept and joined to the second part: "(12)
    // English\fRussian" gives "(12)Russian", without the space. An unclosed bracket is no prefix
    // and is dropped with the first part. A leading "!" switches the choice off and stays in the
    // text.
    const Case cases[] = {
        {"(12) English\fRussian", 0, "(12)Russian", 0},
        {"(12) English\fRussian", 1, "(12) English", 0},
        {"(12) English\fRussian", 2, "(12) English\fRussian", 1},
        {"[7]A\fB", 0, "[7]B", 0},
        {"English\fRussian", 0, "Russian", 0},
        {"!English\fRussian", 0, "!English\fRussian", 1},
        {"One language", 0, "One language", 1},
        {"(open English\fRussian", 0, "Russian", 0},
        {"", 1, "", 1},
    };
    for (const Case& c : cases) {
        char out[64];
        EXPECT_EQ(ExtractLangPart(sizeof out, c.text, out, c.mode), c.result) << c.text << " " << c.mode;
        EXPECT_STREQ(out, c.expected) << c.text << " " << c.mode;
    }
    EXPECT_EQ(ExtractLangPart(std::string("(1) E\fR"), 0), "(1)R");
}

TEST(ExtractLangPart, NeverWritesPastTheBuffer) {
    const std::string english(40, 'E');
    // The four shapes make different pieces too long for the buffer: the first part, the bracket
    // prefix, a text without a separator, and one that "!" keeps whole.
    const std::string texts[] = {english + "\fR", "(" + english + ")\f" + english, english, "!" + english};
    for (const std::string& text : texts) {
        for (const int32_t mode : {0, 1, 2}) {
            char out[16];
            // The function is told of 8 bytes while the array has 16. The upper half keeps its "#"
            // marks unless something is written past the limit, and a length of at most 7 leaves
            // room for the terminator.
            std::memset(out, '#', sizeof out);
            ExtractLangPart(8, text.c_str(), out, mode);
            EXPECT_LE(std::strlen(out), 7u) << text << " " << mode;
            for (size_t i = 8; i < sizeof out; ++i) ASSERT_EQ(out[i], '#') << "written past the buffer, mode " << mode;
        }
    }
}

class ClientOrderRecords : public ::testing::Test {
protected:
    void SetUp() override { FillOrderCache(s); }

    // Converts in the two steps the records need: Order2WEB fills the working record from the
    // cache, then FillWebOrder turns that into the flat one. EXPECT is used because ASSERT cannot
    // stand in a function that returns a value.
    CWebOrder Flat(const CTradeOrder& order) {
        tagCWebOrder working;
        EXPECT_TRUE(Order2WEB(s, order, working, nullptr));
        CWebOrder flat;
        FillWebOrder(s, working, flat);
        return flat;
    }

    CacheStores s;
};

TEST_F(ClientOrderRecords, ValidityTextsOfAConditionalOrderInTheUsersLanguage) {
    // The condition is what brings the validity texts: the plain order at the end of the test has
    // none and gets two empty texts.
    CTradeOrder order = MakeOrder({.id = 1, .condition = 1});
    // 0 stands for the end of the session and -1 for an order valid until it is cancelled.
    order.body.validBefore = 0;
    {
        // The switch has to be set before Flat is called, since the language is chosen during the
        // conversion and the flat record holds finished text.
        Language russian(0);
        const CWebOrder flat = Flat(order);
        EXPECT_EQ(FixedCharsView(flat.validBeforeText), u8"До конца сессии"_w1251);
        EXPECT_EQ(FixedCharsView(flat.validAfterText), u8"Немедленно"_w1251);
        order.body.validBefore = -1;
        EXPECT_EQ(FixedCharsView(Flat(order).validBeforeText), u8"До отмены"_w1251);
    }
    {
        Language english(1);
        // The order still has the -1 from the block above, hence "Till cancel" first.
        EXPECT_EQ(FixedCharsView(Flat(order).validBeforeText), "Till cancel");
        order.body.validBefore = 0;
        EXPECT_EQ(FixedCharsView(Flat(order).validBeforeText), "Till end session");
        EXPECT_EQ(FixedCharsView(Flat(order).validAfterText), "Immediately");
    }
    const CWebOrder plain = Flat(MakeOrder({.id = 2}));
    EXPECT_EQ(FixedCharsView(plain.validBeforeText), "");
    EXPECT_EQ(FixedCharsView(plain.validAfterText), "");
}

TEST_F(ClientOrderRecords, OrderFigures) {
    CTradeOrder order = MakeOrder({.id = 1, .price = 12345, .status = 2, .balance = 3, .orderNo = 77});
    order.body.value = 12345;
    order.body.quantity = 10;
    // Two separate bits, 2 and 32, each shown in a field of its own below.
    order.body.flags = 2 | 32;
    tagCWebOrder working;
    ASSERT_TRUE(Order2WEB(s, order, working, nullptr));
    EXPECT_DOUBLE_EQ(working.base.value, 123.45);
    EXPECT_DOUBLE_EQ(working.base.price, 123.45);  // two decimals on the board
    EXPECT_EQ(working.base.closed, 1);
    EXPECT_EQ(working.base.active, 0);
    EXPECT_EQ(working.base.notByMarket, 1);
    EXPECT_EQ(working.base.flag2Set, 1);
    EXPECT_EQ(working.base.flag32, 1);
    EXPECT_EQ(working.base.totalQuantity, 10u);
    EXPECT_EQ(FixedCharsView(working.base.secCode), "SBER");
    EXPECT_EQ(FixedCharsView(working.base.boardCode), "TQBR");
    EXPECT_EQ(FixedCharsView(working.base.clientCode), "C1");
    EXPECT_EQ(FixedCharsView(working.base.unionCode), "U10");

    // The largest signed 32-bit quantity together with a hidden part would not fit that type. The
    // total comes out as 1999999999, so it is capped and does not wrap to a negative number.
    order.body.quantity = 2147483647;
    order.body.hidden = 1;
    ASSERT_TRUE(Order2WEB(s, order, working, nullptr));
    EXPECT_EQ(working.base.totalQuantity, 1999999999u);

    // A client that is not held does not stop the conversion; its code becomes question marks. A
    // security that is not held does, and Order2WEB returns false.
    CTradeOrder stranger = MakeOrder({.id = 2, .client = 55});
    ASSERT_TRUE(Order2WEB(s, stranger, working, nullptr));
    EXPECT_EQ(FixedCharsView(working.base.clientCode), "?????");
    stranger.body.secId = 999;
    EXPECT_FALSE(Order2WEB(s, stranger, working, nullptr));
}

TEST_F(ClientOrderRecords, AnOrderWithoutAStoredValueOnMarketFourIsValuedFromQuantityAndPrice) {
    PutSecurity(s, Record(8, 4, "RIZ5", "Futures", {4}));
    CTradeOrder order = MakeOrder({.id = 1, .price = 15000, .board = 4});
    order.body.secId = 8;
    // A stored value of 0 makes Order2WEB work the value out from the security. With a value set,
    // as in OrderFigures, the stored one is used.
    order.body.value = 0;
    tagCWebOrder working;
    ASSERT_TRUE(Order2WEB(s, order, working, nullptr));
    const CSecurity* security = s.securities.Get(8);
    // The 10 must equal the quantity that MakeOrder gives when none is named. The result is in
    // hundredths, like a stored value.
    const double expected = static_cast<double>(security->GetOrderValue(4, 10, 15000, false, true, 0)) / 100.0;
    EXPECT_DOUBLE_EQ(working.base.value, expected);
    // Without this the test would also pass if both sides were zero.
    EXPECT_NE(working.base.value, 0.0);
}

TEST_F(ClientOrderRecords, TheResultTextIsCutToItsField) {
    CTradeOrder order = MakeOrder({.id = 1});
    // Both parts are longer than the field, so the cut is needed whichever language is chosen;
    // English takes the part before the form feed.
    order.result = std::string(600, 'x') + "\f" + std::string(600, 'y');
    Language english(1);
    const CWebOrder flat = Flat(order);
    // 511 characters are left because the last byte of the field is kept for the terminator.
    // Building the string from a bare pointer relies on that terminator.
    EXPECT_EQ(std::string(flat.result.data()), std::string(511, 'x'));
}

TEST_F(ClientOrderRecords, StopFigures) {
    CTradeStop stop = MakeStop(5, 1);
    stop.body.slPresent = 1;
    stop.body.slQuantity = 5000;
    stop.body.slActivationPrice = 1050;
    stop.body.tpPresent = 0;
    // This quantity and the extremum below are set although the take-profit part is marked absent.
    // Both must come out as 0, so a leftover number is not shown to the client.
    stop.body.tpQuantity = 7;
    stop.extremum = 999;
    tagCWebStop working;
    ASSERT_TRUE(Stop2WEB(s, stop, working, nullptr));
    EXPECT_DOUBLE_EQ(working.base.slQuantity, 50.0);  // a percentage
    EXPECT_DOUBLE_EQ(working.base.slActivationPrice, 10.5);
    EXPECT_DOUBLE_EQ(working.base.tpQuantity, 0.0);  // no take-profit part
    EXPECT_DOUBLE_EQ(working.extremum, 0.0);
    EXPECT_EQ(working.base.active, 1);
    // The unit decides the scale: as a percentage 5000 is in hundredths and gives 50.0, in lots it
    // is taken as it stands.
    stop.body.slQuantityInLots = 1;
    ASSERT_TRUE(Stop2WEB(s, stop, working, nullptr));
    EXPECT_DOUBLE_EQ(working.base.slQuantity, 5000.0);

    CWebStop flat;
    FillWebStop(s, working, flat, kSec);
    EXPECT_EQ(flat.transactionId, 5u);
    EXPECT_EQ(FixedCharsView(flat.base.clientCode), "C1");

    // Stricter than for orders: a stop of a client that is not held is refused, where Order2WEB
    // puts question marks.
    stop.body.client = 55;
    EXPECT_FALSE(Stop2WEB(s, stop, working, nullptr));
}

// The versions map is the memory between calls. The first call lists orders 1 and 2 and notes
// their versions, the second finds nothing newer, and storing order 1 again brings back that order
// alone.
TEST_F(ClientOrderRecords, ChangedOnlyListsReturnWhatChangedSinceTheLastCall) {
    PutOrder(s, 0, MakeOrder({.id = 1}), nullptr);
    PutOrder(s, 0, MakeOrder({.id = 2, .status = 2}), nullptr);
    PutOrder(s, 0, MakeOrder({.id = 3, .kind = 7}), nullptr);  // a report is not listed
    std::map<uint32_t, int32_t> versions;
    CWebQuery query;
    query.id = 1;
    query.changedOnly = 1;
    // The query holds a pointer, so the map belongs to the caller and must outlive the calls. A
    // caller with a fresh map gets the full list again.
    query.versions = &versions;
    std::vector<CWebOrder> out;
    ASSERT_TRUE(GetWebOrders(s, query, out));
    EXPECT_EQ(out.size(), 2u);
    out.clear();
    ASSERT_TRUE(GetWebOrders(s, query, out));
    EXPECT_TRUE(out.empty());
    PutOrder(s, 0, MakeOrder({.id = 1, .balance = 4}), nullptr);
    ASSERT_TRUE(GetWebOrders(s, query, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].base.transactionId, 1u);
    EXPECT_EQ(out[0].base.balance, 4u);

    // An order that leaves the listed states is forgotten, so that it comes again when it returns.
    query.includeClosed = 0;
    // Order 2 has changed, but its status 2 means closed and closed orders are now left out. Order
    // 1 is unchanged, so the list is empty.
    PutOrder(s, 0, MakeOrder({.id = 2, .status = 2, .balance = 1}), nullptr);
    out.clear();
    ASSERT_TRUE(GetWebOrders(s, query, out));
    EXPECT_TRUE(out.empty());
    // Had the entry stayed, the order could return to the list with a version already noted and be
    // taken for unchanged.
    EXPECT_EQ(versions.count(2), 0u);
}

// Clients 1 and 2 belong to union 10 and client 3 does not, so the union query finds two of the
// three orders, and the stop of client 2.
TEST_F(ClientOrderRecords, ListsByUnionAndClientSet) {
    PutOrder(s, 0, MakeOrder({.id = 1, .client = 1}), nullptr);
    PutOrder(s, 0, MakeOrder({.id = 2, .client = 2}), nullptr);
    PutOrder(s, 0, MakeOrder({.id = 3, .client = 3}), nullptr);
    PutStopOrder(s, 0, MakeStop(4, 1, 0, 2), nullptr);
    std::vector<CWebOrder> orders;
    CWebQuery query;
    query.id = 10;
    query.unionMode = 1;
    ASSERT_TRUE(GetWebOrders(s, query, orders));
    EXPECT_EQ(orders.size(), 2u);
    std::vector<CWebStop> stops;
    ASSERT_TRUE(GetWebStops(s, query, stops));
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].transactionId, 4u);

    std::set<uint32_t> clients{3};
    // Here the set of clients chooses the orders, and no id is given.
    CWebQuery bySet;
    bySet.clients = &clients;
    orders.clear();
    ASSERT_TRUE(GetWebOrders(s, bySet, orders));
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].base.transactionId, 3u);

    // An id that is not held, of a client or of a union, makes the call return false. This differs
    // from a held client without news, where the call returns true with an empty list.
    CWebQuery unknown;
    unknown.id = 55;
    orders.clear();
    EXPECT_FALSE(GetWebOrders(s, unknown, orders));
    EXPECT_TRUE(orders.empty());
    unknown.id = 99;
    unknown.unionMode = 1;
    EXPECT_FALSE(GetWebOrders(s, unknown, orders));
    std::vector<tagCWebStop> details;
    CWebQuery client2;
    client2.id = 2;
    // Gives the working records, tagCWebStop, for the same kind of query that GetWebStops answers
    // with flat ones.
    ASSERT_TRUE(GetWebStopDetails(s, client2, details));
    EXPECT_EQ(details.size(), 1u);
}

}  // namespace
