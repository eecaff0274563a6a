// The securities messages: the children of `security` in their two orders,
// what a security without a board shows, the batch's block, the security details
// message, and hostile server texts in every field, read back by a parser.
#include "output/SecuritiesMessages.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cache/ops/SecurityOps.h"
#include "cache/stores/TSCache.h"
#include "common/CurrencyDict.h"
#include "model/ConnectionData.h"
#include "model/TimeZoneNames.h"
#include "output/BatchOutput.h"
#include "output/Support.h"

using namespace qxa;
using qxa::test::SetText;

namespace {

// Feeds one sample security to the message writers and to the batch output, and mostly reads the
// XML back with TinyXML to compare element order and values. Tests alter a copy of that security
// and write it directly, or put it in a cache and announce its id in a batch. The batch output
// then looks the id up and passes its messages to a recording host, where they pile up over
// successive calls. Raw text is compared where the exact spelling of attributes or of a whole
// message matters.
CPit Pit(uint16_t board, const char* code, uint8_t primary) {
    CPit p;
    p.m_BoardID = board;
    SetText(p.boardCode, code);
    p.lotSize = 10;
    p.minStep = 5;
    p.decimals = 2;
    p.pointCost = 0.25;
    p.primary = primary;
    p.boardKinds = 1;
    p.currency = 0;
    return p;
}

// The sample has default decimals of 4 against the boards' 2, so a value scaled by the wrong
// source is noticed. The primary board is placed second yet ends up at index 0, on which the tests
// that edit MutablePits()[0] rely.
CSecurityData Security(uint16_t secid = 7) {
    CSecurityData s;
    s.m_wSymbol = secid;
    s.m_byMarket = 1;
    SetText(s.m_code, "ALFA");
    SetText(s.m_shortName, "Alfa");
    s.m_classLetter = 'E';
    s.m_currency = 0;
    s.m_status = 1;
    s.m_orderOptions = 0x10 | 0x04 | 0x01;
    s.m_defaultDecimals = 4;
    SetText(s.m_mic, "XMOS");
    SetText(s.m_ticker, "ALFA.MM");
    s.PlacePit(Pit(3, "PSEQ", 0));
    s.PlacePit(Pit(1, "TQBR", 1));
    return s;
}

// The child element names in order.
std::vector<std::string> Children(const std::string& xml) {
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    std::vector<std::string> names;
    // A text without a root gives one marker name, so a failed parse shows up in the comparison
    // instead of ending in a null pointer. A root without children gives an empty list, on which
    // front() is not allowed.
    if (!doc.RootElement()) return {"(not well formed)"};
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
        names.push_back(e->Value());
    return names;
}

// A missing element and an empty one both give "", so a test for absence has to look at Children
// instead. The text is returned as a string of its own because the document it points into ends
// with this function.
std::string Child(const std::string& xml, const char* name) {
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    const TiXmlElement* e = doc.RootElement() ? doc.RootElement()->FirstChildElement(name) : nullptr;
    return e && e->GetText() ? e->GetText() : "";
}

// The first flag lets the security be traded, the second is the market permit: {true, false} turns
// bymarket to "no", {false, false} makes the security inactive.
const SecurityRights kActive{true, true};

TEST(SecurityElement, TheChildrenOfANewSecurityAndOfTheListComeInTheirOrders) {
    const CSecurityData s = Security();
    EXPECT_EQ(Children(WriteNewSecurityXml(s, kActive, nullptr)),
              (std::vector<std::string>{"seccode", "instrclass", "currency", "board", "shortname", "decimals", "market",
                                        "sectype", "opmask", "minstep", "lotsize", "point_cost", "quotestype", "MIC",
                                        "ticker"}));
    // The list puts board first and moves opmask behind point_cost, with sectype and quotestype at
    // the end. The set of elements is the same as above, so just the order tells the two writers
    // apart.
    EXPECT_EQ(Children(WriteListedSecurityXml(s, kActive, nullptr)),
              (std::vector<std::string>{"board", "seccode", "instrclass", "currency", "shortname", "decimals", "market",
                                        "minstep", "lotsize", "point_cost", "opmask", "MIC", "ticker", "sectype",
                                        "quotestype"}));
}

TEST(SecurityElement, ValuesOfThePrimaryBoard) {
    const std::string xml = WriteNewSecurityXml(Security(), kActive, nullptr);
    EXPECT_NE(xml.find("<security secid=\"7\" active=\"true\">"), std::string::npos) << xml;
    EXPECT_EQ(Child(xml, "board"), "TQBR");
    // The board's 2 and not the default 4. The minimum step of 5 is scaled by the same number,
    // which gives 0.05 below.
    EXPECT_EQ(Child(xml, "decimals"), "2");
    EXPECT_EQ(Child(xml, "minstep"), "0.05");
    EXPECT_EQ(Child(xml, "lotsize"), "10");
    EXPECT_EQ(Child(xml, "point_cost"), "0.25");
    EXPECT_EQ(Child(xml, "currency"), "RUR");
    EXPECT_EQ(Child(xml, "sectype"), "SHARE");
    // Compared as raw text, because the order and spelling of the attributes count here and a
    // parser would hide them.
    EXPECT_NE(xml.find("<opmask usecredit=\"yes\" bymarket=\"yes\" nosplit=\"no\" fok=\"no\" ioc=\"yes\" "
                       "immorcancel=\"no\" cancelbalance=\"yes\"/>"),
              std::string::npos)
        << xml;
    // Without the market permit "bymarket" is "no"; not tradeable: inactive, no opmask.
    EXPECT_NE(WriteNewSecurityXml(Security(), {true, false}, nullptr).find("bymarket=\"no\""), std::string::npos);
    const std::string inactive = WriteNewSecurityXml(Security(), {false, false}, nullptr);
    EXPECT_NE(inactive.find("active=\"false\""), std::string::npos);
    EXPECT_EQ(inactive.find("opmask"), std::string::npos);
}

TEST(SecurityElement, ASecurityWithoutABoard) {
    CSecurityData s;
    s.m_wSymbol = 9;
    s.m_byMarket = 1;
    s.m_defaultDecimals = 3;
    // Announced: nothing at all. Listed: the element with what it has.
    EXPECT_EQ(WriteNewSecurityXml(s, kActive, nullptr), "");
    const std::string listed = WriteListedSecurityXml(s, kActive, nullptr);
    // Nothing that needs a board is written: no minstep, lotsize, point_cost or opmask. The board
    // and seccode elements stay even so.
    EXPECT_EQ(Children(listed), (std::vector<std::string>{"board", "seccode", "instrclass", "shortname", "decimals",
                                                          "market", "sectype", "quotestype"}));
    EXPECT_EQ(Child(listed, "seccode"), "????????????");
    // With no board to ask, the decimals fall back to the security's default.
    EXPECT_EQ(Child(listed, "decimals"), "3");
    // Inactive although kActive grants both rights: the rights alone do not make a security
    // active.
    EXPECT_NE(listed.find("active=\"false\""), std::string::npos);
}

TEST(SecurityElement, TheZoneNameInCdata) {
    CTimeZoneNames names([](const TimeZoneRecord&, char* name, size_t size) {
        // The "]]>" inside the name would close the CDATA section early and let the rest through
        // as markup.
        std::snprintf(name, size, "%s", "Russian Standard Time]]><x/>");
        return true;
    });
    CSecurityData s = Security();
    s.m_zoneKey.bias = -180;
    const std::string xml = WriteNewSecurityXml(s, kActive, &names);
    // The zone name goes ahead of seccode. The tests that pass no names object get no such
    // element.
    EXPECT_EQ(Children(xml).front(), "sec_tz");
    EXPECT_EQ(Child(xml, "sec_tz"), "Russian Standard Time");  // cut before the CDATA's end
}

class HostileTexts : public testing::TestWithParam<const char*> {};

TEST_P(HostileTexts, EveryServerTextIsEscapedAndReadsBack) {
    const std::string hostile = GetParam();
    CSecurityData s = Security();
    // The texts are cut to a length before they are stored, and the expectations below repeat the
    // same lengths, so a changed length must be changed in both places. A cut can split an entity:
    // the first text cut to 5 is "<a>&a", which must still come back as those five characters.
    SetText(s.m_code, hostile.substr(0, 25).c_str());
    SetText(s.m_shortName, hostile.substr(0, 30).c_str());
    SetText(s.m_mic, hostile.substr(0, 5).c_str());
    SetText(s.m_ticker, hostile.substr(0, 25).c_str());
    // Stored uncut, so a text added to the list below must fit the full name field as a whole.
    SetText(s.m_fullName, hostile.c_str());
    SetText(s.m_specShortName, hostile.substr(0, 9).c_str());
    SetText(s.m_isin, hostile.substr(0, 12).c_str());
    SetText(s.m_regNumber, hostile.substr(0, 20).c_str());
    s.m_classLetter = hostile[0];
    // Clearing the field first removes the sample's code. The copy takes at most 7 bytes and adds
    // no terminator, so for the five characters of "a>b<c" the zeros left behind end the text.
    s.MutablePits()[0].boardCode.fill(0);
    std::memcpy(s.MutablePits()[0].boardCode.data(), hostile.data(), std::min<size_t>(7, hostile.size()));
    for (const std::string& xml :
         {WriteNewSecurityXml(s, kActive, nullptr), WriteListedSecurityXml(s, kActive, nullptr)}) {
        // An assertion that stops the test, since the values below mean nothing once the parse has
        // failed.
        ASSERT_NE(Children(xml).front(), "(not well formed)") << xml;
        EXPECT_EQ(Child(xml, "seccode"), hostile.substr(0, 25));
        EXPECT_EQ(Child(xml, "shortname"), hostile.substr(0, 30));
        EXPECT_EQ(Child(xml, "MIC"), hostile.substr(0, 5));
        EXPECT_EQ(Child(xml, "ticker"), hostile.substr(0, 25));
        EXPECT_EQ(Child(xml, "board"), hostile.substr(0, 7));
        // The class is a single character, so for some texts the whole value is one "<", "&" or
        // quote that needs escaping by itself.
        EXPECT_EQ(Child(xml, "instrclass"), hostile.substr(0, 1));
    }
    // The second argument becomes the secid attribute, so the same text is tried inside quotes as
    // well as between tags.
    const std::string info = WriteSecInfoMessage(s, hostile);
    ASSERT_NE(Children(info).front(), "(not well formed)") << info;
    EXPECT_EQ(Child(info, "secname"), hostile);
    EXPECT_EQ(Child(info, "pname"), hostile.substr(0, 9));
    EXPECT_EQ(Child(info, "isin"), hostile.substr(0, 12));
    EXPECT_EQ(Child(info, "regnumber"), hostile.substr(0, 20));
    TiXmlDocument doc;
    doc.Parse(info.c_str());
    EXPECT_EQ(doc.RootElement()->Attribute("secid"), hostile);
}

// The texts cover tags, both kinds of quotes, the ends of CDATA and of the message's own element,
// and the start of a comment. "&lt;&#x41;&" must read back as typed, not as "<A&". TinyXML
// condenses white space by default, so a text with double spaces, or with a space at the end of a
// cut, would not compare equal.
INSTANTIATE_TEST_SUITE_P(Texts, HostileTexts,
                         testing::Values("<a>&amp;</a>", "\"quoted\"'single'", "]]><!--", "&lt;&#x41;&", "a>b<c",
                                         "</sec_info><x y=\"1\">"));

TEST(SecInfo, TheDetailChildrenWhenSet) {
    CSecurityData s = Security();
    SetText(s.m_fullName, "Alfa Industries");
    SetText(s.m_specShortName, "ALFA-P");
    // Dates are day numbers counted from 1970-01-01. 19782 is the leap day, and 19783, the coupon
    // date below, must be the first of March.
    s.m_expiryDate = 19782;  // 2024-02-29
    s.m_clearingPrice = 12345;
    s.m_futBuyDeposit = 150000;
    s.m_couponValue = 2550;
    s.m_couponDate = 19783;
    s.m_couponPeriod = 182;
    s.m_faceValue = 100000;
    const std::string xml = WriteSecInfoMessage(s, "7");
    // Details that were not set, such as minprice or sell_deposit, leave no element, and a share
    // has no lot_volume.
    EXPECT_EQ(Children(xml), (std::vector<std::string>{"secname", "seccode", "market", "pname", "mat_date",
                                                       "clearing_price", "buy_deposit", "coupon_value", "coupon_date",
                                                       "coupon_period", "facevalue", "point_cost"}));
    EXPECT_EQ(Child(xml, "mat_date"), "29.02.2024");
    EXPECT_EQ(Child(xml, "coupon_date"), "01.03.2024");
    EXPECT_EQ(Child(xml, "clearing_price"), "123.45");
    // Amounts are whole hundredths here: 150000 becomes 1500.00, and the zeros are kept.
    EXPECT_EQ(Child(xml, "buy_deposit"), "1500.00");
    EXPECT_EQ(Child(xml, "coupon_value"), "25.50");
    EXPECT_EQ(Child(xml, "facevalue"), "1000.00");
    EXPECT_NE(xml.find("<sec_info secid=\"7\">"), std::string::npos);

    // The option fields go on a fresh sample, so the details set above cannot affect them.
    CSecurityData option = Security();
    option.m_bySecType = kKindOption;
    option.m_putCall = 'C';
    option.m_derivFlags = 0x02;
    const std::string o = WriteSecInfoMessage(option, "7");
    EXPECT_EQ(Child(o, "put_call"), "C");
    EXPECT_EQ(Child(o, "opt_type"), "M");
}

TEST(SecInfo, EveryChildInItsOrder) {
    CSecurityData s = Security();
    // The option kind is needed for put_call, opt_type and lot_volume to appear together with the
    // rest. The deposits named for futures are written for it too, so they do not depend on the
    // kind in this message.
    s.m_bySecType = kKindOption;
    SetText(s.m_fullName, "Alfa call");
    SetText(s.m_specShortName, "ALFA-C");
    s.m_expiryDate = 19782;  // 2024-02-29
    s.m_clearingPrice = 10150;
    s.m_minPrice = 9000;
    s.m_maxPrice = 11000;
    s.m_futBuyDeposit = 150000;
    s.m_futSellDeposit = 160000;
    s.m_optSellDeposit = 170000;
    s.m_optBuyDeposit = 180000;
    s.m_couponValue = 2550;
    s.m_couponDate = 19783;
    s.m_couponPeriod = 182;
    s.m_faceValue = 100000;
    s.m_putCall = 'C';
    // Accrued interest belongs to the board and not to the security; 1234 is shown as 12.34.
    s.MutablePits()[0].accruedInt = 1234;
    // A different field from m_optBuyDeposit above, in spite of the similar name: this one is the
    // source of bgo_buy.
    s.m_optBuyerDeposit = 12345;
    SetText(s.m_isin, "RU000ALFA01");
    SetText(s.m_regNumber, "1-01-00001-A");
    s.m_buyBackPrice = 10150;
    s.m_buyBackDate = 19784;
    SetText(s.m_currencyCode, "RUR");
    // The element needs the code and the index together. The code "RUR" given here is shown as
    // "RUB" in currencyid, whereas the currency element of the securities messages shows "RUR".
    s.m_currency = CurrencyDictionary().GetIndex("RUR", false);
    const std::string xml = WriteSecInfoMessage(s, "7");
    EXPECT_EQ(Children(xml),
              (std::vector<std::string>{"secname",        "seccode",    "market",       "pname",       "mat_date",
                                        "clearing_price", "minprice",   "maxprice",     "buy_deposit", "sell_deposit",
                                        "bgo_c",          "bgo_nc",     "coupon_value", "coupon_date", "coupon_period",
                                        "facevalue",      "put_call",   "opt_type",     "accruedint",  "point_cost",
                                        "bgo_buy",        "lot_volume", "isin",         "regnumber",   "buybackprice",
                                        "buybackdate",    "currencyid"}));
    EXPECT_EQ(Child(xml, "bgo_buy"), "123.45");
    EXPECT_EQ(Child(xml, "lot_volume"), "10");
    EXPECT_EQ(Child(xml, "buybackprice"), "101.50");  // the decimals kept, as the face value shows them
    // The same 10150 as the buy-back price, but a market price drops its trailing zeros.
    EXPECT_EQ(Child(xml, "clearing_price"), "101.5");
    // This date has no leading zero in the day and uses slashes, unlike mat_date and coupon_date,
    // which are written as 29.02.2024.
    EXPECT_EQ(Child(xml, "buybackdate"), "2/03/2024");
    EXPECT_EQ(Child(xml, "currencyid"), "RUB");
    EXPECT_EQ(Child(xml, "accruedint"), "12.34");
}

TEST(SecInfo, TheLotVolumeOfFuturesOnBondsFuturesAndOptionsAsStored) {
    struct Case {
        uint8_t kind;
        uint8_t market;
        bool boards;
        const char* lot;  // null: no element
    };
    // The kind decides whether the element appears, and the market does not change its value: a
    // future on market 4 shows the stored 10 here, while the pits message shows 1 for that market.
    // kKindOption17 gets no element although kKindOption does.
    const Case cases[] = {{3, 1, true, "10"},
                          {kKindFuture, 4, true, "10"},
                          {kKindOption, 5, true, "10"},
                          {kKindShare, 1, true, nullptr},
                          {kKindBond, 1, true, nullptr},
                          {kKindOption17, 4, true, nullptr},
                          {kKindFuture, 4, false, nullptr}};
    for (const Case& c : cases) {
        CSecurityData s = Security();
        s.m_bySecType = c.kind;
        s.m_byMarket = c.market;
        // The lot size is held by the boards, so without them even a future has nothing to show.
        if (!c.boards) s.MutablePits().clear();
        const std::string xml = WriteSecInfoMessage(s, "7");
        const std::vector<std::string> children = Children(xml);
        // Presence is checked apart from the value, because Child gives "" for a missing element.
        const bool has = std::find(children.begin(), children.end(), "lot_volume") != children.end();
        EXPECT_EQ(has, c.lot != nullptr) << xml;
        if (c.lot) {
            EXPECT_EQ(Child(xml, "lot_volume"), c.lot) << xml;
        }
    }
}

TEST(SecInfo, TheBuyBackPriceTakesThePrimaryPitsDecimals) {
    // No pit is primary: prices take the first pit's decimals, the buy-back price
    // (like the face value) the security's default ones.
    CSecurityData s = Security();
    for (CPit& pit : s.MutablePits()) pit.primary = 0;
    s.m_defaultDecimals = 4;
    s.m_clearingPrice = 10150;
    // The raw values are chosen for four decimals: 1015000 gives 101.5000 and 10000000 gives
    // 1000.0000. With the first board's two decimals the buy-back price would read 10150.00.
    s.m_buyBackPrice = 1015000;
    s.m_faceValue = 10000000;
    const std::string xml = WriteSecInfoMessage(s, "7");
    EXPECT_EQ(Child(xml, "clearing_price"), "101.5");
    EXPECT_EQ(Child(xml, "buybackprice"), "101.5000");
    EXPECT_EQ(Child(xml, "facevalue"), "1000.0000");
}

TEST(SecInfo, AnUnshownDateOrCurrencyIsLeftOut) {
    CSecurityData s = Security();
    s.m_buyBackDate = -3;              // no date text
    SetText(s.m_currencyCode, "XYZ");  // a code the dictionary lacks
    // Code and index both fail to name a currency here; the second half of the test restores a
    // valid index and empties the code instead.
    s.m_currency = -1;
    const std::vector<std::string> children = Children(WriteSecInfoMessage(s, "7"));
    EXPECT_EQ(std::count(children.begin(), children.end(), "buybackdate"), 0);
    EXPECT_EQ(std::count(children.begin(), children.end(), "currencyid"), 0);
    SetText(s.m_currencyCode, "");  // none named: no element even for a known index
    s.m_currency = CurrencyDictionary().GetIndex("RUR", false);
    const std::vector<std::string> none = Children(WriteSecInfoMessage(s, "7"));
    EXPECT_EQ(std::count(none.begin(), none.end(), "currencyid"), 0);
}

TEST(BatchOutputSecurities, OneMessageForTheHeldNewSecuritiesAndNoneWithoutThem) {
    CConnectionData record;
    CTSCache cache(&record);
    ASSERT_TRUE(cache.Write([&](CacheStores& s) { return PutSecurity(s, Security(7)); }));
    CSecurityData boardless;
    boardless.m_wSymbol = 8;
    ASSERT_TRUE(cache.Write([&](CacheStores& s) { return PutSecurity(s, boardless); }));
    test::RecordingHost host;
    CBatchOutput output(host, cache);
    // The batch is reused and grows with each step, holding 99, then 99 and 8, then 99, 8 and 7.
    // The host is not cleared in between, so the message counts are running totals: 0, 1, 3.
    CMainData batch;
    CNewSecurity item;
    item.secid = 99;  // not held
    batch.m_NewSecurities.push_back(item);
    output.OnCallbackAtom(batch, 0);
    EXPECT_TRUE(host.messages.empty());

    item.secid = 8;  // held, but without a board: the message holds no element
    batch.m_NewSecurities.push_back(item);
    output.OnCallbackAtom(batch, 0);
    // A held security without a board also brings no pits message, so the total is one and not
    // two.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "<securities></securities>");

    item.secid = 7;
    batch.m_NewSecurities.push_back(item);
    output.OnCallbackAtom(batch, 0);
    // This call added two messages, the securities at index 1 and the boards at index 2. The ids
    // 99 and 8 are still in the batch and add nothing to either.
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_EQ(Children(host.messages[1].text), (std::vector<std::string>{"security"}));
    // Then the boards of the held one, the primary board first.
    EXPECT_EQ(host.messages[2].text,
              "<pits><pit seccode=\"ALFA\" board =\"TQBR\"><market>1</market><decimals>2</decimals>"
              "<minstep>0.05</minstep><lotsize>10</lotsize><point_cost>0.25</point_cost></pit>"
              "<pit seccode=\"ALFA\" board =\"PSEQ\"><market>1</market><decimals>2</decimals>"
              "<minstep>0.05</minstep><lotsize>10</lotsize><point_cost>0.25</point_cost></pit></pits>");
    EXPECT_EQ(host.messages[2].kind, 0);
}

TEST(BatchOutputPits, OneMessageForTheBoardsOfEveryAnnouncedSecurityInTheirOrder) {
    CConnectionData record;
    CTSCache cache(&record);
    CSecurityData future = Security(9);
    future.m_byMarket = 4;  // the derivatives markets show a lot of 1
    SetText(future.m_code, "F<&>");
    ASSERT_TRUE(cache.Write([&](CacheStores& s) { return PutSecurity(s, Security(7)); }));
    ASSERT_TRUE(cache.Write([&](CacheStores& s) { return PutSecurity(s, future); }));
    test::RecordingHost host;
    CBatchOutput output(host, cache);
    CMainData batch;
    // The order 9, 99, 7 is neither sorted nor the order in which the cache was filled, so the
    // result shows that the batch's order is followed. The unknown 99 in the middle must not stop
    // the 7 after it.
    for (const uint16_t secid : {9, 99, 7}) {
        CNewSecurity item;
        item.secid = secid;
        batch.m_NewSecurities.push_back(item);
    }
    output.OnCallbackAtom(batch, 0);
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(Children(host.messages[0].text), (std::vector<std::string>{"security", "security"}));
    const std::string pits = host.messages[1].text;
    TiXmlDocument doc;
    doc.Parse(pits.c_str());
    ASSERT_TRUE(doc.RootElement()) << pits;
    EXPECT_STREQ(doc.RootElement()->Value(), "pits");
    std::vector<std::string> seen;
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        // The parser decodes the attribute, so the code stored as "F<&>" must come back unchanged.
        // The future's lot reads 1 although its boards hold 10.
        seen.push_back(std::string(e->Value()) + " " + e->Attribute("seccode") + " " + e->Attribute("board") + " " +
                       e->FirstChildElement("market")->GetText() + " " + e->FirstChildElement("lotsize")->GetText());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"pit F<&> TQBR 4 1", "pit F<&> PSEQ 4 1", "pit ALFA TQBR 1 10",
                                              "pit ALFA PSEQ 1 10"}));

    // A poll that announces nothing the cache holds sends neither message.
    host.messages.clear();
    CMainData unknown;
    CNewSecurity item;
    item.secid = 99;
    unknown.m_NewSecurities.push_back(item);
    output.OnCallbackAtom(unknown, 0);
    EXPECT_TRUE(host.messages.empty());
}

