#pragma once
// One client's dealings in one security as the margin table keeps them:
// quantities, order reserves and money flows fed by orders, trades and the
// server's position figures, and the money figures valued from them
// (CMarginTable::CalcPosition). Quantities are pieces; prices are mantissas
// with the decimals of the security's primary board; requirements are
// hundredths of the client's currency. A value with no lock.
#include <cstdint>

#include "cache/margin/SecRiskParams.h"

namespace qxa {

class CSecurityData;

// Which coefficient LowFactor and HighFactor take.
enum class MarginSide : uint8_t { Long, Short };

class CMarginPosition {
public:
    double pointCost = 0.0;  // of the market-14 primary board, else 0
    uint8_t decimals = 0;
    int32_t closePrice = 0;  // the security's previous close
    int32_t price = 0;       // the security's rate value
    int64_t openingQuantity = 0;
    double costRate = 0.0;  // table 2, the security's currency to the client's
    int64_t boughtQuantity = 0;
    int64_t soldQuantity = 0;
    int64_t quantity = 0;  // opening + bought - sold
    int64_t boughtAmount = 0;
    int64_t soldAmount = 0;
    int64_t buyOrderQuantity = 0;
    int64_t sellOrderQuantity = 0;
    int64_t tradedQuantity = 0;  // bought - sold today
    double openingCost = 0.0;
    double tradeMoney = 0.0;  // sells minus buys, each times the cost rate
    int64_t commission = 0;
    double soldValue = 0.0;
    CSecRiskParams risk;
    double openingVariation = 0.0;
    double tradingVariation = 0.0;
    double requirement = 0.0;
    double requirementWithOrders = 0.0;
    double reserveRequirement = 0.0;
    double averagePrice = 0.0;  // currency units
    uint8_t priceFixed = 0;
    double openingPrice = 0.0;
    int64_t register7Value = 0;
    // Sells minus buys, and the sells times the board's point cost, of trades
    // made while no rate to the client's money was known: converted at the
    // cost rate of the valuation (ConvertPendingMoney), never left out.
    double unconvertedMoney = 0.0;
    double unconvertedSoldValue = 0.0;

    // Nothing left of the dealings: quantities, reserves, commission and the
    // register-7 value all 0. The table erases an empty position.
    bool IsEmpty() const;

    // The orders' pieces on their side ('B' buy, any other sell): an order
    // taken off never leaves a reserve below 0.
    void TakeOrderPieces(char side, int64_t pieces);
    void AddOrderPieces(char side, int64_t pieces);
    // A fill of `pieces` at `price` (mantissa) with the cost rate in force and
    // the point cost of the trade's board. Amounts are integer products; the
    // money flows are those products times the rate, or wait unconverted
    // while the rate is 0 (not known).
    void ApplyTrade(bool buy, int64_t pieces, int32_t price, double pointCostOfBoard, int64_t tradeCommission);
    // A multileg trade leg: each product rounded half away from zero before it
    // is added; `scale` brings the leg's two-decimal price to the board's.
    void ApplyLegTrade(bool buy, int64_t pieces, int32_t legPrice, double scale, double pointCostOfBoard);
    // The server's figures: mask 1 the opening quantity (the quantity follows),
    // 8 the commission, 16 the register-7 value.
    void SetFigures(uint8_t mask, int64_t opening, int64_t commissionValue, int64_t register7);

    // The money of trades that waited for a rate, at the cost rate in force;
    // nothing while it is 0.
    void ConvertPendingMoney();
    // The valued figures and the risk parameters back to 0 and not set.
    void ClearValuation();

    // q times the long coefficient for q >= 0, |q| times the short one below.
    double BaseRequirement(int64_t q) const;
    // The same with the reserve coefficients.
    double ReserveRequirement(int64_t q) const;
    // With the orders: the larger of the requirements after all buys and after
    // all sells; a US option's by OptionRequirement. `underlyingPrice` is the
    // option's underlying price (mantissa), used for a short US option only.
    double Requirement(int64_t q, int64_t buy, int64_t sell, const CSecurityData& security,
                       int32_t underlyingPrice) const;
    // A US option held in n pieces, in hundredths per point: its value when
    // long, value plus the short charge when short.
    double OptionRequirement(int64_t n, const CSecurityData& security, int32_t underlyingPrice) const;
    double LowFactor(MarginSide side) const;
    double HighFactor(MarginSide side) const;
    // The result against the average price at the price; 0 without an average
    // price or with a fixed price.
    int64_t AveragePriceResult(double valuationRate) const;
    // Takes the security position's average and opening prices, and its
    // price-fixed flag unless that is 2.
    void SetAveragePrice(double average, uint8_t fixedFlag, double opening);

    friend bool operator==(const CMarginPosition&, const CMarginPosition&) = default;
};

}  // namespace qxa
