#pragma once
// The portfolio of one multi-currency (mct) client as the trade client's
// calculation reports it: the client's capital, utilisation and coverage, and
// one row per security position. Amounts in currency units, ratios in percent.
#include <cstdint>
#include <string>
#include <vector>

namespace qxa {

struct CPortfolioMctRow {
    std::string secCode;   // "????????????" for a security without a code
    std::string currency;  // output code of the security's currency
    double goRate = 0;     // the long rate for a position of zero or more, else the short rate
    double price = 0;
    double crossRate = 0;
    double initRate = 0;
    double initCrossRate = 0;
    int64_t openBalance = 0;
    int64_t bought = 0;
    int64_t sold = 0;
    int64_t balance = 0;
    int64_t buying = 0;
    int64_t selling = 0;
    double posCost = 0;
    double goPosFact = 0;
    double goPosPlan = 0;
    double tax = 0;
    double pnlIncome = 0;
    double pnlIntraday = 0;
    int64_t maxBuy = 0;
    int64_t maxSell = 0;
    double boughtAverage = 0;
    double soldAverage = 0;
    double goRateLong = 0;
    double goRateShort = 0;
    double securityRate = 0;  // the security's rate figure x 0.01
    double balancePrc = 0;
    double unrealizedPnl = 0;
    int64_t additionalSellLimit = 0;
};

struct CPortfolioMct {
    std::string clientCode;
    std::string currency;  // output code of the client's money currency, "N/A" for none
    double openBalance = 0;
    double tax = 0;
    double pnlIncome = 0;
    double pnlIntraday = 0;
    double capital = 0;
    double utilizationFact = 0;
    double utilizationPlan = 0;
    double coverageFact = 0;
    double coveragePlan = 0;
    double extraRequirement = 0;
    std::vector<CPortfolioMctRow> rows;
    uint32_t clientRate = 0;
    double beginUnsettledCash = 0;
    double sellTradesValue = 0;
    double openingCapital = 0;
    double moneyCapital = 0;
};

}  // namespace qxa
