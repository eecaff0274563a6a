// The resolution of one instrument's flags and coefficients under a template:
// the instrument's entry, the market's k block (markets 4 and 5), the class
// entry, the market entry, the template's own values and the built-in values
// of the security, in that order. A merge never overrides what an earlier,
// more specific level gave.
#include <cmath>
#include <limits>

#include "model/Pit.h"
#include "model/SecurityData.h"
#include "risk/RiskTemplate.h"

namespace qxa {

namespace {

// Indexed by a number of decimals, 0 to 9; KBlock takes the last entry for a larger number, so the
// index stays inside the table.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// The security's own four rights, read once and used at both ends of the resolution: a right it
// lacks is refused before the template levels, and all four fill what is still open after them.
struct SecurityFacts {
    bool tradeable;
    bool marketable;
    bool shortable;
    bool longable;
};

// The values are matched to the members by position, so the order here must follow the declaration
// in SecurityFacts.
SecurityFacts FactsOf(const CSecurityData& s) {
    return {s.IsTradeable(true), (s.m_status & kStatusMarketOrders) != 0, (s.m_status & kStatusShortSales) != 0,
            (s.m_status2 & kStatus2Margin) != 0};
}

// What the security forbids, given with the value no.
CRiskFlags Prohibitions(const SecurityFacts& f) {
    // A right the security has is left ungiven, not given as yes, so the later levels can still
    // decide it. For a security that only lacks short sales, just the shortable flag is settled
    // here.
    CRiskFlags flags;
    if (!f.tradeable) flags.Give(kFlagTradeable, false);
    if (!f.marketable) flags.Give(kFlagMarketable, false);
    if (!f.shortable) flags.Give(kFlagShortable, false);
    if (!f.longable) flags.Give(kFlagLongable, false);
    return flags;
}

// Unlike Prohibitions this gives all four flags, yes or no, so as the last level it leaves none of
// them open.
CRiskFlags BuiltInFlags(const SecurityFacts& f) {
    CRiskFlags flags;
    flags.Give(kFlagTradeable, f.tradeable);
    flags.Give(kFlagMarketable, f.marketable);
    flags.Give(kFlagShortable, f.shortable);
    flags.Give(kFlagLongable, f.longable);
    return flags;
}

bool HasProhibition(const SecurityFacts& f) { return !f.tradeable || !f.marketable || !f.shortable || !f.longable; }

bool IsKMarket(uint8_t market) { return market == 4 || market == 5; }

// The primary board's pit decides the decimals; the security's default stands in when there is no
// such pit.
uint8_t PrimaryDecimals(const CSecurityData& s) {
    const CPit* pit = s.FindPit(kBoardPrimary);
    return pit ? pit->decimals : s.m_defaultDecimals;
}

// Clamps before the cast, because casting a double outside the integer's range is undefined. NaN
// comes out as the lowest integer, since fmax returns its other argument, and a floor that low
// raises no price.
int32_t ToInt32(double value) {
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::round(std::fmin(std::fmax(value, lo), hi)));
}

// The k step: the deposit ratios of the security's price times the market's k
// factors. A price that is not above 0 (prices are signed on these markets)
// would give negative or meaningless rates: the step then gives nothing.
bool KBlock(const CRiskMultipliers& k, const CSecurityData& s, double minPrice, CRiskCoefficients& block) {
    int32_t price = s.m_priceValue;
    // The minimum price is in price units, while m_priceValue is an integer scaled by the
    // decimals. With 2 decimals a minimum of 1.25 becomes 125, and a price of 90 is raised to 125;
    // a minimum of 0 means no floor.
    if (minPrice != 0.0) {
        const uint8_t decimals = PrimaryDecimals(s);
        const double scale = decimals < std::size(kPowersOfTen) ? kPowersOfTen[decimals] : kPowersOfTen[9];
        const int32_t floor = ToInt32(minPrice * scale);
        if (price < floor) price = floor;
    }
    if (price <= 0) return false;
    double denominator = s.GetMainPointCost(false) * price;
    // A point cost of 0 makes the ratio the deposit itself instead of a division by 0. The negated
    // test below turns away NaN along with negative values.
    if (denominator == 0.0) denominator = 1.0;
    if (!(denominator > 0.0)) return false;
    // With a deposit of 200, a point cost of 10 and a price of 100 the ratio is 200 / 1000 = 0.2;
    // a k factor of 1.5 then gives a rate of 0.3.
    const double longRatio = static_cast<double>(s.m_futBuyDeposit) / denominator;
    const double shortRatio = static_cast<double>(s.m_futSellDeposit) / denominator;
    block.Reset(false);
    // Only the factors named in the mask are set. The others stay ungiven, which lets the class,
    // market and template levels supply them.
    if (k.m_mask & kKLong) block.Set(kCoefLong, longRatio * k.m_kLong);
    if (k.m_mask & kKShort) block.Set(kCoefShort, shortRatio * k.m_kShort);
    if (k.m_mask & kKLongX) block.Set(kCoefLongX, longRatio * k.m_kLongX);
    if (k.m_mask & kKShortX) block.Set(kCoefShortX, shortRatio * k.m_kShortX);
    return true;
}

template <class Map, class Key>
const typename Map::mapped_type* Find(const Map& map, const Key& key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// Merges the k step's block into `c` when the market entry has a k block.
bool MergeKStep(const CRiskTemplate& t, const CSecurityData& s, CRiskCoefficients& c) {
    // Without a usable k block the coefficients stay as they are, and the answer is whether they
    // were complete already. The minimum price is read from `c` as it stands, before the class,
    // market and template levels are merged.
    const CRiskMarketEntry* market = Find(t.m_markets, s.m_byMarket);
    if (!market || market->m_k.m_mask == 0) return c.IsComplete();
    CRiskCoefficients block;
    if (!KBlock(market->m_k, s, c.m_minPrice, block)) return c.IsComplete();
    return c.Merge(block, false, 0.0);
}

// The last level for coefficients, and the only merge that passes true and the template's minimum
// ratio. Without a client the risk percent counts as 0.
bool MergeBuiltIn(const CRiskTemplate& t, const CSecurityData& s, const CRiskClient* client, CRiskCoefficients& c) {
    CRiskCoefficients builtIn;
    builtIn.FromSecurity(s.m_baseCoefficient, client ? client->m_riskPercent : 0, SecurityWeightPercent(s),
                         s.m_bySecType == kKindOption17);
    return c.Merge(builtIn, true, t.m_minRatio);
}

// The market is part of the key, so the same class letter in two markets finds two separate
// entries.
CRiskClassKey ClassKeyOf(const CSecurityData& s) { return CRiskClassKey{s.m_classLetter, s.m_byMarket}; }

}  // namespace

// Walks the levels until a merge reports the flags complete; false means some flag is still open.
// `out` is emptied first, so a null security leaves it without flags.
bool CRiskTemplate::GetInstrumentFlags(const CSecurityData* security, CRiskFlags& out) const {
    out = CRiskFlags{};
    if (!security) return false;
    const SecurityFacts facts = FactsOf(*security);
    // Merged ahead of the template's entries, so no entry can give back a right the security
    // itself lacks.
    if (HasProhibition(facts) && out.Merge(Prohibitions(facts))) return true;
    if (const auto* e = Find(m_instruments, security->m_wSymbol); e && out.MergeFrom(*e)) return true;
    if (const auto* e = Find(m_classes, ClassKeyOf(*security)); e && out.MergeFrom(*e)) return true;
    if (const auto* e = Find(m_markets, security->m_byMarket); e && out.MergeFrom(*e)) return true;
    if (out.Merge(m_flags)) return true;
    return out.Merge(BuiltInFlags(facts));
}

// `c` records whether the coefficients are complete; once it is true the later levels are skipped.
// The steps must keep the same order as in GetInstrumentRisk, or the two would resolve the same
// instrument differently.
bool CRiskTemplate::GetInstrumentCoefficients(const CSecurityData* security, const CRiskClient* client,
                                              CRiskCoefficients& out) const {
    out.Reset(false);
    if (!security) return false;
    // The base of these options is fixed at 1.0 before any entry is merged, so it takes precedence
    // over a base from the levels below.
    bool c = security->m_bySecType == kKindOption17 && out.SetBase(1.0);
    if (const auto* e = Find(m_instruments, security->m_wSymbol)) c = out.Merge(e->m_coefficients, false, 0.0);
    if (!c && IsKMarket(security->m_byMarket)) c = MergeKStep(*this, *security, out);
    if (const auto* e = Find(m_classes, ClassKeyOf(*security)); e && !c) c = out.Merge(e->m_coefficients, false, 0.0);
    if (const auto* e = Find(m_markets, security->m_byMarket); e && !c) c = out.Merge(e->m_coefficients, false, 0.0);
    if (!c) c = out.Merge(m_coefficients, false, 0.0);
    if (!c) c = MergeBuiltIn(*this, *security, client, out);
    return c;
}

// Resolves flags and coefficients in one walk, so each level's entry is looked up once for both.
// `f` and `c` track them separately: flags completed by the instrument's entry stay untouched
// while the coefficients go on to the class, the market and beyond.
bool CRiskTemplate::GetInstrumentRisk(const CSecurityData* security, const CRiskClient* client, CRiskFlags& flags,
                                      CRiskCoefficients& coefficients) const {
    flags = CRiskFlags{};
    coefficients.Reset(false);
    if (!security) return false;
    const SecurityFacts facts = FactsOf(*security);
    bool f = HasProhibition(facts) && flags.Merge(Prohibitions(facts));
    bool c = security->m_bySecType == kKindOption17 && coefficients.SetBase(1.0);
    if (const auto* e = Find(m_instruments, security->m_wSymbol)) {
        f = flags.MergeFrom(*e);
        c = coefficients.Merge(e->m_coefficients, false, 0.0);
        if (f && c) return true;
    }
    // The k step concerns coefficients only, so it stands outside `level` and must come before the
    // class entry to take precedence over it.
    if (!c && IsKMarket(security->m_byMarket)) c = MergeKStep(*this, *security, coefficients);
    // Generic because class and market entries are different types. A missing entry returns false,
    // which only means that the walk goes on.
    const auto level = [&](const auto* e) {
        if (!e) return false;
        if (!f) f = flags.MergeFrom(*e);
        if (!c) c = coefficients.Merge(e->m_coefficients, false, 0.0);
        return f && c;
    };
    if (level(Find(m_classes, ClassKeyOf(*security)))) return true;
    if (level(Find(m_markets, security->m_byMarket))) return true;
    if (!f) f = flags.Merge(m_flags);
    if (!c) c = coefficients.Merge(m_coefficients, false, 0.0);
    if (!f) f = flags.Merge(BuiltInFlags(facts));
    if (!c) c = MergeBuiltIn(*this, *security, client, coefficients);
    return f && c;
}

}  // namespace qxa
