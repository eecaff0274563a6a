// The united limits message of a union: its figures, the derivatives money
// row's vm and finres, the member lines and their optional figures, escaped codes.
#include "output/UnitedLimitsMessage.h"

#include <gtest/gtest.h>

#include "model/MarketBits.h"

using namespace qxa;

TEST(UnitedLimitsMessage, TheUnionsFiguresAndOneLinePerMemberWithACode) {
    CUnitedPortfolio p;
    // Differs from `equity`, so the member lines show which one they take: `current` is 1000.50,
    // the equity.
    p.openEquity = 900;
    p.equity = 1000.5;
    p.initReq = 300;
    // The free figure is cover less requirements: 800 - 300 = 500.00.
    p.cover = 800;
    p.go = 250.126;
    CUnitedMoneyRow spot;
    // This row comes first in the list but must be passed over: its vm of 1 and finres of 2 appear
    // nowhere in the message.
    spot.marketBit = MarketToBit(1, kSecTypeNone);
    spot.vm = 1;
    spot.finres = 2;
    CUnitedMoneyRow derivatives;
    derivatives.marketBit = 0x10;
    derivatives.vm = -12.5;
    derivatives.finres = 7;
    CUnitedMoneyRow second = derivatives;
    // Neither added nor preferred: the first derivatives row gives the vm, so -12.50 is expected,
    // not 86.50 or 99.00.
    second.vm = 99;
    p.money = {spot, derivatives, second};
    // The member with the empty code gets no line.
    EXPECT_EQ(UnitedLimitsMessage(p, "U<1>", {"C1", "", "C&2"}),
              "<positions><united_limits union=\"U&lt;1&gt;\"><open_equity>900.00</open_equity>"
              "<equity>1000.50</equity><requirements>300.00</requirements><free>500.00</free><vm>-12.50</vm>"
              "<finres>7.00</finres><go>250.13</go></united_limits>"
              "<forts_money><client>C1</client><union>U&lt;1&gt;</union><current>1000.50</current><free>500.00</free>"
              "</forts_money><forts_money><client>C&amp;2</client><union>U&lt;1&gt;</union><current>1000.50</current>"
              "<free>500.00</free></forts_money></positions>");
}

TEST(UnitedLimitsMessage, ZeroMemberFiguresAreLeftOutAndNoDerivativesRowGivesZeros) {
    CUnitedPortfolio p;
    // Cover equals requirements, so free is exactly zero. The union still shows it as 0.00, while
    // the member line drops both `current` and `free`.
    p.cover = 10;
    p.initReq = 10;
    EXPECT_EQ(UnitedLimitsMessage(p, "U1", {"C1"}),
              "<positions><united_limits union=\"U1\"><open_equity>0.00</open_equity><equity>0.00</equity>"
              "<requirements>10.00</requirements><free>0.00</free><vm>0.00</vm><finres>0.00</finres><go>0.00</go>"
              "</united_limits><forts_money><client>C1</client><union>U1</union></forts_money></positions>");
}