TEST(AllSecurities, EveryHeldSecurityByMarketAndCode) {
    CConnectionData record;
    CTSCache cache(&record);
    // Unlike the batch output, which stays silent when it finds nothing, this message is written
    // even for an empty cache.
    EXPECT_EQ(WriteAllSecuritiesMessage(cache, nullptr), "<securities></securities>");
    CSecurityData b = Security(2);
    SetText(b.m_code, "BETA");
    CSecurityData a = Security(5);
    CSecurityData z = Security(1);
    z.m_byMarket = 4;
    SetText(z.m_code, "AAAA");
    for (const CSecurityData& s : {b, a, z})
        ASSERT_TRUE(cache.Write([&](CacheStores& stores) { return PutSecurity(stores, s); }));
    TiXmlDocument doc;
    doc.Parse(WriteAllSecuritiesMessage(cache, nullptr).c_str());
    std::vector<std::string> ids;
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
        ids.push_back(e->Attribute("secid"));
    // Market 1 comes before market 4, and within it ALFA before BETA. Sorting by id would give 1,
    // 2, 5, sorting by code alone 1, 5, 2, and the order of insertion is 2, 5, 1, so none of these
    // can pass by chance.
    EXPECT_EQ(ids, (std::vector<std::string>{"5", "2", "1"}));
}

}  // namespace
