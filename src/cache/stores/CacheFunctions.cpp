/*
 * Answers small questions for the stores from the arguments alone: kinds of market and security,
 * bit and decimal arithmetic, date conversion and the figures of the summaries. Functions with an
 * output parameter write it only when they return true. Input outside the handled range gets a
 * plain fallback, such as a factor of 1.0 or the time of day without a date.
 */
#include "cache/stores/CacheFunctions.h"

#include <array>
#include <chrono>
#include <cmath>

#include "cache/positions/Asset.h"
#include "cache/securities/Book.h"
#include "cache/stores/ReferenceLists.h"
#include "model/PackedDate.h"
#include "model/SecurityData.h"

namespace qxa {

bool IsMarketOfKindA(uint8_t market) {
    switch (market) {
        case 0:
        case 1:
        case 4:
        case 7:
        case 14:
        case 15: return true;
        default: return false;
    }
}

void SetOrClearBits(uint32_t& mask, uint32_t bits, bool set) {
    if (set)
        mask |= bits;
    else
        mask &= ~bits;
}

double Pow10Table(int32_t n) {
    static constexpr std::array<double, 10> kUp = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    static constexpr std::array<double, 10> kDown = {1.0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};
    // For n = -3 this reads kDown[3], 0.001. The two range checks keep the index within the ten
    // entries, and a factor of 1.0 leaves a scaled value as it was.
    if (n >= 0 && n <= 9) return kUp[n];
    if (n < 0 && n >= -9) return kDown[-n];
    return 1.0;
}

bool IsYSettleCode(const char* code, uint32_t& value) {
    const int32_t parsed = ParseSettleCode(code);
    if (parsed < 2 || parsed > 5) return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

bool IsFortsFuture(const CSecurityData& security) {
    return (security.m_byMarket == 4 || security.m_byMarket == 5) && security.m_bySecType == 4;
}

bool IsFortsOption(const CSecurityData& security) {
    return (security.m_byMarket == 4 || security.m_byMarket == 5) && security.m_bySecType == 5;
}

// Masking `low` keeps its upper bits out of the high byte: 0x12 and 0x0134 give 0x1234.
uint16_t MakeWord16(uint32_t high, uint32_t low) { return static_cast<uint16_t>(((high & 0xFF) << 8) | (low & 0xFF)); }

bool IsSameKeyedRecord(const CBookLine& a, const CBookLine& b) {
    // Only bit 2 of the flags counts: 3 and 2 match, as their XOR is 1, while 3 and 1 differ in
    // it.
    return a.price == b.price && a.source == b.source && ((a.flags ^ b.flags) & 2) == 0;
}

bool FindFlaggedAssetFigure(const std::vector<std::array<uint8_t, 8>>& entries, const CAsset& asset, uint64_t& out) {
    for (const auto& entry : entries) {
        if ((entry[4] & 8) == 0) continue;
        // The entry only decides whether there is a figure; the value comes from the asset and is
        // the same whichever entry matched.
        out = static_cast<uint64_t>(asset.GetCondBuy(kRegisterSum));
        return true;
    }
    return false;
}

int64_t MakeDateTime(uint16_t date, int64_t time, uint16_t currentDate) {
    int64_t seconds = time % 86400;
    const uint16_t packed = date != 0 ? date : currentDate;
    if (packed == 0) return seconds;
    const CUnpackedDate d = UnpackDate(packed);
    using namespace std::chrono;
    const year_month_day ymd{year{int(2000 + d.year)}, month{d.month}, std::chrono::day{d.day}};
    // A date the calendar does not have, such as 30 February, falls back to the time of day. For 1
    // January 2024 and time 90000 the result is 1704067200 + 3600 = 1704070800.
    if (!ymd.ok()) return seconds;
    seconds += duration_cast<std::chrono::seconds>(sys_days{ymd}.time_since_epoch()).count();
    return seconds;
}

double NearOneValue(double value) { return std::fabs(value) <= 0.0000001 ? 1.0 : value; }

double OneCoefficientRisk(double quantity, double longRate, double shortRate) {
    // The minus sign cancels that of a short quantity: -10 with a short rate of 0.2 gives 2, not
    // -2.
    return quantity * (quantity < 0 ? -shortRate : longRate);
}

const char* YesNoLetter(bool flag) { return flag ? "Y" : "N"; }

char OppositeSide(char side) { return side == 'B' ? 'S' : 'B'; }

}  // namespace qxa
