// The united limits pushed for a union when the connection asks for them
// (push_u_limits): the union's figures from the local calculation and one
// forts_money line per member, first with the snapshot, then each period.
#include <gtest/gtest.h>

#include <string>

#include "Session.h"

namespace e2e {

using UnitedLimitsTest = SessionTest;

// U001 of the market file (C001 and C002; worked out in PortfolioTest):
// without prices its equity is its money, 1,000,000.00 + 250,000.50, and its
// cover adds C002's derivatives money, VM 1,250.50 and FR -120.00:
// 1,251,131.00; nothing is required, so all of it is free. ALFA's rate, once
// subscribed, adds 500 x 150.25 = 75,125.00 to the equity and 56,343.75 to the
// cover, and requires 14,085.94: free 1,307,474.75 - 14,085.94 = 1,293,388.81.
// vm and finres are those of a derivatives-market money row; C002 is a client
// of the stock market, so its derivatives money counts with its money and no
// such row exists: both 0.
TEST_F(UnitedLimitsTest, TheUnionsLimitsComeWithTheSnapshotAndFollowItsPrices) {
    ConnectReady("<push_u_limits>1</push_u_limits>");
    const std::string members =
        "<forts_money><client>C001</client><union>U001</union><current>1250000.50</current>"
        "<free>1251131.00</free></forts_money>"
        "<forts_money><client>C002</client><union>U001</union><current>1250000.50</current>"
        "<free>1251131.00</free></forts_money></positions>";
    EXPECT_GE(messages.WaitFor({"<positions><united_limits union=\"U001\"><open_equity>1250000.50</open_equity>"
                                "<equity>1250000.50</equity><requirements>0.00</requirements>"
                                "<free>1251131.00</free><vm>0.00</vm><finres>0.00</finres><go>0.00</go>"
                                "</united_limits>" +
                                members}),
              0)
        << Dump();

    const size_t from = messages.Count();
    ASSERT_EQ(Send("<command id=\"subscribe\"><quotations><security><board>TQBR</board><seccode>ALFA</seccode>"
                   "</security></quotations></command>"),
              kSuccess);
    EXPECT_GE(messages.WaitFor({"<united_limits union=\"U001\"><open_equity>1324500.50</open_equity>"
                                "<equity>1325125.50</equity><requirements>14085.94</requirements>"
                                "<free>1293388.81</free><vm>0.00</vm><finres>0.00</finres><go>0.00</go>"
                                "</united_limits>",
                                "<client>C002</client><union>U001</union><current>1325125.50</current>"
                                "<free>1293388.81</free>"},
                               from),
              0)
        << Dump();
}

}  // namespace e2e
