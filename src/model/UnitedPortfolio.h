#pragma once
// The united portfolio of one client or one union, as the trade client's
// calculation reports it: eight totals in the portfolio currency and four kinds
// of detail rows. Amounts are in currency units, quantities in pieces.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qxa {

// One settlement register of a money or security row. The first part of a row
// holds its totals and has no name; the others are named "C", "T0", "Y0", "Y1",
// "Y2", "Y3", "R", "W" (registers 0 to 7) or "--".
struct CUnitedValuePart {
    std::string name;
    // Money form: open_balance, bought, sold, balance, blocked, estimated.
    std::array<double, 6> amounts{};
    // Security form: open_balance, bought, sold, balance, buying, selling.
    std::array<int64_t, 6> quantities{};
};

struct CUnitedCurrencyRow {
    std::string currency;  // output code ("RUB" for RUR)
    double crossRate = 0;
    double openBalance = 0;
    double balance = 0;
    double equity = 0;
    double cover = 0;
    double initReq = 0;
    double maintReq = 0;
    double unrealizedPnl = 0;
};

struct CUnitedAssetRow {
    std::string code;  // the risk template's asset code and name
    std::string name;
    std::string currency;
    double openBalance = 0;
    double bought = 0;
    double sold = 0;
    double balance = 0;
    double blocked = 0;
    double estimated = 0;
    double setoffRate = 0;
    double initReq = 0;
    double maintReq = 0;
};

struct CUnitedMoneyRow {
    std::string currency;
    std::string assetCode;
    uint32_t marketBit = 0;
    double fee = 0;
    double vm = 0;
    double finres = 0;
    double cover = 0;
    std::vector<CUnitedValuePart> parts;  // money form
};

struct CUnitedSecRow {
    std::string currency;
    std::string assetCode;
    uint32_t marketBit = 0;
    std::string secCode;  // "????????????" without a code, "???" not in the cache
    double priceIn = 0;
    double price = 0;
    double equity = 0;
    double cover = 0;
    double riskrateLong = 0;
    double riskrateShort = 0;
    double reserateLong = 0;
    double reserateShort = 0;
    double pl = 0;
    double pnlIncome = 0;
    double pnlIntraday = 0;
    double balancePrc = 0;
    double unrealizedPnl = 0;
    int64_t maxBuy = 0;
    int64_t maxSell = 0;
    int64_t borrowed = 0;
    std::vector<CUnitedValuePart> parts;  // security form
    std::string boardCurrency;
    double currencyFactor = 0;
};

struct CUnitedPortfolio {
    std::string clientCode;  // when a client was asked for
    std::string unionCode;   // when a union took part
    std::string unionName;
    double openEquity = 0;
    double equity = 0;
    double pl = 0;
    double go = 0;
    double cover = 0;
    double initReq = 0;
    double maintReq = 0;
    double unrealizedPnl = 0;
    std::vector<CUnitedCurrencyRow> currencies;
    std::vector<CUnitedAssetRow> assets;
    std::vector<CUnitedMoneyRow> money;
    std::vector<CUnitedSecRow> securities;
};

// A union's portfolio reduced to two figures.
struct CUnitedEquity {
    double equity = 0;
    double go = 0;
};

// The detail a calculation is asked for (its mask); above 63 counts as 0.
enum PortfolioSections : uint32_t {
    kSectionCurrency = 1,
    kSectionAsset = 2,
    kSectionMoney = 4,
    kSectionDepo = 8,
    kSectionRegisters = 16,
    kSectionQuantities = 32,
    kSectionsAll = 63,
};

}  // namespace qxa
