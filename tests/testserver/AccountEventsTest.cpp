// The account events the test server sends, byte for byte as written out by
// hand from their layouts: packed numbers (low four bits, sign and the count of
// further bytes in the first byte, the rest least significant first),
// big-endian words, texts ended by a zero byte.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "testserver/AccountEvents.h"

using namespace qxa;
using namespace qxa::testserver;

namespace {

using Bytes = std::vector<uint8_t>;

ClientRecord FullClient() {
    ClientRecord c;
    c.id = 7;
    c.code = "C1";
    c.name = "not sent";
    c.secondCode = "Ivanov";
    c.flags = 3;
    c.kind = 1;
    c.market = 1;
    c.derivativesAccount = "FUT01";
    c.accountType = 0;
    c.currency = 1;
    c.marginPercent = 100;
    c.category = 2;
    c.unionId = 10;
    c.classFilter = "(SB";
    c.routingScheme = 1;
    return c;
}

TEST(AccountEvents, NewClientGolden) {
    EXPECT_EQ(EncodeClient(FullClient()),
              (Bytes{0x02, 0x00, 0x1F,                          // code, size 31
                     0x70,                                      // id 7
                     0x43, 0x31, 0x00,                          // "C1"
                     0x49, 0x76, 0x61, 0x6E, 0x6F, 0x76, 0x00,  // "Ivanov"
                     0x03, 0x01, 0x01,                          // flags, kind, market
                     0x46, 0x55, 0x54, 0x30, 0x31, 0x00,        // "FUT01"
                     0x00, 0x01, 0x00, 0x64, 0x02,              // account type, money id, margin 100, category
                     0xA0,                                      // union 10
                     0x28, 0x53, 0x42, 0x00,                    // class filter "(SB"
                     0x01}));                                   // routing scheme

    // An id above 2^31 goes as the negative 32-bit value; the defaults; an older
    // server's record ends after the union id or after the class filter.
    ClientRecord c;
    c.id = 4000000000u;
    c.code = "C";
    const Bytes head{0x0C, 0x80, 0x4D, 0x19, 0x01,  // -294967296
                     0x43, 0x00, 0x00,              // "C", no second code
                     0x01, 0x00, 0xFF,              // may trade, spot, any market
                     0x00, 0x00, 0x01,              // no derivatives account, account type 0, money id 1
                     0x00, 0x64, 0x00, 0x00};       // margin 100, no category, no union
    Bytes cut{0x02, 0x00, 0x12};
    cut.insert(cut.end(), head.begin(), head.end());
    EXPECT_EQ(EncodeClient(c, ClientTail::None), cut);
    Bytes withFilter{0x02, 0x00, 0x13};
    withFilter.insert(withFilter.end(), head.begin(), head.end());
    withFilter.push_back(0x00);
    EXPECT_EQ(EncodeClient(c, ClientTail::ClassFilter), withFilter);
}

TEST(AccountEvents, ClientUpdateAndWithdrawalGolden) {
    ClientChange some;
    some.id = 7;
    some.flags = 6;
    some.unionId = 9;
    some.marginPercent = 150;
    some.category = 3;
    some.bitsWithoutField = 0x20;
    // Mask 0xC032, then the fields in bit order: flags, union, margin, category.
    EXPECT_EQ(ClientChangeMask(some), 0xC032u);
    EXPECT_EQ(EncodeClientUpdate(some), (Bytes{0x12, 0x70, 0x22, 0x03, 0x0C, 0x06, 0x90, 0x00, 0x96, 0x03}));

    ClientChange all;
    all.id = 7;
    all.secondCode = "X";
    all.flags = 1;
    all.market = 2;
    all.derivativesAccount = "D";
    all.unionId = 0;
    all.kind = 4;
    all.currency = 3;
    all.marginPercent = 0x0102;
    all.category = 5;
    EXPECT_EQ(EncodeClientUpdate(all), (Bytes{0x12, 0x70, 0xF2, 0x01, 0x0F,  // mask 0xF01F
                                              0x58, 0x00, 0x01, 0x02, 0x44, 0x00, 0x00, 0x04, 0x03, 0x01, 0x02, 0x05}));

    ClientChange none;
    none.id = 7;
    EXPECT_EQ(EncodeClientUpdate(none), (Bytes{0x12, 0x70, 0x00}));
    ClientChange clash;
    clash.bitsWithoutField = 0x10;  // the union's bit carries a field
    EXPECT_THROW(EncodeClientUpdate(clash), std::invalid_argument);

    EXPECT_EQ(EncodeClientWithdrawal(7), (Bytes{0x13, 0x70}));
    EXPECT_EQ(EncodeClientWithdrawal(300), (Bytes{0x13, 0xC1, 0x12}));
}

TEST(AccountEvents, UnionsCategoriesTemplatesAndDoubleLegGolden) {
    EXPECT_EQ(EncodeClientCategory(CategoryRecord{1, 5}), (Bytes{0x62, 0x01, 0x05}));
    EXPECT_EQ(EncodeUnionCategory(CategoryRecord{2, 6}), (Bytes{0x67, 0x02, 0x06}));
    EXPECT_EQ(EncodeUnion(UnionRecord{10, "U1", "Union one", 2}),
              (Bytes{0x68, 0xA0, 0x55, 0x31, 0x00, 0x55, 0x6E, 0x69, 0x6F, 0x6E, 0x20, 0x6F, 0x6E, 0x65, 0x00, 0x02}));
    EXPECT_EQ(EncodeTemplateUpdate({4, 9}), (Bytes{0x69, 0x04, 0x09, 0xFF}));
    EXPECT_EQ(EncodeTemplateUpdate({}), (Bytes{0x69, 0xFF}));
    EXPECT_THROW(EncodeTemplateUpdate({255}), std::invalid_argument);
    DoubleLegEvent d;
    d.security = 5;
    d.board = 4;
    d.firstSecurity = 6;
    d.firstBoard = 4;
    d.secondSecurity = 7;
    d.secondBoard = 4;
    EXPECT_EQ(EncodeDoubleLeg(d),
              (Bytes{0x66, 0x00, 0x0D, 0x00, 0x00, 0x05, 0x00, 0x04, 0x00, 0x06, 0x00, 0x04, 0x00, 0x07, 0x00, 0x04}));
}

TEST(AccountEvents, VenuesFamiliesAndRoutingSchemesGolden) {
    EXPECT_EQ(EncodeVenue(VenueRecord{7, "X", "Y"}), (Bytes{0x5D, 0x07, 0x58, 0x00, 0x59, 0x00}));
    EXPECT_EQ(EncodeFamilyMember(1, FamilyMember{"RI", 100, -5}),
              (Bytes{0x6F, 0x00, 0x01, 0x52, 0x49, 0x00, 0x41, 0x06, 0x58}));
    EXPECT_EQ(EncodeEndOfFamilies(1, "RTS"), (Bytes{0x70, 0x00, 0x01, 0x52, 0x54, 0x53, 0x00}));
    EXPECT_EQ(EncodeEndOfFamily(FamilyEndEvent{1, "RI", 2, ""}),
              (Bytes{0x71, 0x00, 0x01, 0x52, 0x49, 0x00, 0x20, 0x00}));
    RoutingSchemeRecord scheme{1, {{1, "DMA", "Direct"}, {2, "ALGO", "Algorithms"}}};
    EXPECT_EQ(EncodeRoutingScheme(scheme),
              (Bytes{0x74, 0x01,                                                              // scheme 1
                     0x01, 0x44, 0x4D, 0x41, 0x00, 0x44, 0x69, 0x72, 0x65, 0x63, 0x74, 0x00,  // 1 "DMA" "Direct"
                     0x02, 0x41, 0x4C, 0x47, 0x4F, 0x00,                                      // 2 "ALGO"
                     0x41, 0x6C, 0x67, 0x6F, 0x72, 0x69, 0x74, 0x68, 0x6D, 0x73, 0x00,        // "Algorithms"
                     0xFF}));
    EXPECT_EQ(EncodeRoutingScheme(RoutingSchemeRecord{3, {}}), (Bytes{0x74, 0x03, 0xFF}));
    EXPECT_EQ(EncodeClearRoutingSchemes(), (Bytes{0x74, 0xFF}));
    EXPECT_THROW(EncodeRoutingScheme(RoutingSchemeRecord{255, {}}), std::invalid_argument);
}

// What a client names comes before it: venues, schemes, families, categories,
// unions, then the clients, each list in its order.
TEST(AccountEvents, SnapshotOrder) {
    AccountsModel a;
    a.venues = {VenueRecord{1, "V", "Venue"}};
    a.routingSchemes = {RoutingSchemeRecord{1, {{1, "R", "Route"}}}};
    a.families = {FamilyRecord{2, "T", {FamilyMember{"A", 1, 2}, FamilyMember{"B", 3, 4}}}};
    a.clientCategories = {CategoryRecord{1, 5}};
    a.unionCategories = {CategoryRecord{2, 6}};
    a.unions = {UnionRecord{10, "U1", "", 2}};
    ClientRecord second = FullClient();
    second.id = 8;
    const std::vector<EventBytes> events = AccountSnapshotEvents(a, {FullClient(), second});
    std::vector<uint8_t> codes;
    for (const EventBytes& e : events) codes.push_back(e.at(0));
    EXPECT_EQ(codes, (Bytes{93, 116, 111, 111, 112, 98, 103, 104, 2, 2}));
    EXPECT_EQ(events[3], EncodeFamilyMember(2, FamilyMember{"B", 3, 4}));
    EXPECT_EQ(events[9], EncodeClient(second));
}

}  // namespace
