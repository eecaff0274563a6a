/*
 * Finds which legs of a group offset each other and takes the offsets greedily, largest saving per
 * unit first. RegTBuildPairs tests the ordered couples of legs and records pointers, the pair
 * requirement and the saving; one of the three passes then sorts that list and uses up leg
 * quantities pair by pair. Scenario 1 tracks what is left in a local map, while the other two
 * write it back to RestAfterSell and RestBuy, so they consume their input and a second run can
 * give different figures.
 */
#include "risk/RegTPairs.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "risk/RegTDump.h"
#include "risk/RegTRequirement.h"

namespace qxa {

namespace {

// A working quantity taken down by q towards zero on its own side.
int64_t Reduced(int64_t x, int64_t q) { return x > 0 ? std::llabs(x) - q : -(std::llabs(x) - q); }

int64_t Current(const RegTPosition& p) { return p.Qty * p.Mult; }

// The close values of a scenario-1 pair: what buying back its short legs is worth.
void SetCloseValues(RegTPair& pair, bool first, bool second) {
    const RegTPosition& f = *pair.First;
    const RegTPosition& g = *pair.Second;
    const int64_t s1 = Current(f);
    const int64_t s2 = Current(g);
    // The sign comes from the whole current quantity, not from what earlier pairs left, so a
    // partly used short leg still counts as short.
    if (s1 >= 0) return;
    const double l1 = RegTLegRequirement(f, s1);
    const double l2 = RegTLegRequirement(g, s2);
    const bool callStock = f.Kind == kRegTCall && g.Kind == kRegTStock && s2 >= 1;
    const bool putStock = f.Kind == kRegTPut && g.Kind == kRegTStock && s2 < 0;
    const bool straddle = f.Kind == kRegTCall && g.Kind == kRegTPut && s2 < 0;
    const bool callSpread = f.Kind == kRegTCall && g.Kind == kRegTCall && s2 >= 1;
    const bool putSpread = f.Kind == kRegTPut && g.Kind == kRegTPut && s2 >= 1;
    if (first) {
        if (callStock || putStock)
            pair.CloseShort1 = -f.OptionPrice;
        else if (straddle || callSpread || putSpread)
            pair.CloseShort1 = pair.Reg2nm - l2 >= 0 ? -f.OptionPrice : 0.0;
    }
    if (second) {
        if (putStock)
            pair.CloseShort2 = -l2;
        else if (straddle)
            pair.CloseShort2 = pair.Reg2nm - l1 >= 0 ? -g.OptionPrice : 0.0;
    }
}

}  // namespace

void RegTBuildPairs(int mode, std::vector<RegTPosition>& positions, std::vector<RegTPair>& pairs) {
    pairs.clear();
    uint32_t counter = 0;
    for (RegTPosition& i : positions) {
        for (RegTPosition& j : positions) {
            // Skipped couples are counted too, so an Id is the couple's place in the grid: with
            // three legs, second against first is 4.
            ++counter;
            // Only the buy scenario lets a leg meet itself, because there its short quantity is
            // set against its own buy orders.
            if (mode != kRegTAgainstBuy && i.Id == j.Id) continue;
            int64_t q1 = Current(i);
            int64_t q2 = Current(j);
            if (mode == kRegTAfterSell) {
                q1 = (i.Qty - i.SellQty) * i.Mult;
                q2 = (j.Qty - j.SellQty) * j.Mult;
            } else if (mode == kRegTAgainstBuy) {
                // This is RestAfterSell as it stands now, so any reduction by an earlier
                // RegTRegisterTotals run decides whether the leg is still short here.
                q1 = i.RestAfterSell;
                q2 = j.BuyQty * j.Mult;
            }
            double requirement = 0.0;
            if (!RegTPairRequirement(i, j, q1, q2, mode, requirement)) continue;
            RegTPair pair;
            pair.Id = counter;
            pair.Reg2nm = requirement;
            // A short straddle whose legs need 12 and 9 alone needs 12 as a pair, so SortPos is 12
            // - 12 - 9 = -9, a saving of 9 per unit.
            pair.SortPos = requirement - RegTLegRequirement(i, q1) - RegTLegRequirement(j, q2);
            pair.First = &i;
            pair.Second = &j;
            pairs.push_back(pair);
            i.Paired = 1;
            j.Paired = 1;
        }
    }
}

void RegTSortPairs(std::vector<RegTPair>& pairs) {
    // The stable sort leaves equal savings in build order, so the same input order gives the same
    // pairing.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const RegTPair& a, const RegTPair& b) { return a.SortPos < b.SortPos; });
}

double RegTApplyPairs(std::vector<RegTPair>& pairs, double& closeValue) {
    RegTSortPairs(pairs);
    double sum = 0.0;
    // Each leg's quantity still free for pairing: a leg's quantity used by one
    // pair is not offered to the next, and a pair never takes the quantities of
    // two other legs.
    std::map<const RegTPosition*, int64_t> rest;
    const auto restOf = [&rest](const RegTPosition* p) -> int64_t& {
        // The first lookup of a leg starts it at its full current quantity; later ones return what
        // is left. Map insertions keep references valid, so r1 survives the lookup for r2.
        return rest.try_emplace(p, Current(*p)).first->second;
    };
    for (size_t n = 0; n < pairs.size(); ++n) {
        RegTPair& p = pairs[n];
        int64_t& r1 = restOf(p.First);
        int64_t& r2 = restOf(p.Second);
        // A pair that saves nothing is passed over, leaving its legs' quantities unused.
        if (p.SortPos >= 0) continue;
        // The smaller side limits the pair: -300 against 200 gives q = 200 and leaves -100 and 0.
        // A used-up leg gives q = 0 and adds nothing to the sum.
        const int64_t q = std::min(std::llabs(r2), std::llabs(r1));
        sum += static_cast<double>(q) * p.Reg2nm;
        if (q > 0) SetCloseValues(p, r1 < 0, r2 < 0);
        int64_t b1 = p.First->BuyQty * p.First->Mult;
        int64_t b2 = p.Second->BuyQty * p.Second->Mult;
        for (size_t m = n; m < pairs.size(); ++m) {
            const RegTPair& t = pairs[m];
            const int64_t c1 = Current(*t.First) < 0 ? std::min(b1, q) : 0;
            const int64_t c2 = Current(*t.Second) < 0 ? std::min(b2, q) : 0;
            closeValue += t.CloseShort1 * static_cast<double>(c1) + t.CloseShort2 * static_cast<double>(c2);
            b1 = std::max<int64_t>(b1 - c1, 0);
            b2 = std::max<int64_t>(b2 - c2, 0);
        }
        // Since q is at most either leg's absolute quantity, neither can cross zero and change
        // side.
        r1 = Reduced(r1, q);
        r2 = Reduced(r2, q);
    }
    return sum;
}

double RegTRegisterTotals(std::vector<RegTPair>& pairs, int dumpLevel, std::vector<std::string>* lines) {
    RegTSortPairs(pairs);
    const bool dump = dumpLevel >= 2 && lines != nullptr;
    double sum = 0.0;
    for (RegTPair& p : pairs) {
        if (p.SortPos >= 0) continue;
        const int64_t q = std::min(std::llabs(p.Second->RestAfterSell), std::llabs(p.First->RestAfterSell));
        const double t = static_cast<double>(q) * p.Reg2nm;
        sum += t;
        // Written before the reduction because the line shows the quantities this pair started
        // from.
        if (dump) lines->push_back(RegTRegisterLine(p, t, q));
        p.First->RestAfterSell = Reduced(p.First->RestAfterSell, q);
        p.Second->RestAfterSell = Reduced(p.Second->RestAfterSell, q);
        if (dump) lines->push_back(RegTRegisterRestLine(p));
    }
    return sum;
}

double RegTApplyBuyPairs(std::vector<RegTPair>& pairs) {
    RegTSortPairs(pairs);
    double sum = 0.0;
    const int64_t s0 = pairs.empty() ? 0 : pairs.front().First->RestAfterSell;
    for (RegTPair& p : pairs) {
        if (p.SortPos >= 0) continue;
        // The two sides use separate fields, so a leg paired with its own buy orders has its short
        // quantity and its bought quantity reduced independently.
        const int64_t q = std::min(std::llabs(p.Second->RestBuy), std::llabs(p.First->RestAfterSell));
        sum += static_cast<double>(q) * p.Reg2nm;
        p.Second->CloseShortValue =
            static_cast<double>(std::min(std::llabs(p.Second->RestBuy), std::llabs(s0))) * -p.SortPos;
        p.First->RestAfterSell = Reduced(p.First->RestAfterSell, q);
        p.Second->RestBuy = Reduced(p.Second->RestBuy, q);
    }
    return sum;
}

}  // namespace qxa
