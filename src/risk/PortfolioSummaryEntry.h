#pragma once
// One security or money position of a client's portfolio summary: its asset
// header and register figures, the valuation parameters and the figures it
// computes from them (values, risk-weighted values, profits).
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

#include "cache/positions/AssetFigures.h"

namespace qxa {

class CAsset;
class CRiskCoefficients;
class CSecurityData;
struct CClient;
struct CacheStores;

// The entry's result figures E0 to E12.
enum SummaryFigure : std::size_t {
    kSumOpeningValue,
    kSumValue,
    kSumWeighted,
    kSumWeightedWithOrders,
    kSumRisk,
    kSumWorstRisk,
    kSumSecondRisk,
    kSumOpenProfit,
    kSumTradeProfit,
    kSumTotalProfit,
    kSumUnused,
    kSumCopy1,
    kSumCopy2,
    kSumFigureCount
};

// The register whose figures the entry values: the sum of the settlement registers.
inline constexpr uint32_t kSummaryRegister = 8;

struct CPortfolioSummaryEntry {
    // --- the asset header: six amounts (3 receives the opening cost), the price ---
    std::array<int64_t, 6> header{};  // buy amount, sell amount, net quantity, opening cost, net money, fees
    double price = 0.0;               // the asset's average price
    uint8_t priceKind = 0;            // the price is fixed: no profit is reckoned
    double headerOpeningPrice = 0.0;
    // --- valuation parameters ---
    double ratio = 0.0;        // r
    double longFactor = 0.0;   // d: the share of a long position's value that counts
    double shortFactor = 1.0;  // u
    uint32_t prevPrice = 0;    // P0, in price decimals
    uint32_t curPrice = 0;     // P
    double pointCost = 0.0;    // C: money per price step
    uint8_t decimals = 0;
    uint32_t accrued = 0;  // I
    uint8_t tradeable = 0, marketable = 0, longable = 0, shortable = 0, swap = 0;
    uint16_t clientValue = 0;
    double coefLong = 0.0, coefShort = 0.0, coefRLong = 0.0, coefRShort = 0.0;
    uint8_t currency = 0;
    uint8_t currencyPair = 0;  // order quantities do not count
    double moneyRate = 0.0;
    uint32_t counter = 0;
    // --- results ---
    std::array<int64_t, kSumFigureCount> figures{};
    int64_t maxBuy = 0;
    int64_t maxSell = 0;
    std::map<uint32_t, CAssetFigures> registers;
    int64_t extra = 0;  // E: the register-7 value of the first asset that has one

    void ResetResults();
    // A security entry's valuation parameters: prices, point cost, decimals and
    // accrued interest of the security, the client's margin percent, the
    // template's flag byte (a flag holds with its value and its given bit) and
    // coefficients; without coefficients the long factor is the security's
    // weight percent and the four coefficients are 0.
    bool InitFromSecurity(const CSecurityData& security, const CClient& client, uint8_t flags,
                          const CRiskCoefficients* coefficients);
    // A money entry of the currency (a dictionary index): the money defaults,
    // the currency's rate (1.0 when the cache has none) and the coefficients.
    bool InitForMoney(const CacheStores& stores, int32_t currencyIndex, const CRiskCoefficients* coefficients);
    // Everything cleared: header, parameters, results, registers, extra amount.
    void Reset() { *this = CPortfolioSummaryEntry{}; }
    // A money entry's valuation: unit prices, two decimals, rates 1.0.
    void SetMoneyDefaults();
    // The asset's header amounts (unless skipped), its stored registers and their
    // sum as register 8.
    void AddAsset(const CAsset& asset, bool skipHeader);
    // Money balances: opening - paid out + received, less the fees in register 8.
    void RecalcBalances(bool skip);
    // The unrealised profit: the current price against the asset's average price.
    int64_t GetOpenProfit() const;
    void SetMoneyProfit(bool skip);
    // The figures of a security entry from its register-8 quantities.
    void Calculate();
    // The largest quantities that may still be bought and sold, from the
    // summary's free amount F and the money A available: both 0 for an entry
    // that is not tradeable or is a swap. Run after Calculate.
    void CalcMaxBuySell(int64_t amount, int64_t available);

    int64_t GetFigure(uint32_t reg) const;  // figure 3 (balance) of the register
    int64_t GetBalance() const { return Register8(kFigBalance); }
    int64_t GetPendingBuy() const { return Register8(kFigBuyReserve); }
    int64_t GetPendingSell() const { return Register8(kFigSellReserve); }
    int64_t GetOpening() const { return Register8(kFigOpening); }
    int64_t GetHeaderAmount() const { return header[5]; }

private:
    int64_t Register8(std::size_t figure) const;
};

}  // namespace qxa
