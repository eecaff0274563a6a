#include "risk/PortfolioSummary.h"

#include <algorithm>

#include "model/DecimalScale.h"

namespace qxa {

namespace {

constexpr int64_t kRatioUnbounded = 100000000;

}  // namespace

int64_t SummaryBasisPoints(int64_t x, int64_t y) {
    if (y != 0) return RoundHalfAway(10000.0 * static_cast<double>(x) / static_cast<double>(y));
    if (x == 0) return 0;
    return x < 1 ? -kRatioUnbounded : kRatioUnbounded;
}

void CPortfolioSummary::Clear() {
    Entries.clear();
    const int64_t s10 = S[10];  // S10 survives a clear; the next update sets it
    S.fill(0);
    S[10] = s10;
    TotalMarket = 0;
}

void CPortfolioSummary::Update() {
    CPortfolioSummaryEntry total;
    CAssetFigures f;
    std::map<CMarketIdKey, CPortfolioSummaryEntry> perMarket;
    int64_t a = 0, b = 0, c = 0, d = 0, p = 0, q = 0, r = 0, j = 0, l = 0;

    for (auto& [key, x] : Entries) {
        perMarket.try_emplace(CMarketIdKey(key.market, kSummaryMarketId), x);
        if (key.id < kSummaryMoneyId) {
            x.Calculate();
            a += x.figures[kSumOpeningValue];
            b += x.figures[kSumValue];
            c += x.figures[kSumWeighted];
            d += x.figures[kSumWeightedWithOrders];
            p += x.figures[kSumRisk];
            q += x.figures[kSumWorstRisk];
            r += x.figures[kSumSecondRisk];
            j += x.figures[kSumCopy1];
            l += x.figures[kSumCopy2];
            // The opening position at the previous price, in money.
            f[kFigOpening] +=
                RoundHalfAway(static_cast<double>(x.GetOpening()) * static_cast<double>(x.prevPrice) * x.pointCost);
            S[19] += x.GetOpenProfit();
        } else {
            x.figures[kSumOpeningValue] = x.GetOpening();
            x.figures[kSumValue] = x.GetBalance();
            S[4] += x.GetBalance();
            S[5] += x.GetHeaderAmount();
            f[kFigOpening] += x.GetOpening();
            a += x.GetOpening();
            b += S[4];  // the running money total, this entry included
        }
    }
    for (auto& [key, entry] : perMarket) Entries.insert_or_assign(key, std::move(entry));

    S[2] = a;
    S[3] = b;
    S[6] = c + S[4];
    S[7] = d + S[4];
    S[8] = SummaryBasisPoints(S[6], p);
    S[9] = SummaryBasisPoints(S[7], q);
    S[10] = SummaryBasisPoints(S[6], r);
    if (S[6] != 0) S[11] = RoundHalfAway(10000.0 * static_cast<double>(p) / static_cast<double>(S[6]));
    if (S[7] != 0) S[12] = RoundHalfAway(10000.0 * static_cast<double>(q) / static_cast<double>(S[7]));
    S[13] = S[7] - q;

    const int64_t pa = std::max<int64_t>(S[4], 0) + l;
    const int64_t pb = S[4] + j;
    if (pb >= 1) {
        S[14] = RoundHalfAway(static_cast<double>(pa) * 100.0 / static_cast<double>(pb));
        // 10000 / (a / b); with nothing to cover (a = 0) the ratio is unbounded,
        // as a basis-point ratio over zero is, rather than a division by zero.
        S[15] =
            pa != 0 ? RoundHalfAway(10000.0 / (static_cast<double>(pa) / static_cast<double>(pb))) : kRatioUnbounded;
    } else {
        S[14] = pb == 0 ? (pa != 0 ? 99900 : 0) : -99900;
        S[15] = 0;
    }

    total.registers[kSummaryRegister] = f;
    Entries.insert_or_assign(CMarketIdKey(TotalMarket, kSummaryTotalId), std::move(total));

    S[16] = S[6] - p;
    S[17] = r;
    // Integer division before the scaling: only 0 or whole multiples of 10000.
    S[18] = S[6] != 0 ? (S[6] - S[17]) / S[6] * 10000 : 0;
}

}  // namespace qxa
