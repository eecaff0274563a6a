// Money arithmetic on a security's boards: steps, lots, point costs, order and
// position values, currency texts and times.
#include <cmath>
#include <cstring>
#include <limits>

#include "common/CurrencyDict.h"
#include "model/DecimalScale.h"
#include "model/FixedChars.h"
#include "model/SecurityData.h"

namespace qxa {

// kBoardNone picks the first pit with the order bit, in PlacePit's order. Other ids are compared
// literally, so the ids for the first and the primary pit are not resolved as FindPit resolves
// them.
const CPit* CSecurityData::FindPitForStep(uint16_t board) const {
    for (const CPit& pit : m_pits) {
        if (board == kBoardNone ? (pit.boardKinds & kBoardKindOrder) != 0 : pit.m_BoardID == board) return &pit;
    }
    return nullptr;
}

// A result of 0 means no pit was found; RoundDownToStep and RoundToStep take it as a price that
// needs no step rounding.
int32_t CSecurityData::GetPriceStep(uint32_t price, bool forCheck, uint16_t board) const {
    const CPit* pit = FindPitForStep(board);
    return pit ? pit->GetStep(price, forCheck) : 0;
}

int32_t CSecurityData::GetMinStep(uint16_t board) const {
    const CPit* pit = FindPitForStep(board);
    return pit ? pit->minStep : 0;
}

// Without a pit the lot is 1, so a caller multiplying by it leaves the quantity unchanged.
uint32_t CSecurityData::GetLotSize(uint16_t board, bool oneOnDerivatives) const {
    if (oneOnDerivatives && IsDerivativesMarket()) return 1;
    const CPit* pit = FindPit(board);
    return pit ? pit->lotSize : 1;
}

// Gives 0.0 for an unknown board. The lot multiplies the cost only outside the derivatives
// markets, in line with the lot of 1 that the order values use there.
double CSecurityData::GetPointCost(uint16_t board, bool timesLot) const {
    const CPit* pit = FindPit(board);
    if (!pit) return 0.0;
    return timesLot && !IsDerivativesMarket() ? pit->pointCost * pit->lotSize : pit->pointCost;
}

double CSecurityData::GetMainPointCost(bool timesLot) const {
    const uint16_t board = GetMainBoardId();
    return board == kBoardNone ? 0.0 : GetPointCost(board, timesLot);
}

// Reads the same pit that FindPitForStep picks for kBoardNone, so these decimals and a step asked
// for without a board belong together.
uint8_t CSecurityData::GetDecimals() const {
    for (const CPit& pit : m_pits) {
        if (pit.boardKinds & kBoardKindOrder) return pit.decimals;
    }
    return m_defaultDecimals;
}

uint8_t CSecurityData::GetBoardDecimals(uint16_t board) const {
    const CPit* pit = FindPit(board);
    return pit ? pit->decimals : m_defaultDecimals;
}

// False covers both an unchanged cost and a board with no pit; a caller cannot tell them apart.
// The id must match exactly.
bool CSecurityData::SetPointCost(uint16_t board, double pointCost) {
    for (CPit& pit : m_pits) {
        if (pit.m_BoardID != board) continue;
        if (pit.pointCost == pointCost) return false;  // NaN never compares equal
        pit.pointCost = pointCost;
        return true;
    }
    return false;
}

int64_t CSecurityData::GetMarket14OrderValue(uint16_t board, int64_t quantity, int64_t price, uint16_t percent) const {
    const CPit* pit = FindPit(board);
    if (!pit) return 0;
    // The product is held in double and rounded once at the end, so percent / 100.0 loses no
    // fraction. With quantity 10, point cost 0.01, price 5000, no accrued interest, 100 percent
    // and coefficient 10000 the result is 5000000.
    return RoundHalfAway(double(quantity) * (pit->pointCost * double(price) + pit->accruedInt) * percent / 100.0 *
                         m_baseCoefficient);
}

int64_t CSecurityData::GetOrderValue(uint16_t board, int64_t quantity, int64_t price, bool sell, bool byPrice,
                                     uint16_t percent, const int32_t* liveDeposit) const {
    // The order of the tests matters: swaps and empty orders are worth 0 on every market, and
    // market 14 leaves for its own formula before the instrument kind is looked at.
    if (IsSwap() || quantity == 0) return 0;
    if (m_byMarket == 14) return GetMarket14OrderValue(board, quantity, price, percent);
    const CPit* pit = FindPit(board);
    if (!pit) return 0;
    // Everything but futures and options is valued by price whatever byPrice says, and without
    // accrued interest; GetOrderValueWithAccrued adds that.
    if (m_bySecType != kKindFuture && m_bySecType != kKindOption) {
        const double lot = IsDerivativesMarket() ? 1.0 : double(pit->lotSize);
        return RoundHalfAway(double(quantity) * lot * pit->pointCost * double(price));
    }
    if (byPrice) {
        // A future is valued at the order's price, an option at its strike, so the price passed
        // for an option has no effect here.
        const double base = m_bySecType == kKindFuture ? double(price) : double(m_strike);
        return RoundHalfAway(double(quantity) * pit->pointCost * base);
    }
    int64_t deposit = 0;
    // The live column wins only when it holds a real number; null, 0 and kNoValue all fall back to
    // the deposits from the security details, chosen by side.
    if (liveDeposit && *liveDeposit != 0 && *liveDeposit != kNoValue) {
        deposit = *liveDeposit;
    } else if (m_bySecType == kKindFuture) {
        deposit = sell ? m_futSellDeposit : m_futBuyDeposit;
    } else {
        deposit = sell ? m_optSellDeposit : m_optBuyDeposit;
    }
    if (deposit == 0) return 0;
    return RoundHalfAway(double(quantity) * double(deposit));
}

int64_t CSecurityData::GetOrderValueWithAccrued(uint16_t board, int64_t quantity, int64_t price, bool sell,
                                                bool byPrice, uint16_t percent) const {
    const CPit* pit = FindPit(board);
    // Cases without an accrued term go to GetOrderValue, as does a missing pit, which yields 0
    // there. No live deposit is passed, so futures and options use the stored deposits.
    if (IsSwap() || quantity == 0 || m_byMarket == 14 || !pit || m_bySecType == kKindFuture ||
        m_bySecType == kKindOption) {
        return GetOrderValue(board, quantity, price, sell, byPrice, percent);
    }
    const double lot = IsDerivativesMarket() ? 1.0 : double(pit->lotSize);
    // Accrued interest is per unit and therefore multiplied by the lot too: quantity 2, lot 10,
    // point cost 0.5, price 100 and accrued 3 give 2 * 10 * (50 + 3) = 1060.
    return RoundHalfAway(double(quantity) * lot * (pit->pointCost * double(price) + double(pit->accruedInt)));
}

int64_t CSecurityData::GetPositionValue(uint16_t board, int64_t quantity, int64_t price, bool withAccrued,
                                        bool withLot) const {
    // Positions on markets 4 and 5 and those of kind 17 count as 0, while market 14 is still
    // valued below.
    if (IsSwap() || quantity == 0 || m_byMarket == 4 || m_byMarket == 5 || m_bySecType == kKindOption17) return 0;
    const CPit* pit = FindPit(board);
    if (!pit) return 0;
    const double lot = withLot ? double(pit->lotSize) : 1.0;
    return RoundHalfAway(double(quantity) * lot *
                         (pit->pointCost * double(price) + (withAccrued ? pit->accruedInt : 0)));
}

int64_t CSecurityData::GetValue(uint16_t board, int64_t quantity, int64_t price) const {
    // A zero price gives 0 even when the pit has accrued interest, unlike GetPositionValue, which
    // would still count the interest.
    if (IsSwap() || quantity == 0 || price == 0) return 0;
    const CPit* pit = FindPit(board);
    if (!pit) return 0;
    const double lot = IsDerivativesMarket() ? 1.0 : double(pit->lotSize);
    return RoundHalfAway(double(quantity) * lot * (pit->pointCost * double(price) + pit->accruedInt));
}

int64_t CSecurityData::GetValueAtPrice(int64_t quantity) const {
    if (IsSwap()) return 0;
    // The primary pit is preferred and the first pit stands in for it. The lot is not applied, so
    // the quantity must already be in units.
    const CPit* pit = FindPit(kBoardPrimary);
    if (!pit) pit = FindPit(kBoardFirst);
    if (!pit) return 0;
    return RoundHalfAway(double(quantity) * (pit->pointCost * double(m_rateValue) + pit->accruedInt));
}

namespace {

// The fallback of a security without a known currency: markets 9, 10 and 12.
bool MarketCurrency(uint8_t market, std::string& out, bool withPrefix) {
    const char* code = market == 9 ? "EUR" : (market == 10 || market == 12) ? "USD" : nullptr;
    // Leaves `out` untouched on failure; the callers have cleared it beforehand, so they return
    // false with an empty text.
    if (!code) return false;
    out = withPrefix ? std::string(" ") + code : std::string(code);
    return true;
}

}  // namespace

bool CSecurityData::GetCurrencyText(std::string& out, bool withPrefix, uint16_t board) const {
    out.clear();
    int32_t currency = m_currency;
    // A board without a pit keeps the security's own currency. A pit that is found replaces it
    // even with an invalid index, and the text then comes from the market fallback.
    if (board < kBoardNone) {
        if (const CPit* pit = FindPit(board)) currency = pit->currency;
    }
    CCurrencyDict& dictionary = CurrencyDictionary();
    if (dictionary.IsValidIndex(currency)) {
        out = std::string(withPrefix ? " " : "") + dictionary.GetCode(currency, false);
        return true;
    }
    return MarketCurrency(m_byMarket, out, withPrefix);
}

bool CSecurityData::GetCurrencyTextFromField(std::string& out, bool withPrefix) const {
    out.clear();
    const std::string_view text = FixedCharsView(m_currencyText);
    if (!text.empty()) {
        out = std::string(withPrefix ? " " : "") + std::string(text == "RUR" ? "RUB" : text);
        return true;
    }
    return MarketCurrency(m_byMarket, out, withPrefix);
}

bool CSecurityData::GetCurrencyTextOfBoard(std::string& out, bool withPrefix, uint16_t board) const {
    out.clear();
    const int32_t currency = GetBoardCurrency(board);
    CCurrencyDict& dictionary = CurrencyDictionary();
    if (dictionary.IsValidIndex(currency)) {
        out = std::string(withPrefix ? " " : "") + dictionary.GetOutputCode(currency, false);
        return true;
    }
    return MarketCurrency(m_byMarket, out, withPrefix);
}

uint32_t CSecurityData::RoundDownToStep(uint32_t price, uint16_t board, bool forCheck) const {
    const int32_t step = GetPriceStep(price, forCheck, board);
    // A step of 0 would make the remainder below a division by zero. With step 25, 1237 becomes
    // 1237 - 12 = 1225.
    if (step <= 0) return price;
    return price - price % static_cast<uint32_t>(step);
}

int64_t CSecurityData::ToScaledPrice(uint16_t board, double value) const {
    return RoundHalfAway(value * Pow10Int(GetBoardDecimals(board)));
}

// Takes a value already scaled to the board's decimals and returns the nearest multiple of the
// step, ties going to the even multiple. With step 5, 12.5 lies between 10 and 15 and gives 10 (2
// steps); 17.5 gives 20, since 15 is 3 steps.
int64_t CSecurityData::RoundToStep(uint16_t board, double value) const {
    const int64_t r = RoundHalfAway(value);
    const int32_t step = GetPriceStep(static_cast<uint32_t>(r), false, board);
    if (step < 2) return r;
    const int64_t lower = r - r % step;
    // The distance is measured from the unrounded value, so the first rounding to an integer
    // cannot tip a tie. It may be negative: 14.6 with step 5 has lower 15 and stays there.
    const double d = value - double(lower);
    const double half = step / 2.0;
    // A value saturated at the top of the range has no step above it.
    const int64_t upper = lower > std::numeric_limits<int64_t>::max() - step ? lower : lower + step;
    if (d < half) return lower;
    if (d > half) return upper;
    return (lower / step) % 2 == 0 ? lower : upper;
}

// Scales first, then rounds to the step: 1.27 with 2 decimals and step 5 becomes 127, then 125.
int64_t CSecurityData::ToStepPrice(uint16_t board, double value) const {
    return RoundToStep(board, value * Pow10Int(GetBoardDecimals(board)));
}

uint32_t CSecurityData::ShiftPrice(uint32_t price, int32_t steps, uint16_t board) const {
    const CPit* pit = FindPit(board);
    return pit ? pit->ShiftPrice(price, steps) : price;
}

// When false is returned, an empty stepText means the board has no pit; for a price off the step
// the text comes from GetStepText.
bool CSecurityData::CheckPriceStep(int32_t price, uint16_t board, std::string& stepText) const {
    stepText.clear();
    const CPit* pit = FindPit(board);
    if (!pit) return false;
    if (pit->IsPriceOnStep(price)) return true;
    pit->GetStepText(static_cast<uint32_t>(price), stepText);
    return false;
}

// Inverse of FromSecurityTime. Unsigned arithmetic wraps, so a negative offset works too: offset
// 3600 turns 10000 into 6400, offset -3600 into 13600.
bool CSecurityData::ToSecurityTime(uint32_t t, uint32_t* out) const {
    *out = t - static_cast<uint32_t>(m_timeOffset);
    return true;
}

bool CSecurityData::FromSecurityTime(uint32_t t, uint32_t* out) const {
    *out = t + static_cast<uint32_t>(m_timeOffset);
    return true;
}

bool CSecurityData::IsEurUsdSpot() const {
    const std::string_view code = CodeView();
    // The length test comes before the second substr, which would throw on a code shorter than 6
    // characters. Anything after the twelfth character is ignored.
    if (m_byMarket != 15 || code.substr(0, 6) != "EURUSD" || code.size() < 12) return false;
    const std::string_view tail = code.substr(6, 6);
    return tail == "TODTOM" || tail == "000TOM" || tail == "000TOD";
}

}  // namespace qxa
