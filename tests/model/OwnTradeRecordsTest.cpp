// The own-trade, US-trade and report records: what identifies a trade, and the
// order record that stands for a report among the orders.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/FixedChars.h"
#include "model/TradeCodes.h"
#include "model/TradeReport.h"
#include "model/TradeTrade.h"
#include "model/USTrade.h"

using namespace qxa;

namespace {

// The key is made of the trade number and the side, so trades that differ in client and price
// still count as the same one. Keys are ordered by number first: 9 with 'S' comes before 10 with
// 'B', though 'S' is the greater letter. A US trade takes its key from the trade inside it.
TEST(OwnTradeRecords, ATradeIsIdentifiedByItsNumberAndSide) {
    CTradeTrade a;
    a.tradeNo = 10;
    a.side = 'B';
    CTradeTrade b = a;
    b.client = 99;
    b.price = 5;
    EXPECT_EQ(a.Key(), b.Key());
    b.side = 'S';
    EXPECT_NE(a.Key(), b.Key());
    EXPECT_LT((CTradeKey{9, 'S'}), (CTradeKey{10, 'B'}));
    CUSTrade u;
    u.trade = a;
    EXPECT_EQ(u.Key(), a.Key());
}

TEST(OwnTradeRecords, AReportStandsAmongTheOrdersWithItsStatusMapped) {
    struct Case {
        uint8_t reportStatus;
        uint8_t orderStatus;
    };
    // A report status can be a number or a letter, and two of them may lead to one order status,
    // as 9 and 'W' do. 'C' maps to removed, not to cancelled. Values without a mapping, such as 8,
    // give 0.
    const Case cases[] = {
        {5, OS_FORWARDING},
        {9, OS_CANCELLED},
        {'W', OS_CANCELLED},
        {10, OS_REMOVED},
        {'C', OS_REMOVED},
        {'M', OS_MATCHED},
        {'O', OS_ACTIVE},
        {'X', 0},
        {0, 0},
        {8, 0},
    };
    CTradeReport r;
    r.transactionId = 42;
    r.secId = 3;
    r.boardId = 2;
    r.reportNo = 123456789012;
    r.time = 3600;
    r.withdrawTime = 7200;
    r.commission = 15;
    SetFixedChars(r.author, "AUTHOR");
    SetFixedChars(r.cpFirmCode, "MC0000000001");
    for (const Case& c : cases) {
        // Just the status changes from row to row; the other fields must come through the same
        // whatever it is.
        r.status = c.reportStatus;
        const CTradeOrder o = OrderFromReport(r);
        EXPECT_EQ(o.status, c.orderStatus) << unsigned{c.reportStatus};
        EXPECT_EQ(o.kind, TRN_NEWREPORT4);
        EXPECT_EQ(o.transactionId, 42u);
        EXPECT_EQ(o.body.secId, 3);
        EXPECT_EQ(o.body.boardId, 2);
        EXPECT_EQ(o.orderNo, 123456789012);
        EXPECT_EQ(o.time, 3600u);
        EXPECT_EQ(o.withdrawTime, 7200u);
        // The report's commission of 15 is not taken over as the order's maximum commission.
        EXPECT_EQ(o.maxCommission, 0);
        EXPECT_EQ(std::string(FixedCharsView(o.author)), "AUTHOR");
        EXPECT_EQ(std::string(FixedCharsView(o.body.cpFirmId)), "MC0000000001");
        // No client was set on the report, and the order shows -1 rather than 0.
        EXPECT_EQ(o.body.client, -1);
        EXPECT_EQ(o.result, "");
    }
}

TEST(OwnTradeRecords, AReportsOrderRecordCarriesItsInOutMarkStatusLettersAndLegs) {
    // Each row gives the report's amounts and values as two parallel arrays, and the legs expected
    // when entry i of both is joined into leg i.
    struct Case {
        const char* what;
        uint8_t inOut;
        char type;
        char kind;
        std::array<int64_t, 4> amounts;
        std::array<uint32_t, 4> values;
        std::array<CReportLeg, 4> legs;
    };
    const Case cases[] = {
        {"nothing set", 0, 0, 0, {}, {}, {}},
        {"in, one leg", 1, 'N', 'P', {700, 0, 0, 0}, {3, 0, 0, 0}, {{{700, 3}, {}, {}, {}}}},
        {"out, four legs, the low byte of each value",
         2,
         'C',
         'R',
         {-1, 1, INT64_MAX, INT64_MIN},
         {0x1FF, 0xFFFFFFFF, 0x100, 0x7F},
         {{{-1, 0xFF}, {1, 0xFF}, {INT64_MAX, 0}, {INT64_MIN, 0x7F}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTradeReport r;
        r.transactionId = 42;
        r.inOut = c.inOut;
        r.reportType = c.type;
        r.reportKind = c.kind;
        // Amounts keep their full signed 64 bits, as INT64_MIN shows, but a leg's value keeps one
        // byte: 0x1FF becomes 0xFF and 0x100 becomes 0.
        r.legAmounts = c.amounts;
        r.legValues = c.values;
        const CTradeOrder o = OrderFromReport(r);
        EXPECT_EQ(o.inOut, c.inOut);
        // The report's type and kind letters go into the first and second status letter, in that
        // order.
        EXPECT_EQ(o.statusLetters[0], c.type);
        EXPECT_EQ(o.statusLetters[1], c.kind);
        for (std::size_t i = 0; i < c.legs.size(); ++i) {
            EXPECT_EQ(o.legs[i].amount, c.legs[i].amount) << i;
            EXPECT_EQ(o.legs[i].value, c.legs[i].value) << i;
        }
        // A blank order record carries none of them.
        CTradeOrder blank = o;
        // The reset is done on a copy, so the converted record itself is left as it was.
        blank.ResetExtension();
        EXPECT_EQ(blank.inOut, 0);
        EXPECT_EQ(blank.legs, (std::array<CReportLeg, 4>{}));
    }
}

}  // namespace
