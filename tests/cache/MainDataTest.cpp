// The change batch's marking of clients and of the markets their records touched.
#include <gtest/gtest.h>

#include "cache/MainData.h"

using namespace qxa;

namespace {

TEST(MainData, MarkClientReturnsThePreviousMark) {
    CMainData batch;
    EXPECT_EQ(batch.MarkClient(7, kClientNew), 0u);
    EXPECT_EQ(batch.MarkClient(7, kClientChanged), kClientNew);
    EXPECT_EQ(batch.MarkClient(7, kClientDeleted), kClientNew | kClientChanged);
    EXPECT_EQ(batch.m_ClientMarks.at(7), kClientNew | kClientChanged | kClientDeleted);
    EXPECT_EQ(batch.MarkClient(8, 0), 0u);
    EXPECT_EQ(batch.m_ClientMarks.at(8), 0u);
}

TEST(MainData, MarkClientMarket) {
    struct Case {
        std::vector<uint32_t> markets;
        uint32_t mask;
    };
    const Case cases[] = {
        {{1, 3}, 5u}, {{0}, 0x80000000u}, {{33}, 1u}, {{1, 255}, 255u}, {{256}, 255u}, {{255, 2}, 255u | 2u},
    };
    for (const Case& c : cases) {
        CMainData batch;
        for (uint32_t market : c.markets) batch.MarkClientMarket(9, market);
        EXPECT_EQ(batch.m_ClientMarkets.at(9), c.mask) << c.markets.size();
    }
}

}  // namespace
