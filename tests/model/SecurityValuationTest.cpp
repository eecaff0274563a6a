// Price steps, order and position values, currency texts, trading rights and the
// currency codes the server's texts may name.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "common/CurrencyDict.h"
#include "model/CurrencyCode.h"
#include "model/DecimalScale.h"
#include "model/FixedChars.h"
#include "model/SecurityData.h"

using namespace qxa;

namespace {

// Fills a primary order pit with a lot of 10 and a point cost of 0.5, so that lot and cost each
// leave a visible factor in an expected value. A minStep of 0 means no fixed step, which makes the
// pit use the price band.
CPit Pit(uint16_t id, int32_t minStep = 0, uint32_t lot = 10, double pointCost = 0.5, int32_t accrued = 0) {
    CPit pit;
    pit.m_BoardID = id;
    pit.boardKinds = kBoardKindOrder;
    pit.primary = 1;
    pit.minStep = minStep;
    pit.lotSize = lot;
    pit.pointCost = pointCost;
    pit.accruedInt = accrued;
    return pit;
}

// The security has this one pit, placed as board 1 in the tests, so asking for board 9 exercises
// the path where no pit is found.
CSecurityData Security(uint8_t market, uint8_t kind, const CPit& pit) {
    CSecurityData s;
    s.m_wSymbol = 1;
    s.m_byMarket = market;
    s.m_bySecType = kind;
    EXPECT_TRUE(s.PlacePit(pit));
    return s;
}

TEST(PitSteps, ThePriceBandWithoutAFixedStep) {
    const CPit band = Pit(1);
    // Two thresholds apply. The step for checking becomes 100 at 10000, the step for shifting only
    // at 10100, and in between they differ. IsPriceOnStep uses the checking step, so 10050 is
    // refused with a remainder of 50 while 10000 passes.
    struct Case {
        uint32_t price;
        int32_t shiftStep, checkStep;
        bool onStep;
    } cases[] = {{9999, 1, 1, true},     {10000, 1, 100, true},   {10050, 1, 100, false},
                 {10099, 1, 100, false}, {10100, 100, 100, true}, {10150, 100, 100, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(band.GetStep(c.price, false), c.shiftStep) << c.price;
        EXPECT_EQ(band.GetStep(c.price, true), c.checkStep) << c.price;
        EXPECT_EQ(band.IsPriceOnStep(int32_t(c.price)), c.onStep) << c.price;
    }
    // A fixed step ignores the band: 10050 is a multiple of 5 and passes, though the band would
    // refuse it.
    const CPit fixed = Pit(1, 5);
    EXPECT_EQ(fixed.GetStep(10050, true), 5);
    EXPECT_TRUE(fixed.IsPriceOnStep(10050));
    EXPECT_FALSE(fixed.IsPriceOnStep(10052));
}

TEST(PitSteps, ShiftsCountEachSideOfTheBandWithItsStep) {
    const CPit band = Pit(1);
    // Steps are taken with the size that holds on their side of 10000. From 9999, two steps up are
    // 1 to 10000 and then 100 to 10100; two steps down from 10100 retrace them to 9999.
    // Multiplying the count by the starting step would give 10001 instead.
    struct Case {
        uint32_t price;
        int32_t steps;
        uint32_t result;
    } cases[] = {{9999, 2, 10100},  {10100, -2, 9999}, {9000, 5, 9005},
                 {10200, 3, 10500}, {9999, 1, 10000},  {10300, -1, 10200}};
    for (const Case& c : cases) EXPECT_EQ(band.ShiftPrice(c.price, c.steps), c.result) << c.price << " " << c.steps;
    // With a fixed step the crossing does not matter: 9990 + 2 x 25 = 10040.
    EXPECT_EQ(Pit(1, 25).ShiftPrice(9990, 2), 10040u);
}

TEST(PitSteps, StepTextsCarryThePitsDecimals) {
    CPit pit = Pit(1, 5);
    std::string text;
    // The step is an integer in units of the pit's last decimal, so 5 with two decimals reads
    // 0.05, with the zeros filled in. With no decimals the text has no point.
    pit.decimals = 2;
    EXPECT_TRUE(pit.GetStepText(100, text));
    EXPECT_EQ(text, "0.05");
    pit.decimals = 0;
    EXPECT_TRUE(pit.GetStepText(100, text));
    EXPECT_EQ(text, "5");
    pit.minStep = 12345;
    pit.decimals = 3;
    EXPECT_TRUE(pit.GetStepText(100, text));
    EXPECT_EQ(text, "12.345");
}

TEST(DecimalScale, TablesCoverNineDecimalsAndRefuseMore) {
    EXPECT_EQ(Pow10Int(0), 1u);
    // A negative exponent counts as zero, while one past nine throws instead of reading beyond the
    // table.
    EXPECT_EQ(Pow10Int(-3), 1u);
    EXPECT_EQ(Pow10Int(9), 1000000000u);
    EXPECT_DOUBLE_EQ(Pow10Inverse(2), 0.01);
    EXPECT_THROW(Pow10Int(10), std::out_of_range);
    EXPECT_THROW(Pow10Inverse(255), std::out_of_range);
    // The second argument multiplies and the third divides: 125 x 10^2 / 10^3 = 12.5.
    EXPECT_DOUBLE_EQ(ScaleInteger(125, 2, 3), 12.5);
    EXPECT_DOUBLE_EQ(ScaleRounded(1.005, 2, 2), 1.0);  // 100.49999... rounds to 100
    // Halves go away from zero on both sides; rounding to even, the usual floating-point default,
    // would give 2 and -2.
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
}

TEST(SecurityValues, OrderValuesByKind) {
    CSecurityData share = Security(1, kKindShare, Pit(1, 1, 10, 0.5));
    EXPECT_EQ(share.GetOrderValue(1, 3, 101, false, false, 100), 1515);  // 3 x 10 x 0.5 x 101
    EXPECT_EQ(share.GetOrderValue(1, 0, 101, false, false, 100), 0);
    // A missing pit and a zero quantity both give 0, so the result alone does not tell a caller
    // which it was.
    EXPECT_EQ(share.GetOrderValue(9, 3, 101, false, false, 100), 0);  // no pit

    CSecurityData future = Security(4, kKindFuture, Pit(1, 1, 10, 2.0));
    // The two deposits differ so that a mixed-up side would show: three contracts cost 2100 to buy
    // and 2400 to sell.
    future.m_futBuyDeposit = 700;
    future.m_futSellDeposit = 800;
    EXPECT_EQ(future.GetOrderValue(1, 3, 100, false, true, 100), 600);  // by price, lot 1
    EXPECT_EQ(future.GetOrderValue(1, 3, 100, false, false, 100), 2100);
    EXPECT_EQ(future.GetOrderValue(1, 3, 100, true, false, 100), 2400);
    // A deposit passed by pointer replaces the stored one, giving 3 x 900. A pointer to zero
    // counts as no deposit, and the stored 700 is used again.
    const int32_t live = 900;
    EXPECT_EQ(future.GetOrderValue(1, 3, 100, false, false, 100, &live), 2700);
    const int32_t zero = 0;
    EXPECT_EQ(future.GetOrderValue(1, 3, 100, false, false, 100, &zero), 2100);

    CSecurityData option = Security(4, kKindOption, Pit(1, 1, 1, 1.5));
    option.m_strike = 200;
    option.m_optBuyDeposit = 0;
    // By price, an option is valued on its strike: 2 x 200 x 1.5 = 600, where the price of 100
    // would give 300. By deposit, a missing deposit gives 0 and does not fall back to the price.
    EXPECT_EQ(option.GetOrderValue(1, 2, 100, false, true, 100), 600);  // strike
    EXPECT_EQ(option.GetOrderValue(1, 2, 100, false, false, 100), 0);   // no deposit

    CSecurityData m14 = Security(14, kKindShare, Pit(1, 1, 1, 1.0, 2));
    // The 12 is the price of 10 plus accrued interest of 2, so on market 14 even the plain order
    // value includes the interest.
    EXPECT_EQ(m14.GetOrderValue(1, 2, 10, false, false, 50), 120000);  // 2 x 12 x 50/100 x 10000

    CSecurityData swap = Security(15, kKindSwap, Pit(1));
    EXPECT_EQ(swap.GetOrderValue(1, 2, 10, false, false, 100), 0);
}

// The order value with the pit's accrued interest on the price term; futures,
// options, market 14, swaps and a missing pit keep the plain order value.
TEST(SecurityValues, OrderValuesWithAccruedInterest) {
    CSecurityData bond = Security(1, kKindBond, Pit(1, 1, 10, 0.5, 3));
    EXPECT_EQ(bond.GetOrderValueWithAccrued(1, 2, 101, false, false, 100), 1070);  // 2 x 10 x (50.5 + 3)
    // The sign follows the quantity: 53.5 x 10 x -2. The side flag, also changed here, has no part
    // in it.
    EXPECT_EQ(bond.GetOrderValueWithAccrued(1, -2, 101, true, false, 100), -1070);
    EXPECT_EQ(bond.GetOrderValueWithAccrued(1, 0, 101, false, false, 100), 0);
    EXPECT_EQ(bond.GetOrderValueWithAccrued(9, 2, 101, false, false, 100), 0);  // no pit
    EXPECT_EQ(bond.GetOrderValue(1, 2, 101, false, false, 100), 1010);          // without the interest

    // Half away from zero: 1 x 10 x (0.25 x 5 + 0) = 12.5.
    EXPECT_EQ(Security(1, kKindShare, Pit(1, 1, 10, 0.25)).GetOrderValueWithAccrued(1, 1, 5, false, false, 100), 13);
    // A share of a derivatives market counts a lot of 1.
    EXPECT_EQ(Security(4, kKindShare, Pit(1, 1, 10, 0.5, 3)).GetOrderValueWithAccrued(1, 2, 101, false, false, 100),
              107);

    CSecurityData future = Security(4, kKindFuture, Pit(1, 1, 10, 2.0, 3));
    future.m_futBuyDeposit = 700;
    EXPECT_EQ(future.GetOrderValueWithAccrued(1, 3, 100, false, false, 100), 2100);  // the deposit
    // Interest of 3 for each contract would have made this 609, so 600 shows that the pit's
    // accruedInt was left out.
    EXPECT_EQ(future.GetOrderValueWithAccrued(1, 3, 100, false, true, 100), 600);    // by price, no interest
    CSecurityData option = Security(4, kKindOption, Pit(1, 1, 1, 1.5, 3));
    option.m_strike = 200;
    EXPECT_EQ(option.GetOrderValueWithAccrued(1, 2, 100, false, true, 100), 600);
    CSecurityData m14 = Security(14, kKindShare, Pit(1, 1, 1, 1.0, 2));
    // This equals the plain order value, which already includes the interest; adding it again
    // would count it twice.
    EXPECT_EQ(m14.GetOrderValueWithAccrued(1, 2, 10, false, false, 50), 120000);
    CSecurityData swap = Security(15, kKindSwap, Pit(1, 1, 10, 0.5, 3));
    EXPECT_EQ(swap.GetOrderValueWithAccrued(1, 2, 10, false, false, 100), 0);
}

TEST(SecurityValues, PositionValues) {
    CSecurityData bond = Security(1, kKindBond, Pit(1, 1, 10, 0.5, 3));
    // The full value is 2 x 10 x (100 x 0.5 + 3) = 1060. The first flag adds the interest, and
    // without it the result is 1000; the second applies the lot, and without it the result is 2 x
    // 53 = 106.
    EXPECT_EQ(bond.GetPositionValue(1, 2, 100, true, true), 1060);
    EXPECT_EQ(bond.GetPositionValue(1, 2, 100, false, true), 1000);
    EXPECT_EQ(bond.GetPositionValue(1, 2, 100, true, false), 106);
    EXPECT_EQ(bond.GetPositionValue(1, 0, 100, true, true), 0);
    CSecurityData future = Security(4, kKindFuture, Pit(1));
    // A future has no position value by price, whatever the quantity.
    EXPECT_EQ(future.GetPositionValue(1, 1000, 100, true, true), 0);
    CSecurityData kind17 = Security(14, kKindOption17, Pit(1));
    EXPECT_EQ(kind17.GetPositionValue(1, 1, 100, true, true), 0);
    EXPECT_EQ(bond.GetValue(1, 2, 100), 1060);
    bond.m_rateValue = 50;
    // The argument acts as the quantity, and the price comes from m_rateValue: 50 x 0.5 = 25, plus
    // 3 interest, times 4 gives 112. The lot of 10 is not applied.
    EXPECT_EQ(bond.GetValueAtPrice(4), 4 * (25 + 3));
}

TEST(SecurityValues, LotsPointCostsAndDecimals) {
    CPit pit = Pit(1, 1, 10, 0.25);
    pit.decimals = 2;
    CSecurityData share = Security(1, kKindShare, pit);
    share.m_defaultDecimals = 4;
    EXPECT_EQ(share.GetLotSize(1, true), 10u);
    // A board without a pit has a lot of 1, which leaves a product unchanged where 0 would wipe it
    // out.
    EXPECT_EQ(share.GetLotSize(9, false), 1u);
    // The flag multiplies the point cost by the lot: 0.25 x 10 = 2.5. For the future below the lot
    // counts as 1, so the cost stays 0.25.
    EXPECT_DOUBLE_EQ(share.GetPointCost(1, true), 2.5);
    EXPECT_DOUBLE_EQ(share.GetMainPointCost(false), 0.25);
    EXPECT_EQ(share.GetDecimals(), 2);
    // Without a pit the decimals come from the security's m_defaultDecimals.
    EXPECT_EQ(share.GetBoardDecimals(9), 4);
    // With two decimals 12.345 becomes 1234.5, which rounds up to 1235.
    EXPECT_EQ(share.ToScaledPrice(1, 12.345), 1235);
    // The result tells whether the stored cost changed, so repeating 0.3 returns false. A missing
    // pit returns false as well.
    EXPECT_TRUE(share.SetPointCost(1, 0.3));
    EXPECT_FALSE(share.SetPointCost(1, 0.3));
    EXPECT_TRUE(share.SetPointCost(1, std::nan("")));
    EXPECT_TRUE(share.SetPointCost(1, std::nan("")));  // NaN is never the same
    EXPECT_FALSE(share.SetPointCost(9, 1.0));
    CSecurityData future = Security(4, kKindFuture, pit);
    EXPECT_EQ(future.GetLotSize(1, true), 1u);
    EXPECT_DOUBLE_EQ(future.GetPointCost(1, true), 0.25);
}

TEST(SecurityValues, RoundingToTheStep) {
    CSecurityData s = Security(1, kKindShare, Pit(1, 10));
    // Ties go to the even multiple of the step: 105 is 10.5 steps and goes to 100, 115 is 11.5
    // steps and goes to 120. This differs from RoundHalfAway.
    struct Case {
        double value;
        int64_t result;
    } cases[] = {{104.0, 100}, {106.0, 110}, {105.0, 100}, {115.0, 120}, {3.0, 0}};
    for (const Case& c : cases) EXPECT_EQ(s.RoundToStep(1, c.value), c.result) << c.value;
    EXPECT_EQ(s.RoundDownToStep(127, 1, false), 120u);
    std::string step;
    EXPECT_TRUE(s.CheckPriceStep(120, 1, step));
    EXPECT_FALSE(s.CheckPriceStep(125, 1, step));
    // A failed check leaves the required step as text for the caller to show.
    EXPECT_EQ(step, "10");
}

// Values a hostile server can send: no step, rounding or rounding to the step
// traps or wraps round to the other sign.
TEST(SecurityValues, HostileStepsAndValuesNeitherTrapNorWrap) {
    constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
    // The smallest int32 divided by -1 overflows, and computing that remainder can trap, so a step
    // of -1 needs care. The sign of a step does not matter: 9 fits -3 and 10 does not. The
    // smallest int32 as a step can't simply be negated, since its positive value does not fit in
    // 32 bits.
    const struct {
        int32_t step;
        int32_t price;
        bool onStep;
    } steps[] = {{-1, kMin32, true}, {-1, 7, true},          {-3, 9, true},
                 {-3, 10, false},    {kMin32, kMin32, true}, {kMin32, -1, false}};
    for (const auto& c : steps) EXPECT_EQ(Pit(1, c.step).IsPriceOnStep(c.price), c.onStep) << c.step << " " << c.price;

    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // Converting NaN or an out-of-range double to int64_t is undefined in C++, so NaN becomes 0
    // and larger values stop at the limits. Rounding to the step must then stay in range too: the
    // maximum ends in 807 and goes down 7 to a multiple of 100, and the minimum ends in 808 and
    // goes up 8.
    const struct {
        double value;
        int64_t rounded;  // RoundHalfAway
        int64_t onStep;   // RoundToStep with a step of 100
    } values[] = {
        {nan, 0, 0},
        {inf, kMax64, kMax64 - 7},
        {-inf, kMin64, kMin64 + 8},
        {1e300, kMax64, kMax64 - 7},
        {-1e300, kMin64, kMin64 + 8},
        {9.3e18, kMax64, kMax64 - 7},
        {-9223372036854775808.0, kMin64, kMin64 + 8},  // -2^63 itself is in range
        {2.5, 3, 0},
    };
    const CSecurityData s = Security(1, kKindShare, Pit(1, 100));
    for (const auto& c : values) {
        EXPECT_EQ(RoundHalfAway(c.value), c.rounded) << c.value;
        EXPECT_EQ(s.RoundToStep(1, c.value), c.onStep) << c.value;
    }
    // Doubles just below 2^63 are 1024 apart, so this value must come back exactly and not be
    // clamped to the maximum.
    EXPECT_EQ(RoundHalfAway(9223372036854774784.0), 9223372036854774784);  // the last double below 2^63
}

TEST(SecurityValues, CurrencyTextsFallBackByMarket) {
    CSecurityData s = Security(10, kKindShare, Pit(1));
    // An index of -1 means the security has no currency of its own, and the market then decides:
    // 10 gives USD, 9 gives EUR and 1 gives nothing.
    s.m_currency = -1;
    std::string text;
    EXPECT_TRUE(s.GetCurrencyText(text, false, kBoardNone));
    EXPECT_EQ(text, "USD");
    // The flag puts a space before the code, ready for appending to an amount.
    EXPECT_TRUE(s.GetCurrencyText(text, true, kBoardNone));
    EXPECT_EQ(text, " USD");
    s.m_byMarket = 9;
    EXPECT_TRUE(s.GetCurrencyText(text, false, kBoardNone));
    EXPECT_EQ(text, "EUR");
    s.m_byMarket = 1;
    // On failure the text is cleared, so EUR from the previous call does not linger, and no lone
    // space is left even though one was asked for.
    EXPECT_FALSE(s.GetCurrencyText(text, true, kBoardNone));
    EXPECT_EQ(text, "");
    s.m_currency = 0;  // RUR
    EXPECT_TRUE(s.GetCurrencyText(text, false, kBoardNone));
    EXPECT_EQ(text, "RUR");
    // The same currency reads RUR from GetCurrencyText and RUB here and in
    // GetCurrencyTextFromField, so texts from different methods should not be compared with each
    // other.
    EXPECT_TRUE(s.GetCurrencyTextOfBoard(text, false, kBoardNone));
    EXPECT_EQ(text, "RUB");
    SetFixedChars(s.m_currencyText, "RUR");
    EXPECT_TRUE(s.GetCurrencyTextFromField(text, true));
    EXPECT_EQ(text, " RUB");
}

TEST(SecurityValues, SecurityTimesAndEurUsdSpot) {
    CSecurityData s;
    s.m_timeOffset = 10800;
    uint32_t out = 0;
    // Converting to the security's time subtracts the offset: 100000 - 10800 = 89200. The way back
    // adds it, and one variable may serve as both input and output.
    EXPECT_TRUE(s.ToSecurityTime(100000, &out));
    EXPECT_EQ(out, 89200u);
    EXPECT_TRUE(s.FromSecurityTime(out, &out));
    EXPECT_EQ(out, 100000u);
    s.m_byMarket = 15;
    for (const char* code : {"EURUSDTODTOM", "EURUSD000TOM", "EURUSD000TOD"}) {
        SetFixedChars(s.m_code, code);
        EXPECT_TRUE(s.IsEurUsdSpot()) << code;
    }
    // The code has to match as a whole: this one also starts with EURUSD and is refused.
    SetFixedChars(s.m_code, "EURUSDTOMSPT");
    EXPECT_FALSE(s.IsEurUsdSpot());
}

// Rights bits: 1 tradeable, 2 market orders, 4 short sales, 8 margin purchases.
TEST(SecurityRights, ByStatusClientAndTemplate) {
    // The result is a sum of the rights bits: 15 is all four, and 11 lacks the 4 for short sales.
    // A template can only narrow the first rows, where 0x11 leaves 1 and 0xFF leaves 15. In the
    // last row the derivatives default adds short sales and margin purchases, while the template
    // still withholds market orders, giving 1 + 4 + 8 = 13.
    struct Case {
        uint8_t market, status, status2, clientKind;
        uint32_t unionId;
        int64_t asset;
        int flags;  // -1: no template
        bool derivativesDefault;
        uint32_t rights;
    } cases[] = {
        {1, 0x0F, 0x1, 1, 0, -1, -1, false, 15},
        {1, 0x0F, 0x1, 0, 0, -1, -1, false, 11},   // spot: no short sales
        {1, 0x0F, 0x1, 0, 0, 5, -1, false, 15},    // ...unless it holds the security
        {1, 0x01, 0x0, 1, 0, -1, -1, false, 0},    // strict status missing
        {1, 0x0F, 0x1, 1, 0, -1, 0x11, false, 1},  // the template allows trading only
        {1, 0x0F, 0x1, 1, 0, -1, 0x10, false, 0},  // present but not allowed
        {1, 0x0F, 0x1, 1, 0, -1, 0xFF, false, 15},
        {4, 0x07, 0x0, 1, 0, -1, -1, false, 3},    // derivatives, default clear: market 4 gets nothing more
        {14, 0x0F, 0x1, 0, 9, -1, -1, false, 15},  // market 14 union member
        {14, 0x0F, 0x1, 0, 0, -1, -1, false, 3},
        {4, 0x03, 0x0, 1, 0, -1, 0x11, true, 13},  // default set: markets 4 and 5 get both
    };
    for (const Case& c : cases) {
        CSecurityData s = Security(c.market, c.market == 4 ? kKindFuture : kKindShare, Pit(1));
        s.m_status = c.status;
        s.m_status2 = c.status2;
        CRightsClient client;
        client.tradingFlag = 1;
        client.kind = c.clientKind;
        client.unionId = c.unionId;
        client.assetValue = c.asset;
        // A flags value of -1 turns into 0xFF here, the same byte as a template that allows
        // everything, so the absence of a template is passed as a null pointer below.
        const uint8_t flags = static_cast<uint8_t>(c.flags);
        EXPECT_EQ(s.GetTradingRights(&client, c.flags < 0 ? nullptr : &flags, c.derivativesDefault, ""), c.rights)
            << int(c.market) << " status " << int(c.status) << " flags " << c.flags;
    }
    CSecurityData s = Security(1, kKindShare, Pit(1));
    s.m_status = 0x0F;
    // A full status gives nothing without a client, and the same holds for a client whose trading
    // flag was never set.
    EXPECT_EQ(s.GetTradingRights(nullptr, nullptr, false, ""), 0u);
    CRightsClient blocked;
    EXPECT_EQ(s.GetTradingRights(&blocked, nullptr, false, ""), 0u);
    // This call takes no client and reports what the security itself permits: 1 + 2 + 4. The
    // margin bit 8 is absent, and m_status2 is left unset here.
    EXPECT_EQ(s.GetSecurityOnlyRights(), 7u);
}

TEST(SecurityRights, ServerLettersExcludeMarket14Classes) {
    CSecurityData s = Security(14, kKindShare, Pit(1));
    s.m_status = 0x0F;
    s.m_status2 = 0x1;
    s.m_classLetter = 'K';
    CRightsClient client;
    client.tradingFlag = 1;
    client.unionId = 3;
    // The security's class letter K is in the server's list, so the union member loses short sales
    // and margin purchases, 15 - 12 = 3. With a list that lacks K the same client gets all four
    // rights.
    EXPECT_EQ(s.GetTradingRights(&client, nullptr, false, "AK"), 3u);
    EXPECT_EQ(s.GetTradingRights(&client, nullptr, false, "AB"), 15u);
}

TEST(CurrencyCodes, ServerTextsAreValidatedBeforeTheDictionary) {
    // The dictionary is shared by the whole program, so the test reloads it first to get known
    // indexes.
    CCurrencyDict& dictionary = CurrencyDictionary();
    dictionary.Clear();
    dictionary.LoadPredefined();
    const int32_t rur = dictionary.GetIndex("RUR", false);
    struct Case {
        const char* text;
        int32_t index;
    } cases[] = {{"USR", rur}, {"%", rur},  {"RUR", rur}, {"EUR", 1}, {"", kPitCurrencyOfSecurity},
                 {"usd", -1},  {"US$", -1}, {"USDX", -1}, {"U", -1},  {"<&>", -1}};
    // Adding is allowed in this loop, so malformed texts get -1 because validation stops them
    // before the dictionary. USR and % are accepted as other spellings of RUR, and an empty text
    // returns the caller's default.
    for (const Case& c : cases) {
        EXPECT_EQ(CurrencyIndexOfServerText(c.text, true, kPitCurrencyOfSecurity), c.index) << c.text;
    }
    // Looking up without adding shows that the rejected texts left no entry behind.
    EXPECT_EQ(dictionary.GetIndex("usd", false), -1);
    EXPECT_EQ(dictionary.GetIndex("US$", false), -1);
    const int32_t gbp = CurrencyIndexOfServerText("GBP", true);
    EXPECT_GE(gbp, 8);
    EXPECT_EQ(CurrencyIndexOfServerText("CHF", false), -1);  // not added
    EXPECT_EQ(dictionary.GetIndex("CHF", false), -1);
    // The explicit length of 8 keeps the zero byte and the four letters after it in the view. The
    // text is read only up to that zero, so it counts as EUR; taking all eight bytes would fail
    // the length check.
    EXPECT_EQ(CurrencyIndexOfServerText(std::string_view("EUR\0junk", 8), false), 1);
    EXPECT_TRUE(IsCurrencyCodeText("ABC"));
    EXPECT_FALSE(IsCurrencyCodeText("AB1"));
    // Drops what this test added, so tests that run later in the same process see only the
    // predefined currencies.
    dictionary.Clear();
    dictionary.LoadPredefined();
}

}  // namespace
