/*
 * Computes a requirement for a list of positions by base asset and sums the results. RegTCalc
 * checks the order quantities, numbers the positions and copies them into groups;
 * BaseAssetRequirement then runs three scenarios over the same legs and takes the worst outcome.
 * The scenarios share state: the pairing marks and remaining quantities live in the legs, and the
 * option and close values of the first are used again later, so their order matters. An optional
 * text trace accompanies the calculation.
 */
#include "risk/RegTCalc.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "risk/RegTDump.h"
#include "risk/RegTPairs.h"
#include "risk/RegTRequirement.h"

namespace qxa {

namespace {

using Groups = std::map<std::string, std::vector<RegTPosition>>;

// Where the dump goes: lines of a level are written only when a vector is given.
struct Dump {
    // From 1 the positions are listed, from 2 the whole calculation is traced; without a vector
    // nothing is written.
    int level;
    std::vector<std::string>* lines;
    bool Full() const { return level >= 2 && lines != nullptr; }
    void Line(std::string text) const {
        if (Full()) lines->push_back(std::move(text));
    }
    void Pairs(const std::vector<RegTPair>& pairs, const std::string& header) const {
        if (Full()) RegTPairDump(pairs, header, *lines);
    }
};

const std::string kSortedPairs = "---- sorted pairs ----";
const std::string kRule = "====================";

bool HasDuplicates(const std::vector<RegTPosition>& positions, const Dump& dump) {
    std::map<std::string, int> counts;
    for (const RegTPosition& p : positions) ++counts[p.Code];
    bool any = false;
    for (const auto& [code, count] : counts) {
        if (count < 2) continue;
        dump.Line("RegT: Error: duplicate positions for " + code);
        any = true;
    }
    return any;
}

void ClearPaired(std::vector<RegTPosition>& legs) {
    for (RegTPosition& p : legs) p.Paired = 0;
}

// The requirement of one base asset: the largest of its three scenarios.
double BaseAssetRequirement(const std::string& base, std::vector<RegTPosition>& legs, const Dump& dump) {
    const auto f = RegTFixed;
    std::vector<RegTPair> pairs;

    // Scenario 1: the positions as they stand.
    dump.Line("---- Reg without orders for " + base + " ----");
    // Marks left from another scenario would keep legs out of the single-leg sums, so they are
    // cleared before each pairing.
    ClearPaired(legs);
    RegTBuildPairs(kRegTCurrent, legs, pairs);
    dump.Pairs(pairs, "");
    double closeValue = 0.0;
    // closeValue is collected here and used again in the buy scenario and in the final maximum.
    const double regPair = RegTApplyPairs(pairs, closeValue);
    double regSingle = 0.0, longOpt = 0.0, shortOpt = 0.0;
    for (const RegTPosition& p : legs) {
        const int64_t q = p.Qty * p.Mult;
        // Paired legs are already covered by regPair. The signed quantity goes to the leg
        // requirement while the size multiplies it: -200 at 3 per unit adds 600.
        if (!p.Paired) regSingle += static_cast<double>(std::llabs(q)) * RegTLegRequirement(p, q);
        const double v = static_cast<double>(q) * p.OptionPrice;
        longOpt += std::max(v, 0.0);
        shortOpt += std::min(v, 0.0);
    }
    const double optValue = longOpt + shortOpt;
    // The net option value reduces the requirement, and a net short value raises it. Pairs of 1000
    // and singles of 400 with options of 500 and -200 give 1400 - 300 = 1100.
    const double reg = regPair + regSingle - optValue;
    dump.Pairs(pairs, kSortedPairs);
    dump.Line(kRule);
    dump.Line("RegPairBAj=" + f(regPair) + "\nRegSingleBAj=" + f(regSingle) + "\nCloseValueBAj=" + f(closeValue) +
              "\n//RegBAj = RegPairBAj + RegSingleBAj - (LongOptValueBAj + ShortOptValueBAj)" + "\n  RegBAj = " +
              f(regPair) + "+" + f(regSingle) + " - (" + f(longOpt) + "+" + f(shortOpt) + ")" + " = " + f(reg));

    // Scenario 2: after the sell orders have executed.
    dump.Line("---- Reg with sell orders for " + base + " ----");
    ClearPaired(legs);
    RegTBuildPairs(kRegTAfterSell, legs, pairs);
    dump.Pairs(pairs, "");
    const double regPairSell = RegTRegisterTotals(pairs, dump.level, dump.lines);
    double premLong = 0.0, regSingleSell = 0.0;
    for (const RegTPosition& p : legs) {
        // Counts the premium of long options that remain after the sells and are in no pair. The
        // single-leg sum in the next statement goes by RestAfterSell and does not look at the
        // pairing mark.
        if (!p.Paired) premLong += static_cast<double>(std::max<int64_t>(p.RestAfterSell, 0)) * p.OptionPrice;
        regSingleSell += static_cast<double>(std::llabs(p.RestAfterSell)) * RegTLegRequirement(p, p.RestAfterSell);
    }
    // The premium is a lower bound before the option value comes off: a requirement of 250 against
    // a premium of 400, with options worth 300, gives 100.
    const double regSell = std::max(regPairSell + regSingleSell, premLong) - optValue;
    dump.Pairs(pairs, kSortedPairs);
    dump.Line(kRule);
    dump.Line("RegPairSellBAj=" + f(regPairSell) + "\nRegSingleSellBAj=" + f(regSingleSell) +
              "\nPremLongBAj=" + f(premLong) +
              "\n//RegSellBAj=max(RegPairSellBAj + RegSingleSellBAj; PremLongBAj) - (LongOptValueBAj + "
              "ShortOptValueBAj)" +
              "\n  RegSellBAj=max(" + f(regPairSell + regSingleSell) + "," + f(premLong) + ") - (" + f(longOpt) + "+" +
              f(shortOpt) + ")" + " = " + f(regSell));

    // Scenario 3: the short legs left after the sells, against the buy orders.
    dump.Line("---- Reg with buy orders for " + base + " ----");
    ClearPaired(legs);
    RegTBuildPairs(kRegTAgainstBuy, legs, pairs);
    dump.Pairs(pairs, "");
    const double regPairBuy = RegTApplyBuyPairs(pairs);
    double unnetBuy = 0.0, regBuyMinusShort = 0.0, regSingleBuy = 0.0, regSingleRest = 0.0;
    for (const RegTPosition& p : legs) {
        const int64_t b = p.BuyQty * p.Mult;
        const int64_t held = p.Qty * p.Mult;
        const double lb = RegTLegRequirement(p, b);
        // Each leg's buy is charged alone, less its CloseShortValue, and floored at 0 so that a
        // surplus on one leg cannot pay for another.
        unnetBuy += std::max(static_cast<double>(b) * lb - p.CloseShortValue, 0.0);
        // The part of a buy that goes beyond closing a short: buying 10 against -4 opens 6, while
        // against a long 4 all 10 count.
        const int64_t opened = b + std::min<int64_t>(held, 0);
        if (opened > 0) regBuyMinusShort += static_cast<double>(opened) * lb;
        regSingleBuy += static_cast<double>(p.RestBuy) * lb;
        regSingleRest += static_cast<double>(std::llabs(p.RestAfterSell)) * RegTLegRequirement(p, p.RestAfterSell);
    }
    // The option value can lower what is left after the sells to 0 but cannot offset the buy side.
    const double regSingleSellSell = std::max(regSingleRest - optValue, 0.0);
    const double premBuy = 0.0;
    const double regBuy =
        std::max(regPairBuy + regSingleBuy + regSingleSellSell + premBuy + closeValue, regBuyMinusShort + premBuy);
    // The last candidate puts the unnetted buys on top of the worse of the first two scenarios.
    // With 100, 120 and 130 for the scenarios, 30 of unnetted buys and 5 of close value, 120 + 35
    // = 155 wins.
    const double regMax = std::max({reg, regSell, regBuy, std::max(reg, regSell) + unnetBuy + closeValue});
    dump.Pairs(pairs, kSortedPairs);
    dump.Line(kRule);
    dump.Line("RegPairBuyBAj=" + f(regPairBuy) + "\nUnnetBuyBAj=" + f(unnetBuy) + "\nRegBuyMinusShort=" +
              f(regBuyMinusShort) + "\nPremBuyBAj=" + f(premBuy) + "\nRegSingleBuyBAj=" + f(regSingleBuy) +
              "\nRegSingleSellSellBAj=" + f(regSingleSellSell) + "\nRegBuyBAj=" + f(regBuy) +
              "\n//RegMaxBAj = max(RegBAj; RegSellBAj; RegBuyBAj; max(RegBAj; RegSellBAj) + UnnetBuyBAj + "
              "CloseValueBAj)" +
              "\n  RegMaxBAj=max(" + f(reg) + ";" + f(regSell) + ";" + f(regBuy) + ";" + "max(" + f(reg) + ";" +
              f(regSell) + ")+" + f(unnetBuy) + "+" + f(closeValue) + ")" + "\nRegMaxBAj=" + f(regMax));
    return regMax;
}

}  // namespace

// On false *maxReg stays 0, though some positions may already have their Id. The groups hold
// copies, so the pairing marks and remainders do not reach the caller's positions.
bool RegTCalc(std::vector<RegTPosition>& positions, int dumpLevel, double* maxReg, std::vector<std::string>* lines) {
    double total = 0.0;
    if (maxReg != nullptr) *maxReg = 0.0;
    const Dump dump{dumpLevel, lines};
    if (dump.Full() && HasDuplicates(positions, dump)) return false;

    Groups groups;
    uint32_t id = 0;
    for (RegTPosition& p : positions) {
        // Assigned before the copy below so that the grouped legs carry it; numbering starts at 1
        // and includes positions without a base asset.
        p.Id = ++id;
        // The sign is tested after the multiplier is applied; a zero order passes.
        if (p.BuyQty * p.Mult < 0) {
            dump.Line("Buy position must be positive value");
            return false;
        }
        if (p.SellQty * p.Mult < 0) {
            dump.Line("Sell position must be positive value");
            return false;
        }
        // A position without a base asset is checked like the others but adds nothing to the
        // total.
        if (!p.BaseAsset.empty()) groups[p.BaseAsset].push_back(p);
    }
    if (dumpLevel >= 1 && lines != nullptr) {
        for (const auto& [base, legs] : groups)
            for (const RegTPosition& p : legs) lines->push_back(RegTPositionLine(p));
    }
    for (auto& [base, legs] : groups) total += BaseAssetRequirement(base, legs, dump);
    dump.Line("===========");
    dump.Line("MaxReg=" + RegTFixed(total));
    if (maxReg != nullptr) *maxReg = total;
    return true;
}

}  // namespace qxa
