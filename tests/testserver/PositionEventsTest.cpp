// The position events and the holdings and limits replies the test server
// sends, byte for byte as written out by hand from their layouts: packed
// numbers (the low four bits, the sign and the count of further bytes in the
// first byte, the rest least significant first), big-endian words, texts
// ended by a zero byte.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "testserver/HoldingsReplies.h"
#include "testserver/PositionEvents.h"

using namespace qxa;
using namespace qxa::testserver;

namespace {

using Bytes = std::vector<uint8_t>;

TEST(PositionEvents, MoneyPositionEndsItsRegistersWith7BeforeVersion617) {
    ClientAssetEvent e;
    e.client = 1;
    AssetRegister all;  // every figure, in mask order
    all.number = 0;
    all.mask = 0x3F;
    all.opening = 1;
    all.balance = 2;
    all.bought = 3;
    all.sold = 4;
    all.moneyOut = 5;
    all.moneyIn = 6;
    AssetRegister t0;
    t0.number = 1;
    t0.mask = 0x0D;  // opening, bought, sold
    t0.opening = 100000;
    t0.bought = 2500;
    t0.sold = 0;
    e.registers = {all, t0};
    e.currency = "RUR";
    EXPECT_EQ(EncodeClientAsset(e, 0),
              (Bytes{0x3B, 0x00, 0x19,                                // code 59, size 25
                     0x10,                                            // client 1
                     0xFF, 0xFF,                                      // money
                     0x00, 0x3F, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60,  // register 0, six figures
                     0x01, 0x0D, 0x02, 0x6A, 0x18,                    // register 1: opening 100000
                     0x41, 0x9C, 0x00,                                // bought 2500, sold 0
                     0x07,                                            // end of the registers
                     0x04, 0x52, 0x55, 0x52, 0x00}));                 // header: currency "RUR"
    EXPECT_EQ(EncodeClientAsset(e, 616), EncodeClientAsset(e, 0));
}

TEST(PositionEvents, SecurityPositionEndsWith255FromVersion617AndMayCarryRegister7) {
    ClientAssetEvent e;
    e.client = 300;
    e.security = 1;
    AssetRegister t0;
    t0.number = 1;
    t0.mask = 0x01;
    t0.opening = 500;
    AssetRegister w;
    w.number = 7;
    w.mask = 0x01;
    w.opening = 1;
    e.registers = {t0, w};
    e.commission = -150;
    e.averagePrice = "150.25";
    EXPECT_EQ(EncodeClientAsset(e, 617), (Bytes{0x3B, 0x00, 0x16,        // size 22
                                                0xC1, 0x12,              // client 300
                                                0x00, 0x01,              // security 1
                                                0x01, 0x01, 0x41, 0x1F,  // register 1: opening 500
                                                0x07, 0x01, 0x10,        // register 7: 1
                                                0xFF,                    // end of the registers
                                                0x03,                    // header: commission, price
                                                0x69, 0x09,              // commission -150
                                                0x31, 0x35, 0x30, 0x2E, 0x32, 0x35, 0x00}));  // "150.25"
}

TEST(PositionEvents, TheEndMarkerCannotBeARegisterButANumberAbove7GoesOut) {
    ClientAssetEvent e;
    e.client = 1;
    e.security = 2;
    e.registers = {AssetRegister{}};
    e.registers[0].number = 7;  // the end marker before 617
    EXPECT_THROW(EncodeClientAsset(e, 0), std::invalid_argument);
    e.registers[0].number = 255;
    EXPECT_THROW(EncodeClientAsset(e, 617), std::invalid_argument);
    // Register 8 (the header's number in a client's change list) as a faulty server sends it.
    e.registers[0].number = 8;
    e.registers[0].mask = 0x01;
    e.registers[0].opening = 5;
    EXPECT_EQ(EncodeClientAsset(e, 617), (Bytes{0x3B, 0x00, 0x08, 0x10, 0x00, 0x02, 0x08, 0x01, 0x50, 0xFF, 0x00}));
}

TEST(PositionEvents, MembershipOperationsInitialPositionAndSession) {
    EXPECT_EQ(EncodeClientBelongs(3, 2, true), (Bytes{0x3C, 0x30, 0x20, 0x01}));
    EXPECT_EQ(EncodeClientBelongs(3, 2, false), (Bytes{0x3C, 0x30, 0x20, 0x00}));
    EXPECT_EQ(EncodeOperations(2, 5, -1), (Bytes{0x45, 0x20, 0x00, 0x05, 0x18}));
    EXPECT_EQ(EncodeInitialPosition(1, 1, 500), (Bytes{0x6C, 0x10, 0x00, 0x01, 0x41, 0x1F}));
    EXPECT_EQ(EncodeInitialPosition(1, 258, -300), (Bytes{0x6C, 0x10, 0x01, 0x02, 0xC9, 0x12}));
    EXPECT_EQ(EncodeDerivativesSession(5), (Bytes{0x6B, 0x50}));
    EXPECT_EQ(EncodeDepoChange(17, 2), (Bytes{0x32, 0x11, 0x01, 0x02}));  // client 17, kind 2
    // Client 4000000000 goes as the packed 32-bit -294967296.
    EXPECT_EQ(EncodeMoneyChange(4000000000u, 1), (Bytes{0x33, 0x0C, 0x80, 0x4D, 0x19, 0x01, 0x01}));
}

TEST(PositionEvents, DerivativesMoneyHasAOneByteSizeAndOnlyThePresentValues) {
    EXPECT_EQ(EncodeDerivativesMoney({2, 125050, 3000000, -12000}),
              (Bytes{0x6D, 0x0C,              // code 109, size 12
                     0x20, 0x07,              // client 2, all three
                     0xA2, 0x87, 0x1E,        // variation margin 125050
                     0x03, 0x6C, 0xDC, 0x02,  // margin requirement 3000000
                     0x0A, 0xEE, 0x02}));     // financial result -12000
    EXPECT_EQ(EncodeDerivativesMoney({2, std::nullopt, std::nullopt, -12000}),
              (Bytes{0x6D, 0x05, 0x20, 0x04, 0x0A, 0xEE, 0x02}));
}

TEST(HoldingsReplies, MoneyBlockThenRecordsThenTheEnd) {
    HoldingsMoney money{100, 0, 0, 0, 0, 0, 0, 0};
    HoldingRecord r;
    r.client = 2;
    r.security = 5;
    r.startNet = 3;
    r.todayBuy = 1;
    r.totalNet = 4;
    r.varMargin = -1;
    r.extra1 = 9;  // not sent without flag word bit 2
    EXPECT_EQ(HoldingsPageBytes(0, money, {r}, true),
              (Bytes{0x41, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // money block: 100, then 0s
                     0x20, 0x00, 0x05,                                      // client 2, security 5
                     0x30, 0x10, 0x00, 0x40, 0x00, 0x00,                    // startnet 3 … opensells 0
                     0x18,                                                  // varmargin -1
                     0x00,                                                  // no parts
                     0x18}));                                               // the end: -1
}

TEST(HoldingsReplies, ExtrasAndEveryPartWithoutTheEnd) {
    HoldingRecord r;
    r.client = 1;
    r.security = 4;
    r.extra1 = 1;
    r.extra2 = 2;
    r.extra3 = 3;
    r.extra4 = 4;
    r.extra5 = 5;
    r.parts = 0x0F;
    r.expirationPos = 6;
    r.expirationExtra = 7;
    r.extra6 = 8;
    r.optionMargin = 9;
    r.netto = 10;
    r.sellSpotLimit = 11;
    r.usedSellSpotLimit = 12;
    r.kgo = 13;
    EXPECT_EQ(HoldingsPageBytes(2, std::nullopt, {r}, false),
              (Bytes{0x10, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // client, security, six 0s
                     0x10, 0x20,                                            // extra 1, 2
                     0x00,                                                  // varmargin
                     0x30, 0x40, 0x50,                                      // extra 3, 4, 5
                     0x0F, 0x60, 0x70, 0x80, 0x90,                          // parts, expiration 6 and 7, 8, 9
                     0xA0, 0xB0, 0xC0, 0xD0}));                             // netto … kgo
    // A negative expiration position carries no expiration extra.
    HoldingRecord n;
    n.client = 1;
    n.security = 4;
    n.parts = 0x01;
    n.expirationPos = -1;
    n.expirationExtra = 7;
    EXPECT_EQ(HoldingsPageBytes(0, std::nullopt, {n}, false),
              (Bytes{0x10, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x18}));
}

TEST(LimitsReplies, TheFlagWordDecidesTheFields) {
    LimitRecord a;
    a.client = 1;
    a.cbpLimit = 1;  // none of these without flag bits
    LimitRecord b;
    b.client = 2;
    EXPECT_EQ(LimitsPageBytes(0, {a, b}, true), (Bytes{0x10, 0x20, 0x18}));
    EXPECT_EQ(LimitsPageBytes(0, {}, true), (Bytes{0x18}));

    LimitRecord full;
    full.client = 1;
    full.cbpLimit = 1;
    full.cbpUsed = 2;
    full.cbpPlanned = 3;
    full.fobVarMargin = 4;
    full.coverage = 0x0102;
    full.liquidity = 5;
    for (size_t i = 0; i < full.amounts.size(); ++i) full.amounts[i] = static_cast<int64_t>(i + 1);
    EXPECT_EQ(LimitsPageBytes(6, {full}, true),
              (Bytes{0x10,                                            // client 1
                     0x10, 0x20, 0x30, 0x40,                          // cbplimit … fob_varmargin
                     0x01, 0x02,                                      // coverage
                     0x50,                                            // liquidity
                     0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80,  // profit … 15 amounts
                     0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 0x18}));
    // Bit 2 alone: the four credit figures only.
    EXPECT_EQ(LimitsPageBytes(2, {full}, false), (Bytes{0x10, 0x10, 0x20, 0x30, 0x40}));
}

}  // namespace
