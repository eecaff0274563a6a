// The diagnostic dumps: their texts for the cases that are easy to get
// wrong, and that a reader writes one only while both trace bits are set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cache/ops/ClientOps.h"
#include "model/TradeCodes.h"
#include "tradeclient/MarketEventBytes.h"
#include "tradeclient/dumps/TradeDumps.h"
#include "tradeclient/TraceWord.h"

using namespace qxa;
using mdtest::Bytes;
using mdtest::J;
using mdtest::P;
using mdtest::W;
using qxa::test::TraceWord;

namespace {

Bytes U32(uint32_t v) { return J({W(uint16_t(v >> 16)), W(uint16_t(v))}); }
Bytes Modify(int64_t id, uint32_t mask, const Bytes& fields) {
    return mdtest::Sized(16, J({P(id), U32(mask), fields}));
}

}  // namespace

TEST(TradeDumps, BothBitsTurnThemOn) {
    const struct {
        uint32_t flags;
        bool on;
    } cases[] = {{0, false}, {0x001, false}, {0x100, false}, {0x101, true}, {0xFFFFFFFF, true}};
    for (const auto& c : cases) {
        TraceWord word(c.flags);
        EXPECT_EQ(DumpsOn(), c.on) << c.flags;
        const auto run = mdtest::RunMarket(Modify(99, 0x21, J({{2}, P(7)})));
        EXPECT_EQ(run->Logged("Dump UpdateOrder:"), c.on) << c.flags;
        if (c.on) {
            EXPECT_TRUE(
                run->Logged("Dump UpdateOrder:R_ORD_MODIFY 99 !!!NOT FOUND!!!  Mask:0X21 Status:No -> 2 "
                            "Balance:No -> 7"))
                << run->Log();
        }
    }
}

TEST(TradeDumps, Texts) {
    CacheStores s;
    mdtest::FillMarket(s);
    // A group cancel accepted with three orders: the count follows the resume code.
    CTransaction zap;
    zap.kind = TRN_ZAP;
    CTransactionResult accepted;
    accepted.ids = {11, 12, 13};
    std::string text;
    DumpTransaction(s, "trader", zap, &accepted, text, false);
    EXPECT_EQ(text, "trader Transaction:TRN_ZAP  >>> Resume:03 orders:11,12,13");
    DumpTransaction(s, "trader", zap, nullptr, text, false);
    EXPECT_EQ(text, "trader Transaction:TRN_ZAP  No RSP ");
    // A balance of 0 prints nothing after " Bal:"; a condition valid forever.
    CTradeOrder order;
    order.kind = TRN_NEWORDER;
    order.transactionId = 5;
    order.body.secId = mdtest::kUnknown;
    order.body.buySell = kSideBuy;
    order.body.quantity = 3;
    order.body.condition = COND_TIME;
    order.body.validBefore = -1;
    DumpOrder(s, "trader", order, text, false);
    EXPECT_NE(text.find(" Symbol:unknown Client:unknown Buy 3 Bal: Price:"), std::string::npos) << text;
    EXPECT_NE(text.find(" ValidFor:Forever"), std::string::npos) << text;
    EXPECT_NE(text.find(" CondOrder:"), std::string::npos) << text;
    // The change dump prints quantity and balance of 0 as "0", valid-for as a number.
    CTradeOrder changed = order;
    DumpOrderModify(s, &order, changed, 0x20 | 0x80 | 0x800, text, false);
    EXPECT_NE(text.find(" Balance:0 -> 0"), std::string::npos) << text;
    EXPECT_NE(text.find(" ValidFor:4294967295 -> 4294967295"), std::string::npos) << text;
    // The result dump names the kind and the result; a cross adds the new balance.
    DumpTransactionResult(s, "trader", {TRN_NEWORDER, TRR_CROSS, "crossed", 8, true, 4}, text, false);
    EXPECT_EQ(text, "trader TRN_NEWORDER Resume:TRR_CROSS Msg:crossed ID:8 New balance:4");
    DumpOrder(s, "trader", order, text, true);
    EXPECT_EQ(text.find("trader TRN_NEWORDER"), 0u);
}

// The setting: the environment's word, decimal or hexadecimal; none is 0.
TEST(TradeDumps, TheSettingComesFromTheEnvironment) {
    ::setenv("QXA_TS_TRACE_FLAGS", "0x101", 1);
    EXPECT_EQ(TraceFlagsSetting(), 0x101u);
    ::setenv("QXA_TS_TRACE_FLAGS", "257", 1);
    EXPECT_EQ(TraceFlagsSetting(), 257u);
    ::unsetenv("QXA_TS_TRACE_FLAGS");
    EXPECT_EQ(TraceFlagsSetting(), 0u);
}
