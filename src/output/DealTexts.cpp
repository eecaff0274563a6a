/*
 * Formats deal moments as calendar text, refusing negative ones and placing bare times of day on
 * the given day.
 */
#include "output/DealTexts.h"

#include <stdexcept>

#include "output/MarketText.h"
#include "output/MomentDigits.h"

namespace qxa {

namespace {
constexpr int64_t kDay = 86400;
}  // namespace

std::string DealTimeText(uint32_t moment, std::string_view what, uint64_t dayStart) {
    const int64_t signedMoment = static_cast<int32_t>(moment);
    if (signedMoment < 0) {
        throw std::runtime_error("Failed to format " + std::string(what) + " time: gmtime error (" +
                                 std::to_string(signedMoment) + ")");
    }
    int64_t t = signedMoment;
    // With a dayStart of 1700006400, a moment of 36000 becomes 1700042400, 10:00:00 on that day.
    // Moments of 0 and of 86400 or more stay as they are.
    if (t > 0 && t < kDay) t += static_cast<int64_t>(dayStart);
    std::string out;
    AppendDateTimeText(out, t);
    return out;
}

std::string DealTimeOrZero(uint32_t moment, std::string_view what, uint64_t dayStart) {
    return moment == 0 ? std::string("0") : DealTimeText(moment, what, dayStart);
}

}  // namespace qxa
