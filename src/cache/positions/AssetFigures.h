#pragma once
// The ten figures of one settlement register of a position. Security figures
// count pieces, money figures hundredths of the currency unit.
#include <array>
#include <cstddef>
#include <cstdint>

namespace qxa {

// Figure numbers of a register's block.
inline constexpr std::size_t kFigOpening = 0;      // position at the start of the session
inline constexpr std::size_t kFigBought = 1;       // pieces bought; money paid out
inline constexpr std::size_t kFigSold = 2;         // pieces sold; money received
inline constexpr std::size_t kFigBalance = 3;      // kept up to date locally
inline constexpr std::size_t kFigBuyReserve = 4;   // held by buy orders, figure 8 included
inline constexpr std::size_t kFigSellReserve = 5;  // held by sell orders, figure 9 included
inline constexpr std::size_t kFigCondBuy = 6;      // held by conditional buy orders not yet active
inline constexpr std::size_t kFigCondSell = 7;     // held by conditional sell orders not yet active
inline constexpr std::size_t kFigMoneyOut = 8;     // money blocked by active buy orders
inline constexpr std::size_t kFigMoneyIn = 9;      // money expected from active sell orders
inline constexpr std::size_t kFigureCount = 10;

struct CAssetFigures {
    std::array<int64_t, kFigureCount> f{};

    int64_t& operator[](std::size_t i) { return f[i]; }
    int64_t operator[](std::size_t i) const { return f[i]; }
    void Clear() { f.fill(0); }
    // this += other x multiplier: the opening balance unless skipOpening, the
    // trading figures (1, 2, 4 to 7) unless skipTrading, 3, 8 and 9 always.
    void Add(const CAssetFigures& other, bool skipOpening, int32_t multiplier, bool skipTrading);
    void Subtract(const CAssetFigures& other, bool skipOpening, int32_t multiplier, bool skipTrading);
    // A register carried into another unit: with `convert` the opening balance
    // and the balance x 0.01, and (unless `clearTrading`) bought, sold and
    // figure 9 negated x 0.01, each rounded half away from zero; with
    // `clearTrading` those three 0. Figures 4 to 8 are cleared in every case.
    void Rescale(bool clearTrading, bool convert);
    // Figures 0 to 5, 8 and 9 are 0, and 6 and 7 too when asked.
    bool IsZero(bool includeConditional) const;
    friend bool operator==(const CAssetFigures&, const CAssetFigures&) = default;
};

}  // namespace qxa
