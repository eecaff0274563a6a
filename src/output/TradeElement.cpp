/*
 * Formats one trade from values already gathered in TradeShown. AppendTradeXml opens the element,
 * lets AppendTradeHead write the leading fields and adds the rest in a fixed order; the cache is
 * needed just for converting the time.
 */
#include "output/TradeElement.h"

#include "common/ProcessSwitches.h"
#include "model/FixedChars.h"
#include "output/MarketText.h"
#include "output/MomentText.h"
#include "output/OrderElement.h"
#include "output/OutputTime.h"

namespace qxa {

// Takes the codes alone, so it also serves an element that has no full TradeShown.
void AppendTradeHead(std::string& out, const CTradeTrade& trade, const TradeCodes& shown) {
    AppendNumberElement(out, "secid", trade.secId);
    AppendNumberElement(out, "tradeno", trade.tradeNo);
    AppendNumberElement(out, "orderno", trade.orderNo);
    AppendTextElement(out, "board", shown.boardCode);
    AppendTextElement(out, "seccode", shown.secCode);
    AppendTextElement(out, "client", shown.clientCode);
    AppendLetterElement(out, "buysell", trade.side);
}

void AppendTradeXml(std::string& out, const TradeShown& shown, bool utcTime, const CTSCache& cache) {
    const CTradeTrade& trade = shown.trade;
    out += "<trade>";
    AppendTradeHead(out, trade, shown);
    AppendTextElement(out, "union", shown.unionCode);
    std::string moment;
    // The security's own zone offset goes into the conversion, and the trade's milliseconds are
    // handed on for the process switch to show or hide.
    FormatTime(ToUtcTime(trade.time, utcTime, cache, shown.zoneOffset), moment, trade.milliseconds,
               MillisecondsInTimes.load());
    AppendElement(out, "time", moment);
    AppendTextElement(out, "brokerref", shown.brokerRef);
    out += "<value>";
    AppendHundredths(out, trade.value);
    out += "</value>";
    // Commission, yield and accrued interest have two decimals whatever the board: with four board
    // decimals, 12345 is 123.45 here but 1.2345 as the price.
    AppendFixedElement(out, "comission", trade.commission, 2);
    AppendFixedElement(out, "price", trade.price, shown.decimals);
    AppendNumberElement(out, "quantity", trade.quantity);
    AppendNumberElement(out, "items", shown.items);
    AppendFixedElement(out, "yield", trade.yield, 2);
    AppendNumberElement(out, "currentpos", shown.currentPos);
    AppendFixedElement(out, "accruedint", trade.accruedInt, 2);
    AppendLetterElement(out, "tradetype", trade.tradeType);
    AppendTextElement(out, "settlecode", FixedCharsView(trade.settleCode));
    // Bypass and venue are the two fields left out when unset; the others are written even when
    // empty or zero.
    if (trade.bypass != 0) AppendNumberElement(out, "bypass", trade.bypass);
    const std::string_view venue = FixedCharsView(trade.venue);
    if (!venue.empty()) AppendTextElement(out, "venue", venue);
    out += "</trade>";
}

}  // namespace qxa
