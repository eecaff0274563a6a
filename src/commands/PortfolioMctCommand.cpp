/*
 * Turns a computed portfolio record into one XML message. The handler wraps the trade client's
 * calculation in a callable; the builder runs it, writes the totals, and then goes through the
 * rows inside a single cache read, where each row is joined with its security. The calculation has
 * ended before that read begins. The text grows in a local string and is moved into the caller's
 * message only when complete, so a refusal leaves the message as it was.
 */
#include "commands/PortfolioMctCommand.h"

#include <optional>

#include "cache/stores/CacheStores.h"
#include "cache/stores/TSCache.h"
#include "commands/AnswerXml.h"
#include "commands/UnitedPortfolioCalc.h"
#include "dispatcher/CommandContext.h"
#include "tradeclient/portfolio/PortfolioMct.h"

namespace qxa {

namespace {

using namespace answer;

// The market of the multi-currency clients' securities.
constexpr uint8_t kMctMarket = 14;

// Needs the stores of a cache read in progress, because it looks the security up for each row.
// Amounts and counts come from the row; the secid, the market, the displayed code, the price and
// the number of decimals come from the security when it is found.
void Row(std::string& out, const CPortfolioMctRow& row, const CacheStores& s) {
    const std::optional<CSecurityData> security = s.securities.FindSecurity(kMctMarket, row.secCode);
    // A row whose security the cache no longer holds keeps the row's own code
    // and is written without a secid, at the row's market.
    const int32_t decimals = security ? security->GetBoardDecimals(security->GetPrimaryBoardId()) : 0;
    std::string_view code = security ? security->DisplayCode() : std::string_view(row.secCode);
    // An empty code from either source is replaced by the placeholder, so seccode is not left
    // blank.
    if (code.empty()) code = kNoSecurityCode;
    out += "<security";
    if (security) out.append(" secid=\"").append(std::to_string(security->m_wSymbol)).append(1, '"');
    out += '>';
    Element(out, "market", std::to_string(security ? security->m_byMarket : kMctMarket));
    Escaped(out, "seccode", code);
    Escaped(out, "security_currency", row.currency);
    // The three go rates are held as fractions and written as percentages: 0.25 is formatted from
    // 25. The init and cross rates further down are written unscaled.
    Fixed(out, "go_rate", row.goRate * 100.0, 2);
    Fixed(out, "go_rate_long", row.goRateLong * 100.0, 2);
    Fixed(out, "go_rate_short", row.goRateShort * 100.0, 2);
    // The price is the cached security's, not the row's; a row without a security gets a plain 0.
    Element(out, "price", security ? FixedToString(security->m_priceValue, static_cast<uint32_t>(decimals)) : "0");
    Fixed(out, "init_rate", row.initRate, decimals);
    Fixed(out, "cross_rate", row.crossRate, 6);
    Fixed(out, "init_cross_rate", row.initCrossRate, 6);
    Integer(out, "open_balance", row.openBalance);
    Integer(out, "bought", row.bought);
    Integer(out, "sold", row.sold);
    Integer(out, "balance", row.balance);
    // A zero balance price leaves out the unrealized result along with it, so a reader of the
    // message must accept rows that lack both elements.
    if (!(row.balancePrc == 0.0)) {  // NaN is written too
        Fixed(out, "balance_prc", row.balancePrc, decimals);
        Fixed(out, "unrealized_pnl", row.unrealizedPnl, 2);
    }
    Integer(out, "buying", row.buying);
    Integer(out, "selling", row.selling);
    Fixed(out, "pos_cost", row.posCost, 2);
    Fixed(out, "go_pos_fact", row.goPosFact, 2);
    Fixed(out, "go_pos_plan", row.goPosPlan, 2);
    Fixed(out, "tax", row.tax, 2);
    Fixed(out, "pnl_income", row.pnlIncome, 2);
    Fixed(out, "pnl_intraday", row.pnlIntraday, 2);
    Integer(out, "maxbuy", row.maxBuy);
    Integer(out, "maxsell", row.maxSell);
    Fixed(out, "bought_average", row.boughtAverage, decimals);
    Fixed(out, "sold_average", row.soldAverage, decimals);
    out += "</security>";
}

}  // namespace

bool BuildPortfolioMct(const TiXmlElement& command, const CTSCache& cache, const PortfolioMctCalc& calc,
                       std::string& message, std::string& output) {
    // Only a missing attribute is refused here; an empty code is passed on and left to the
    // calculation to judge.
    const char* client = command.Attribute("client");
    if (!client) {
        output = "Attribute client not found";
        return false;
    }
    std::string error;
    std::unique_ptr<CPortfolioMct> record;
    const int32_t code = calc(client, error, record);
    // A zero code without a record counts as a failure too, because the record is dereferenced
    // right below.
    if (code != 0 || !record) {
        output = PortfolioFailureText(code, error, "Wrong request parameters", "Failed to get portfolio mct");
        return false;
    }
    const CPortfolioMct& r = *record;
    std::string out = "<portfolio_mct";
    Attribute(out, "client", client);
    out += '>';
    Escaped(out, "portfolio_currency", r.currency);
    Fixed(out, "capital", r.capital, 2);
    Fixed(out, "utilization_fact", r.utilizationFact, 1);
    Fixed(out, "utilization_plan", r.utilizationPlan, 1);
    Fixed(out, "coverage_fact", r.coverageFact, 1);
    Fixed(out, "coverage_plan", r.coveragePlan, 1);
    Fixed(out, "open_balance", r.openBalance, 2);
    Fixed(out, "tax", r.tax, 2);
    Fixed(out, "pnl_income", r.pnlIncome, 2);
    Fixed(out, "pnl_intraday", r.pnlIntraday, 2);
    // These two totals appear only when they are not zero, unlike the ones above, which are
    // written in every message.
    if (r.beginUnsettledCash != 0.0) Fixed(out, "begin_unsettled_cash", r.beginUnsettledCash, 2);
    if (r.sellTradesValue != 0.0) Fixed(out, "sell_trades_value", r.sellTradesValue, 2);
    // One read covers the whole loop, so the rows are all matched against the same state of the
    // cache.
    cache.Read([&](const CacheStores& s) {
        for (const CPortfolioMctRow& row : r.rows) Row(out, row, s);
        return true;
    });
    out += "</portfolio_mct>";
    message = std::move(out);
    return true;
}

bool GetPortfolioMctCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    CTSClient& client = context.TradeClient();
    // Capturing the client by reference is enough, as the callable is used only during the build
    // call below.
    const PortfolioMctCalc calc = [&client](const std::string& clientCode, std::string& error,
                                            std::unique_ptr<CPortfolioMct>& result) {
        return CalcPortfolioMCT(client, {}, clientCode, &error, result);
    };
    std::string message;
    if (!BuildPortfolioMct(command, context.Cache(), calc, message, output)) return false;
    context.SendToClient(message);
    return true;
}

}  // namespace qxa
