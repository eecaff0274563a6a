/*
 * Turns a copy of a client's margin record into the portfolio figures and one row per position.
 * ValuePortfolioMct first pads the copy with listed securities, then FillTotals writes the
 * client-wide figures and returns capital and requirements, and Row needs those totals to work out
 * each position's limits. Amounts stay in hundredths while they are combined and are scaled by
 * kCents only on their way into the result.
 */
#include "risk/PortfolioMctValuation.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "cache/margin/MarginTable.h"
#include "cache/ops/SecurityOps.h"
#include "cache/rates/CurrencyRates.h"
#include "common/ErrorTexts.h"
#include "model/DecimalScale.h"
#include "model/FixedChars.h"
#include "model/Pit.h"
#include "risk/ClientMargin.h"
#include "risk/MarginServicesFromRisk.h"
#include "risk/MctMaxBuySell.h"
#include "risk/SecurityList.h"

namespace qxa {

namespace {

constexpr uint8_t kMctMarket = 14;
constexpr double kCents = 0.01;

// Adds a zero position, valued, for each listed security the record lacks.
bool AddListedPositions(const CacheStores& stores, const CRiskTemplateStore& templates, const CClient& client,
                        std::string_view securityList, CMarginRecord& record, std::string& error) {
    if (securityList.empty()) return true;
    std::vector<CSecurityData> listed;
    std::string bad;
    if (!ListedSecurities(
            stores, securityList, [](const CSecurityData& security) { return security.m_byMarket == kMctMarket; },
            listed, bad)) {
        // The whole list is resolved before the loop below touches the record, so a bad item
        // leaves no partly extended set of positions.
        error = ErrorCodeText(27, "szSecList", bad.c_str());
        return false;
    }
    const MarginRiskFn risk = MarginServicesFromRisk(templates).instrumentRisk;
    for (const CSecurityData& security : listed) {
        // A held security keeps its real figures, and a code listed twice is added once, since the
        // first pass has already put its key in the map.
        if (record.positions.count(security.m_wSymbol)) continue;
        CMarginPosition position;
        // Row reads the price, point cost and risk rates from the position, so it is refreshed
        // before it is stored.
        CMarginTable::RefreshPosition(position, stores, client.m_id, security.m_wSymbol, risk);
        record.positions.emplace(security.m_wSymbol, position);
    }
    return true;
}

// Converts from the security's currency to the client's. With no rate in the table the factor is
// 1.0 and amounts pass through unconverted.
double CrossRate(const CRateTable& table, const CSecurityData& security, const CClient& client) {
    return table.GetCrossRate(CurrencyIndex(security.m_currency), MoneyId(client.m_moneyId)).value_or(1.0);
}

// A percentage: an actual requirement of 50000 against a capital of 200000 gives a utilisation of
// 25 and, the other way round, a coverage of 400.
double Ratio(double a, double b) { return b == 0.0 ? 0.0 : a / b * 100.0; }

// The client-wide amounts that every row's limits are worked out from, kept unscaled so that they
// match the unit value in Row.
struct Totals {
    double capital = 0.0;  // hundredths
    double actual = 0.0;
    double planned = 0.0;
};

Totals FillTotals(const CacheStores& stores, const CMarginRecord& m, CPortfolioMct& p) {
    Totals t;
    for (const auto& [secId, position] : m.positions) {
        // Planned requirements count only positions whose security is still in the cache, the same
        // test that decides which get a row. The actual requirement comes ready-made from the
        // record.
        if (stores.securities.Get(secId)) t.planned += position.requirementWithOrders;
    }
    t.actual = m.requirementTotal;
    // Opening 100000, bought 30000, sold 10000 and commission 500 leave 79500. Long holdings of
    // 40000 and shorts of 5000 then make a capital of 114500, reported as 1145.00.
    const double money =
        double(m.openingMoney) - double(m.moneyBought) + double(m.moneySold) - double(m.moneyCommission);
    t.capital = money + double(m.longPositionValue) - double(m.shortPositionValue);
    const double opening = double(m.openingMoney) + double(m.longOpeningValue) - double(m.shortOpeningValue);
    p.openBalance = m.openingMoney * kCents;
    p.openingCapital = opening * kCents;
    p.moneyCapital = money * kCents;
    p.capital = t.capital * kCents;
    p.tax = m.moneyCommission * kCents;
    p.pnlIncome = m.openingVariationTotal * kCents;
    p.pnlIntraday = m.tradingVariationTotal * kCents;
    // A capital or a requirement of 0 gives a ratio of 0, never a division by zero.
    p.utilizationFact = Ratio(t.actual, t.capital);
    p.utilizationPlan = Ratio(t.planned, t.capital);
    p.coverageFact = Ratio(t.capital, t.actual);
    p.coveragePlan = Ratio(t.capital, t.planned);
    p.extraRequirement = m.regTRequirement * kCents;
    p.beginUnsettledCash = m.categoryMoney * kCents;
    p.sellTradesValue = double(m.categorySoldValue) * kCents;
    return t;
}

CPortfolioMctRow Row(const CSecurityData& s, const CClient& client, const CMarginPosition& m, const Totals& t,
                     const CacheStores& stores) {
    CPortfolioMctRow row;
    const double rate = CrossRate(stores.rates1, s, client);
    // This second rate is reported beside the closing price and converts both P&L figures; the
    // first converts the unit value, the position cost and the unrealized P&L.
    const double rate2 = CrossRate(stores.rates2, s, client);
    const double unit = Pow10Inverse(s.GetBoardDecimals(kBoardPrimary));
    // One piece in hundredths of the client's currency. It is not scaled by kCents because the
    // capital and requirements passed with it are in hundredths too.
    const double u = double(m.price) * m.pointCost * rate;

    MctLimitInputs in;
    in.capital = t.capital;
    in.actualRequirement = t.actual;
    in.plannedRequirement = t.planned;
    in.positionActual = m.requirement;
    in.positionPlanned = m.requirementWithOrders;
    in.unitValue = u;
    in.longRate = m.risk.longRate;
    in.shortRate = m.risk.shortRate;
    in.balance = m.quantity;
    in.shortSelling = m.risk.shortable == 1;
    const MctLimits limits = MctMaxBuySell(in);
    row.maxBuy = limits.maxBuy;
    row.maxSell = limits.maxSell;

    row.secCode = std::string(s.DisplayCode());
    row.currency = CurrencyCodeOf(CurrencyIndex(s.m_currency));
    // A zero position, such as one added from the list, shows the long rate.
    row.goRate = m.quantity >= 0 ? m.risk.longRate : m.risk.shortRate;
    row.securityRate = s.m_baseCoefficient * kCents;
    row.price = m.price * unit;
    row.crossRate = rate;
    row.initRate = m.closePrice * unit;
    row.initCrossRate = rate2;
    row.openBalance = m.openingQuantity;
    row.bought = m.boughtQuantity;
    row.sold = m.soldQuantity;
    row.balance = m.quantity;
    row.buying = m.buyOrderQuantity;
    row.selling = m.sellOrderQuantity;
    // The absolute quantity keeps the cost of a short position positive: -10 pieces at price
    // 12345, with point cost and rate 1, cost 1234.50.
    row.posCost = double(std::llabs(m.quantity)) * m.price * m.pointCost * rate * kCents;
    row.goPosFact = m.requirement * kCents;
    row.goPosPlan = m.requirementWithOrders * kCents;
    row.tax = m.commission * kCents;
    // Both P&L figures add a stored money amount to the value at the present price, so money paid
    // has to be negative: a cost of -1000 and 10 pieces at 105 give 50 points.
    row.pnlIncome = (m.openingCost + double(m.openingQuantity) * m.price * rate2) * m.pointCost * kCents;
    row.pnlIntraday = (m.tradeMoney + double(m.tradedQuantity) * m.price * rate2) * m.pointCost * kCents;
    // With nothing bought or sold the average is 0 instead of a division by zero. An amount of
    // 24690 over 2 pieces at two decimals gives 123.45.
    row.boughtAverage = m.boughtQuantity != 0 ? double(m.boughtAmount) / double(m.boughtQuantity) * unit : 0.0;
    row.soldAverage = m.soldQuantity != 0 ? double(m.soldAmount) / double(m.soldQuantity) * unit : 0.0;
    row.goRateLong = m.risk.longRate;
    row.goRateShort = m.risk.shortRate;
    if (m.averagePrice != 0.0 && m.priceFixed == 0) {
        // The balance price at the security's default decimals, whatever the board's.
        const int32_t dd = s.m_defaultDecimals;
        // The average price is in whole currency, not price units: 101.256 at two decimals becomes
        // 10126 and is shown as 101.26.
        const int64_t b = RoundHalfAway(m.averagePrice * double(Pow10Int(dd)));
        row.balancePrc = double(b) * Pow10Inverse(dd);
        // The difference in price points of the board, where the point cost
        // applies: the balance price is brought to the board's decimals first.
        const double points = (double(m.price) * unit - row.balancePrc) / unit;
        // Price 10200 against 101.26 is 74 points; 10 pieces at point cost and rate 1 give 740
        // hundredths, or 7.40. Rounding comes before the scaling, so the result is in whole
        // hundredths.
        row.unrealizedPnl = double(RoundHalfAway(points * m.pointCost * rate * double(m.quantity))) * kCents;
    }
    row.additionalSellLimit = 0;  // the margin table keeps no additional sell limit
    return row;
}

}  // namespace

bool ValuePortfolioMct(const CacheStores& stores, const CRiskTemplateStore& templates, const CClient& client,
                       std::string_view clientCode, std::string_view securityList, std::string& error,
                       std::unique_ptr<CPortfolioMct>& result) {
    // Cleared first, so a failure cannot leave the caller with an earlier portfolio.
    result.reset();
    // A client without margin figures has a portfolio of zeros.
    CMarginRecord record = GetClientMargin(stores, templates, client.m_id).value_or(CMarginRecord{});
    // The added positions go into this local record only; the margin table does not see them.
    if (!AddListedPositions(stores, templates, client, securityList, record, error)) return false;
    auto p = std::make_unique<CPortfolioMct>();
    p->clientCode = std::string(clientCode.substr(0, kClientCodeMax));
    p->currency = CurrencyCodeOfId(MoneyId(client.m_moneyId));
    p->clientRate = client.m_marginPercent;
    const Totals totals = FillTotals(stores, record, *p);
    p->rows.reserve(record.positions.size());
    for (const auto& [secId, position] : record.positions) {
        // A security the cache no longer holds has no row.
        const CSecurity* security = stores.securities.Get(secId);
        if (!security) continue;
        p->rows.push_back(Row(*security, client, position, totals, stores));
    }
    result = std::move(p);
    return true;
}

}  // namespace qxa
