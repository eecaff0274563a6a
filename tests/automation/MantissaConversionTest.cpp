// Prices and quantities given as floating-point values turned into mantissas:
// the precision, range and step refusals with their texts.
#include <gtest/gtest.h>

#include "automation/MantissaConversion.h"
#include "common/ProcessSwitches.h"
#include "model/FixedChars.h"
#include "model/Pit.h"

using namespace qxa;
using namespace qxa::automation;

namespace {

class Mantissa : public ::testing::Test {
protected:
    void SetUp() override { LanguageSwitch = 1; }
    void TearDown() override { LanguageSwitch = 0; }
};

// A security with one board of the given decimals and fixed step (0: the step
// depends on the price); `signedPrices` as a board of market 4 admits.
CSecurityData Security(uint8_t decimals, int32_t step, uint8_t market = 1) {
    CSecurityData s;
    s.m_wSymbol = 1;
    s.m_byMarket = market;
    s.m_defaultDecimals = 0;
    CPit pit;
    pit.m_BoardID = 1;
    SetFixedChars(pit.boardCode, "MAIN");
    pit.decimals = decimals;
    pit.minStep = step;
    pit.lotSize = 1;
    pit.primary = 1;
    s.PlacePit(pit);
    return s;
}

}  // namespace

TEST_F(Mantissa, ValueToMantissaScalesAndRefusesWithTheTextOfItsReason) {
    struct Case {
        double value;
        uint8_t decimals;
        uint32_t step;
        bool accepted;
        uint32_t mantissa;
        const char* text;
    };
    const Case cases[] = {
        {1.01, 2, 0, true, 101, ""},
        {1.005, 2, 0, false, 0,
         "{24} Invalid value of parameter 'dValue' - too many significant digits in fractional part."},
        {2147483647, 0, 0, true, 2147483647u, ""},
        {2147483648.0, 0, 0, false, 0, "{8} Invalid parameter 'dValue'."},
        {-0.01, 2, 0, false, 0, "{8} Invalid parameter 'dValue'."},
        // Rounded half away from zero at six decimals: no digit beyond them counts.
        {1.0000004, 6, 0, true, 1000000, ""},
        {1.0000005, 6, 0, true, 1000001, ""},
        // Eight decimals keep their digits.
        {0.12345678, 8, 0, true, 12345678, ""},
        {1.05, 2, 5, true, 105, ""},
        {1.03, 2, 5, false, 0, "{25} Invalid value of parameter 'dValue' - illegal price step."},
        {1.03, 2, 1, true, 103, ""},
        // More decimals than the scale tables hold are refused, never read past them.
        {1.0, 10, 0, false, 0, "{8} Invalid parameter 'dValue'."},
    };
    for (const Case& c : cases) {
        uint32_t out = 7;
        std::string error;
        EXPECT_EQ(ValueToMantissa(c.value, out, c.decimals, c.step, error, "dValue"), c.accepted) << c.value;
        EXPECT_EQ(error, c.text) << c.value;
        EXPECT_EQ(out, c.accepted ? c.mantissa : 7u) << c.value;
    }
}

TEST_F(Mantissa, PriceToMantissaTakesTheBoardsDecimalsSignAndStep) {
    struct Case {
        CSecurityData security;
        uint16_t board;
        double value;
        bool stepCheck;
        bool accepted;
        int32_t mantissa;
        const char* text;
    };
    const Case cases[] = {
        {Security(2, 5), 1, 100.10, true, true, 10010, ""},
        {Security(2, 5), 1, 100.12, true, false, 0, "{25} Invalid value of parameter 'dPrice' - illegal price step."},
        // Without the step check only the precision and the range count.
        {Security(2, 5), 1, 100.12, false, true, 10012, ""},
        {Security(2, 5), 1, 100.125, false, false, 0,
         "{24} Invalid value of parameter 'dPrice' - too many significant digits in fractional part."},
        // A board of its own decimals; another board takes the default ones (0).
        {Security(2, 5), 9, 100.5, false, false, 0,
         "{24} Invalid value of parameter 'dPrice' - too many significant digits in fractional part."},
        {Security(2, 5), 9, 100, false, true, 100, ""},
        // Below 0 only where the board admits signed prices.
        {Security(1, 1), 1, -1.5, true, false, 0, "{8} Invalid parameter 'dPrice'."},
        {Security(1, 1, 4), 1, -1.5, true, true, -15, ""},
        {Security(0, 1, 4), 1, -2147483647.0, true, true, -2147483647, ""},
        {Security(0, 1, 4), 1, -2147483648.0, true, false, 0, "{8} Invalid parameter 'dPrice'."},
        // A step that depends on the price: 100 from 10100 up.
        {Security(0, 0), 1, 10150, true, false, 0,
         "{26} Invalid value of parameter 'dPrice' - illegal step for this price."},
        {Security(0, 0), 1, 10200, true, true, 10200, ""},
        {Security(0, 0), 1, 9999, true, true, 9999, ""},
    };
    for (const Case& c : cases) {
        int32_t out = 7;
        std::string error;
        EXPECT_EQ(PriceToMantissa(c.value, out, c.security, c.board, error, "dPrice", c.stepCheck), c.accepted)
            << c.value;
        EXPECT_EQ(error, c.text) << c.value;
        EXPECT_EQ(out, c.accepted ? c.mantissa : 7) << c.value;
    }
}
