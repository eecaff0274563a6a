#include "output/MessageFragments.h"

#include "cache/stores/TSCache.h"
#include "common/FixedText.h"
#include "common/NumberText.h"
#include "common/XmlEscape.h"
#include "output/MomentText.h"
#include "output/OutputTime.h"

namespace qxa {

namespace {

bool IsDerivativesMarket(uint8_t market) { return market == 4 || market == 5; }
bool IsDerivativesKind(uint8_t kind) { return kind == 4 || kind == 5; }

// A number that is no markup needs no escaping.
void Element(std::string& out, const char* name, std::string_view value) {
    out.append("<").append(name).append(">").append(value).append("</").append(name).append(">");
}

std::string DoubleText(double value) { return GeneralText(value); }

}  // namespace

std::string& QuoteValue(std::string& out, std::string_view markup, std::string_view value) {
    return out.append(markup).append(XmlEscape(value)).append("\"");
}

std::string MarketOrderPermitXml(uint16_t secid, bool permit, const CTSCache& cache) {
    const std::string code = cache.Read([&](const CacheStores& s) {
        const CSecurity* security = s.securities.Get(secid);
        return security ? std::string(security->DisplayCode()) : std::string();
    });
    std::string out = "<marketord secid=\"" + std::to_string(secid) + "\" permit=\"" + (permit ? "yes" : "no") + "\"";
    QuoteValue(out, " seccode=\"", code);
    return out.append("/>");
}

void AppendPits(std::string& out, std::string_view secCode, uint8_t market, const std::vector<PitFragment>& pits) {
    for (const PitFragment& pit : pits) {
        QuoteValue(out, "<pit seccode=\"", secCode);
        QuoteValue(out, " board =\"", pit.boardCode);
        out.append(">");
        Element(out, "market", std::to_string(unsigned{market}));
        Element(out, "decimals", std::to_string(pit.decimals));
        Element(out, "minstep", FixedToString(pit.minStep, pit.decimals));
        Element(out, "lotsize", std::to_string(IsDerivativesMarket(market) ? 1 : pit.lotSize));
        Element(out, "point_cost", DoubleText(pit.pointCost));
        out.append("</pit>");
    }
}

void AppendCandle(std::string& out, const CandleFragment& candle, const CandleContext& context, const CTSCache& cache) {
    std::string date;
    FormatTime(ToUtcTime(candle.time, context.utcTime, cache, context.securityOffset), date, 0,
               context.showMilliseconds);
    const auto price = [&](int32_t mantissa) { return FixedToString(mantissa, context.decimals); };
    // The date text is ours, the prices digits: nothing here can carry markup.
    out.append("<candle date=\"").append(date).append("\"");
    out.append(" open=\"").append(price(candle.open)).append("\"");
    out.append(" close=\"").append(price(candle.close)).append("\"");
    out.append(" high=\"").append(price(candle.high)).append("\"");
    if (IsDerivativesKind(context.securityKind) || candle.openInterest != 0)
        out.append(" oi=\"").append(std::to_string(candle.openInterest)).append("\"");
    out.append(" low=\"").append(price(candle.low)).append("\"");
    out.append(" volume=\"").append(std::to_string(candle.volume)).append("\"/>\n");
}

}  // namespace qxa
