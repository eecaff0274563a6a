#include "risk/RegTRequirement.h"

#include <algorithm>

namespace qxa {

namespace {

// The short option's factors: 40 % and 20 % of the coefficient above 0.5, else
// the floors of 20 % and 10 %.
double FactorHigh(double c) { return c > 0.5 ? c * 0.4 : 0.2; }
double FactorLow(double c) { return c > 0.5 ? c * 0.2 : 0.1; }

// The requirement of a call or put spread: the strike difference when the long
// leg lives as long and is the protective strike, else the premium difference;
// a long leg that expires first protects nothing.
double SpreadRequirement(const RegTPosition& f, const RegTPosition& g, double lf, double lg, bool calls) {
    double x = lf + lg;
    if (g.DaysToExpiry >= f.DaysToExpiry) {
        const bool covered = calls ? g.Strike > f.Strike : f.Strike > g.Strike;
        if (covered)
            x = calls ? g.Strike - f.Strike : f.Strike - g.Strike;
        else
            x = std::max(g.OptionPrice - f.OptionPrice, 0.0);
    }
    return std::min(x, lf + lg);
}

}  // namespace

double RegTLegRequirement(const RegTPosition& p, int64_t q) {
    const double s = p.UnderlyingPrice;
    const double k = p.Strike;
    switch (p.Kind) {
        case kRegTCall:
            if (q >= 0) return p.OptionPrice;
            return std::max(FactorHigh(p.CoefA) * s - std::max(k - s, 0.0), FactorLow(p.CoefA) * s);
        case kRegTPut:
            if (q >= 0) return p.OptionPrice;
            return std::max(FactorHigh(p.CoefB) * s - std::max(s - k, 0.0), FactorLow(p.CoefB) * k);
        case kRegTStock: return q < 0 ? p.CoefB * s : p.CoefA * s;
        default: return 0.0;
    }
}

bool RegTPairRequirement(const RegTPosition& first, const RegTPosition& second, int64_t q1, int64_t q2, int mode,
                         double& requirement) {
    requirement = 0.0;
    if (q1 >= 0) return false;
    const double lf = RegTLegRequirement(first, q1);
    const double lg = RegTLegRequirement(second, q2);
    bool paired = false;
    if (first.Kind == kRegTCall) {
        if (second.Kind == kRegTPut && q2 < 0) {  // short straddle
            requirement = std::max(lf, lg);
            paired = true;
        } else if (second.Kind == kRegTStock && q2 >= 1) {  // covered call
            requirement = std::max(lg + std::max(second.UnderlyingPrice - first.Strike, 0.0) - first.OptionPrice, lg);
            paired = true;
        } else if (second.Kind == kRegTCall && q2 >= 1) {  // call spread
            requirement = SpreadRequirement(first, second, lf, lg, true);
            paired = true;
        }
    } else if (first.Kind == kRegTPut) {
        if (second.Kind == kRegTStock && q2 < 0) {  // covered put
            requirement = std::max(lg + std::max(first.Strike - second.UnderlyingPrice, 0.0) - first.OptionPrice, lg);
            paired = true;
        } else if (second.Kind == kRegTPut && q2 >= 1) {  // put spread
            requirement = SpreadRequirement(first, second, lf, lg, false);
            paired = true;
        }
    }
    // A short leg bought back by its own buy orders needs nothing.
    if (mode == kRegTAgainstBuy && first.Id == second.Id && q2 >= 1) {
        requirement = 0.0;
        paired = true;
    }
    return paired;
}

}  // namespace qxa
