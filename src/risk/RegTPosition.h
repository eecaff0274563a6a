#pragma once
// One leg of the RegT requirement (an option or stock position with its order
// quantities) and a candidate offset of two legs of one base asset.
#include <cstdint>
#include <string>

namespace qxa {

inline constexpr uint32_t kRegTCall = 'C';
inline constexpr uint32_t kRegTPut = 'P';
inline constexpr uint32_t kRegTStock = 'S';

struct RegTPosition {
    std::string Code;
    std::string BaseAsset;  // the grouping key; a stock's own code when empty
    int64_t Mult = 0;       // applied to every quantity
    double OptionPrice = 0.0;
    double UnderlyingPrice = 0.0;
    double Strike = 0.0;
    uint32_t Kind = 0;   // kRegTCall, kRegTPut, kRegTStock; anything else is never charged
    double CoefA = 0.0;  // long stock and short calls
    double CoefB = 0.0;  // short stock and short puts
    int64_t DaysToExpiry = 0;
    uint8_t Paired = 0;  // in a pair of the scenario being worked
    uint32_t Id = 0;     // 1, 2, ... in input order, given by RegTCalc
    double CloseShortValue = 0.0;
    int64_t RestAfterSell = 0;  // working quantities, multiplied
    int64_t RestBuy = 0;
    int64_t BuyQty = 0;  // the order and position quantities are not multiplied
    int64_t SellQty = 0;
    int64_t Qty = 0;  // signed; negative is short

    RegTPosition() = default;
    RegTPosition(std::string code, std::string baseAsset, int64_t buyQty, int64_t sellQty, int64_t qty, int64_t mult,
                 double optionPrice, double underlyingPrice, double strike, double coefA, double coefB,
                 int64_t daysToExpiry, uint32_t kind);
};

struct RegTPair {
    uint32_t Id = 1;
    double Reg2nm = 0.0;  // per-unit requirement of the two legs together
    double CloseShort1 = 0.0;
    double CloseShort2 = 0.0;
    double SortPos = 0.0;           // Reg2nm less the legs' own requirements: negative saves
    RegTPosition* First = nullptr;  // always a short leg; not owned
    RegTPosition* Second = nullptr;
};

}  // namespace qxa
