// The change batch's marking of clients and of the markets their records touched.
#include <gtest/gtest.h>

#include "cache/events/MainData.h"
#include "model/Pit.h"
#include "model/SecurityData.h"

using namespace qxa;

namespace {

TEST(MainData, MarkClientReturnsThePreviousMark) {
    CMainData batch;
    // The return value is the mask before this call's bits are ORed in, so 0 on a non-zero mark
    // means the client had none yet.
    EXPECT_EQ(batch.MarkClient(7, kClientNew), 0u);
    EXPECT_EQ(batch.MarkClient(7, kClientChanged), kClientNew);
    EXPECT_EQ(batch.MarkClient(7, kClientDeleted), kClientNew | kClientChanged);
    EXPECT_EQ(batch.m_ClientMarks.at(7), kClientNew | kClientChanged | kClientDeleted);
    // A mark of 0 still creates the client's entry; at() would throw if it did not.
    EXPECT_EQ(batch.MarkClient(8, 0), 0u);
    EXPECT_EQ(batch.m_ClientMarks.at(8), 0u);
}

TEST(MainData, MarkClientMarket) {
    struct Case {
        std::vector<uint32_t> markets;
        uint32_t mask;
    };
    // Market m sets bit (m - 1) mod 32: 1 and 3 give 1 | 4 = 5, 0 wraps to bit 31, and 33 shares
    // bit 0 with market 1. 255 and 256 depart from this and give the low eight bits.
    const Case cases[] = {
        {{1, 3}, 5u}, {{0}, 0x80000000u}, {{33}, 1u}, {{1, 255}, 255u}, {{256}, 255u}, {{255, 2}, 255u | 2u},
    };
    for (const Case& c : cases) {
        // Marks accumulate per client, so each case needs a fresh batch.
        CMainData batch;
        for (uint32_t market : c.markets) batch.MarkClientMarket(9, market);
        EXPECT_EQ(batch.m_ClientMarkets.at(9), c.mask) << c.markets.size();
    }
}

TEST(MainData, AMarketEntryIsMadeOnFirstUseAndNoneForAReservedBoard) {
    CMainData batch;
    CCandleKind minute;
    minute.id = 1;
    minute.period = 60;
    CSymbolData* entry = batch.MarketEntry(5, 2, 3, {minute});
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_values, (std::vector<int32_t>(3, kNoValue)));
    EXPECT_EQ(entry->m_candles.Slots().size(), 1u);
    entry->m_values[0] = 7;
    EXPECT_EQ(batch.MarketEntry(5, 2, 3), entry);  // kept for the rest of the poll
    EXPECT_EQ(entry->m_values[0], 7);
    for (uint16_t reserved : {kBoardNone, kBoardFirst, kBoardPrimary})
        EXPECT_EQ(batch.MarketEntry(6, reserved, 3), nullptr);
    // The refused calls still leave an empty outer entry for 6, hence two entries below.
    EXPECT_EQ(batch.m_MarketData.at(6).Size(), 0u);
    EXPECT_EQ(batch.m_MarketData.size(), 2u);
}

}  // namespace
