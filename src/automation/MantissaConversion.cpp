/*
 * Converts floating-point values to integer mantissas through one shared scaling step, which
 * answers 0 or a text code that the callers turn into an error message. Quantities and prices
 * differ only in the lowest value allowed and in how the step is checked.
 */
#include "automation/MantissaConversion.h"

#include "automation/OrderEntryShared.h"
#include "tradeclient/requests/ParameterText.h"

namespace qxa::automation {

namespace {

constexpr uint32_t kTextRange = 8;
constexpr uint32_t kTextDigits = 24;
constexpr uint32_t kTextStep = 25;
constexpr uint32_t kTextPriceStep = 26;

// The value in units of `decimals`, or the code of the text that refuses it.
uint32_t Scale(double value, uint8_t decimals, int64_t low, int64_t& v) {
    const Units units = ToUnits(value, decimals);
    // Tested first, because the other results mean nothing for a value that could not be scaled.
    if (units.outOfRange) return kTextRange;
    if (units.finer) return kTextDigits;
    // This bound lets both callers narrow the result to 32 bits without loss.
    if (units.value < low || units.value > 2147483647) return kTextRange;
    v = units.value;
    return 0;
}

bool Refuse(std::string& error, uint32_t code, const char* argument) {
    error = ParameterErrorText(code, argument ? argument : "");
    return false;
}

}  // namespace

bool ValueToMantissa(double value, uint32_t& out, uint8_t decimals, uint32_t step, std::string& error,
                     const char* argument) {
    int64_t v = 0;
    if (const uint32_t code = Scale(value, decimals, 0, v)) return Refuse(error, code, argument);
    // With 2 decimals 12.34 gives 1234, which a step of 5 refuses (remainder 4); steps 0 and 1
    // accept any mantissa.
    if (step > 1 && v % step != 0) return Refuse(error, kTextStep, argument);
    out = static_cast<uint32_t>(v);
    return true;
}

bool PriceToMantissa(double value, int32_t& out, const CSecurityData& security, uint16_t board, std::string& error,
                     const char* argument, bool stepCheck) {
    const uint8_t decimals = security.GetBoardDecimals(board);
    const int64_t low = security.IsSignPriceBoard(board) ? -2147483647 : 0;
    int64_t v = 0;
    if (const uint32_t code = Scale(value, decimals, low, v)) return Refuse(error, code, argument);
    if (stepCheck && OffPriceStep(security, board, v))
        return Refuse(error, security.GetMinStep(board) != 0 ? kTextStep : kTextPriceStep, argument);
    // Written only after the checks pass, so a refusal leaves the caller's value untouched.
    out = static_cast<int32_t>(v);
    return true;
}

}  // namespace qxa::automation
