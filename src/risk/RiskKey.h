#pragma once
// The key under which the portfolio calculation files an entry: a security or
// money holding, an underlying-asset total, a currency total or the portfolio
// total. Ordered so that within one currency the currency total comes first,
// then per asset its total, its money and its securities; RUR before every
// other currency and the portfolio total last.
#include <cstdint>

namespace qxa {

inline constexpr uint8_t kRiskKindTotal = 128;      // the portfolio total
inline constexpr uint8_t kRiskKindHolding = 64;     // a loaded holding or a currency total
inline constexpr uint8_t kRiskKindMoneyPart5 = 32;  // a separately filed part of a derivatives client's money
inline constexpr uint8_t kRiskKindMoneyPart4 = 16;
inline constexpr uint8_t kRiskNoCurrency = 255;
inline constexpr uint8_t kRiskNoMarket = 255;
inline constexpr uint16_t kRiskNoSecurity = 65535;

class CRiskKey {
public:
    uint8_t kind = 0;
    uint8_t currency = kRiskNoCurrency;  // the currency dictionary's index
    uint32_t id = 0;                     // the underlying asset's id; 0 none
    uint8_t market = kRiskNoMarket;
    uint16_t secid = kRiskNoSecurity;

    CRiskKey() = default;
    CRiskKey(uint8_t kind_, uint8_t currency_, uint8_t market_, uint16_t secid_, uint32_t id_)
        : kind(kind_), currency(currency_), id(id_), market(market_), secid(secid_) {}

    static CRiskKey PortfolioTotal() { return {kRiskKindTotal, kRiskNoCurrency, kRiskNoMarket, kRiskNoSecurity, 0}; }
    static CRiskKey CurrencyTotal(uint8_t currency) {
        return {kRiskKindHolding, currency, kRiskNoMarket, kRiskNoSecurity, 0};
    }
    static CRiskKey AssetTotal(uint8_t currency, uint32_t assetId) {
        return {0, currency, kRiskNoMarket, kRiskNoSecurity, assetId};
    }

    bool KindBit7() const { return (kind & 128) != 0; }
    bool KindBit6Clear() const { return (kind & 64) == 0; }
    bool KindBit5() const { return (kind & 32) != 0; }
    bool KindBit4() const { return (kind & 16) != 0; }
    bool IsCurrencyTotal() const {
        return (kind & 64) != 0 && currency < kRiskNoCurrency && market == kRiskNoMarket && secid == kRiskNoSecurity &&
               id == 0;
    }
    // A money holding.
    bool IsMarketLevel() const {
        return secid == kRiskNoSecurity && market < kRiskNoMarket && currency < kRiskNoCurrency;
    }
    bool HasSecurity() const { return secid < kRiskNoSecurity; }
    bool IsGroupTotal() const { return !IsMarketLevel() && !HasSecurity(); }

    friend bool operator==(const CRiskKey&, const CRiskKey&) = default;
    // The filing order (see the top of this file).
    friend bool operator<(const CRiskKey& a, const CRiskKey& b);
};

// The currency index of RUR, which sorts before every other currency.
uint8_t RurCurrencyIndex();

}  // namespace qxa
