/*
 * Works out price steps, shifted prices and transaction kinds for a board. Checks, shifts and step
 * texts all take their step from GetStep, which returns the pit's fixed step or, when that is 0,
 * one chosen by price band. Checks and texts ask for the checking step, shifts do not; the answers
 * differ only from 10000 to 10099.
 */
#include "model/Pit.h"

#include <algorithm>
#include <string>
#include <utility>

#include "model/DecimalScale.h"

namespace qxa {

namespace {

constexpr uint32_t kBand = 10000;

}  // namespace

int32_t CPit::GetStep(uint32_t price, bool forCheck) const {
    if (minStep != 0) return minStep;
    if (price < kBand) return 1;
    // When checking, 10000 passes as a multiple of 100 and 10050 fails.
    if (price < kBand + 100) return forCheck ? 100 : 1;
    return 100;
}

bool CPit::IsPriceOnStep(int32_t price) const {
    const int32_t step = GetStep(static_cast<uint32_t>(price), true);
    if (step == 0) return false;
    if (step == 1) return true;
    // In 64 bits: the lowest price over a step of -1 would trap in 32.
    return int64_t{price} % int64_t{step} == 0;
}

uint32_t CPit::ShiftPrice(uint32_t price, int32_t steps) const {
    const int64_t p = price;
    const int64_t q = p + int64_t(steps) * GetStep(price, false);
    if (minStep != 0) return static_cast<uint32_t>(q);
    // Steps left over above the band count 100 each: 9998 shifted by 5 gives 10000 + (-2 + 5) *
    // 100 = 10300.
    if (p < kBand && q > kBand) return static_cast<uint32_t>(kBand + (p - kBand + steps) * 100);
    // The reverse: 10200 shifted by -5 uses two steps of 100 to reach 10000 and three of 1 below
    // it, giving 9997.
    if (p > kBand && q < kBand) return static_cast<uint32_t>(kBand + (p - kBand) / 100 + steps);
    return static_cast<uint32_t>(q);
}

bool CPit::GetStepText(uint32_t price, std::string& out) const {
    out.clear();
    if (decimals > kMaxDecimals) return false;
    // Widened to 64 bits so that negating the lowest 32-bit step cannot overflow.
    const int64_t step = GetStep(price, true);
    const uint64_t magnitude = static_cast<uint64_t>(step < 0 ? -step : step);
    std::string digits = std::to_string(magnitude);
    if (decimals > 0) {
        // Pads so that a digit stands before the point: step 5 with 2 decimals becomes "005", then
        // "0.05".
        if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, 1, '.');
    }
    out = (step < 0 ? "-" : "") + digits;
    if (out.size() > 9) out.resize(9);
    return !out.empty();
}

uint16_t CPit::GetTransactionKind() const {
    // The sequence decides when several bits are set: order and negotiated together give 1, and
    // the auction market bit counts only if no other listed bit is set.
    static constexpr std::pair<uint16_t, uint16_t> kOrder[] = {
        {kBoardKindOrder, 1},    {kBoardKindAuction1, 1},    {kBoardKindAuction2, 1},       {kBoardKindNegotiated, 4},
        {kBoardKindNegRepo, 5},  {kBoardKindExpiration, 12}, {kBoardKindExtRepo, 14},       {kBoardKindOtc, 21},
        {kBoardKindCcpRepo, 26}, {kBoardKindCcpRepoM, 27},   {kBoardKindAuctionMarket, 10},
    };
    for (const auto& [bit, kind] : kOrder) {
        if (boardKinds & bit) return kind;
    }
    return 0;
}

// Not an inverse of GetTransactionKind: a board with only kBoardKindAuction1 yields kind 1, which
// maps back to kBoardKindOrder.
uint16_t BoardKindMaskOf(uint16_t kind) {
    switch (kind) {
        case 1:
        case 19: return kBoardKindOrder;
        case 4: return kBoardKindNegotiated;
        case 5: return kBoardKindNegRepo;
        case 10: return kBoardKindAuctionMarket;
        case 12:
        case 13: return kBoardKindExpiration;
        case 14:
        case 15: return kBoardKindExtRepo;
        case 21: return kBoardKindOtc;
        case 26: return kBoardKindCcpRepo;
        case 27: return kBoardKindCcpRepoM;
        default: return kind;
    }
}

}  // namespace qxa
