#include "output/SecInfoUpdates.h"

#include <optional>
#include <stdexcept>

#include "cache/stores/TSCache.h"
#include "common/FixedText.h"
#include "common/NumberText.h"
#include "common/XmlEscape.h"
#include "model/Pit.h"
#include "model/SecurityData.h"
#include "output/GuardedRun.h"
#include "output/OutputHost.h"

namespace qxa {

namespace {

void Element(std::string& out, const char* name, std::string_view value) {
    out.append("<").append(name).append(">").append(value).append("</").append(name).append(">");
}

std::string Deposit(int64_t mantissa) { return FixedToTextStatic(mantissa, 2, 0, 1); }

[[noreturn]] void WrongKind(uint8_t kind, const char* which) {
    throw std::runtime_error("Wrong sectype (" + std::to_string(unsigned{kind}) + which);
}

}  // namespace

std::string WriteSecInfoUpdateXml(const CSecParamChange& change, const CTSCache& cache) {
    if (change.mask == 0) throw std::runtime_error("SecParam mask is null.");
    const std::optional<CSecurityData> found =
        cache.Read([&](const CacheStores& s) { return s.securities.GetSecurityData(change.secid); });
    if (!found) throw std::runtime_error("Can not find symbol by id (" + std::to_string(change.secid) + ")");
    const CSecurityData& sec = *found;
    const uint8_t kind = sec.m_bySecType;

    std::string out = "<sec_info_upd>";
    Element(out, "secid", std::to_string(change.secid));
    Element(out, "seccode", XmlEscape(sec.DisplayCode()));
    Element(out, "market", std::to_string(unsigned{sec.m_byMarket}));
    if (change.mask & CSecParamChange::kBuyDeposit) {
        if (kind == kKindFuture)
            Element(out, "buy_deposit", Deposit(change.deposit1));
        else if (kind == kKindOption)
            Element(out, "bgo_c", Deposit(change.deposit1));
        else
            WrongKind(kind, ", S1)");
    }
    if (change.mask & CSecParamChange::kSellDeposit) {
        if (kind == kKindFuture)
            Element(out, "sell_deposit", Deposit(change.deposit2));
        else if (kind == kKindOption)
            Element(out, "bgo_nc", Deposit(change.deposit2));
        else
            WrongKind(kind, ", S2)");
    }
    if (change.mask & CSecParamChange::kBuyerDeposit) {
        if (kind != kKindOption) WrongKind(kind, ",S3)");
        Element(out, "bgo_buy", Deposit(change.deposit3));
    }
    if (change.mask & CSecParamChange::kPointCost) Element(out, "point_cost", GeneralText(change.pointCost));
    const uint32_t decimals = sec.GetBoardDecimals(kBoardPrimary);
    if (change.mask & CSecParamChange::kMinPrice) Element(out, "minprice", FixedToString(change.minPrice, decimals));
    if (change.mask & CSecParamChange::kMaxPrice) Element(out, "maxprice", FixedToString(change.maxPrice, decimals));
    return out + "</sec_info_upd>";
}

void SendSecInfoUpdates(IOutputHost& host, const std::vector<CSecParamChange>& changes, const CTSCache& cache,
                        std::string_view name, uint32_t line) {
    ForEachGuarded(host, name, line, changes, [&](const CSecParamChange& change) {
        host.PushCallbackMessage(ClientMessage(WriteSecInfoUpdateXml(change, cache), 0));
    });
}

}  // namespace qxa
