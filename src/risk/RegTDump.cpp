/*
 * Turns positions and pairs into the text of the RegT dump, changing none of them. The fixed-size
 * lines go through Format, while the register lines are joined as strings and so are not cut.
 * RegTRegisterLine and RegTRegisterRestLine both read the legs' live RestAfterSell, so the first
 * belongs before a pair's quantities are reduced and the second after.
 */
#include "risk/RegTDump.h"

#include <array>
#include <cstdio>

#include "risk/RegTRequirement.h"

namespace qxa {

namespace {

// printf into a buffer of N characters; longer output is cut.
template <std::size_t N, typename... Args>
std::string Format(const char* format, Args... args) {
    // The arguments pass through C varargs unchecked, so callers cast each one to the exact type
    // its format names.
    std::array<char, N> buffer{};
    std::snprintf(buffer.data(), buffer.size(), format, args...);
    return buffer.data();
}

std::string LegText(const RegTPosition& p) { return Format<256>("id=%d sec=%s", int(p.Id), p.Code.c_str()); }

std::string RegisterItems(const RegTPosition& p, double t) {
    return p.Code + " Qreg_minus=" + std::to_string(p.RestAfterSell) + " sum=" + RegTFixed(t) +
           " Reg1_minus=" + RegTFixed(RegTLegRequirement(p, p.RestAfterSell));
}

}  // namespace

// The longest finite double needs 309 digits, a point, six decimals and a sign, 317 characters, so
// 512 never cuts it.
std::string RegTFixed(double value) { return Format<512>("%f", value); }

std::string RegTPositionLine(const RegTPosition& p) {
    return Format<256>("%s;%lld;%g;%g;%g;%g;%lld;%lld;%lld;%s;%c;%lld;%g", p.Code.c_str(),
                       static_cast<long long>(p.Mult), p.UnderlyingPrice, p.OptionPrice, p.CoefA, p.CoefB,
                       static_cast<long long>(p.Qty), static_cast<long long>(p.BuyQty),
                       static_cast<long long>(p.SellQty), p.BaseAsset.c_str(), static_cast<int>(p.Kind & 0xFF),
                       static_cast<long long>(p.DaysToExpiry), p.Strike);
}

void RegTPairDump(const std::vector<RegTPair>& pairs, const std::string& header, std::vector<std::string>& lines) {
    if (!pairs.empty() && !header.empty()) lines.push_back(header);
    for (const RegTPair& p : pairs) {
        // The LegText temporaries live until the full expression ends, which keeps their c_str()
        // pointers valid during the call.
        lines.push_back(Format<1024>("id=%d {%s CloseShort=%lf}{%s CloseShort=%lf} SortPos=%lf Reg2nm=%lf", int(p.Id),
                                     LegText(*p.First).c_str(), p.CloseShort1, LegText(*p.Second).c_str(),
                                     p.CloseShort2, p.SortPos, p.Reg2nm));
    }
}

std::string RegTRegisterLine(const RegTPair& p, double t, int64_t q) {
    return RegisterItems(*p.First, t) + "\n" + RegisterItems(*p.Second, t) + "\n Qreg_nm=" + std::to_string(q);
}

std::string RegTRegisterRestLine(const RegTPair& p) {
    return p.First->Code + " Qreg_minus=" + std::to_string(p.First->RestAfterSell) + "\n" + p.Second->Code +
           " Qreg_minus=" + std::to_string(p.Second->RestAfterSell);
}

}  // namespace qxa
