#include "output/UsTradeElement.h"

#include <cstdio>
#include <string_view>

#include "common/Calendar.h"
#include "model/FixedChars.h"
#include "output/MarketText.h"
#include "output/TradeElement.h"

namespace qxa {

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kLastYear = 9999;

int64_t DayMoment(uint32_t days) { return int64_t{days} * kDay; }

}  // namespace

std::string UsTradeDateText(int64_t moment, bool withTime) {
    if (moment <= 0) return "0";
    const calendar::Civil c = calendar::CivilFromSeconds(moment);
    if (c.year > kLastYear) return "0";
    char text[32];
    if (withTime)
        std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", c.day, c.month, static_cast<int>(c.year),
                      c.hour, c.minute, c.second);
    else
        std::snprintf(text, sizeof text, "%02d.%02d.%04d", c.day, c.month, static_cast<int>(c.year));
    return text;
}

void AppendUsTradeXml(std::string& out, const UsTradeShown& shown) {
    const CUSTrade& us = shown.trade;
    const CTradeTrade& trade = us.trade;
    out += "<ustrade>";
    AppendTradeHead(out, trade, shown);
    AppendNumberElement(out, "items", shown.items);
    AppendFixedElement(out, "volume", trade.value, 2);
    AppendElement(out, "settle_date", UsTradeDateText(DayMoment(trade.settleDate), true));
    AppendTextElement(out, "settlecode", FixedCharsView(trade.settleCode));
    // A match time below one day is a time of the server's day.
    int64_t match = us.matchTime;
    if (match > 0 && match < kDay) match += static_cast<int64_t>(shown.dayStart);
    AppendElement(out, "match_time", UsTradeDateText(match, true));
    AppendNumberElement(out, "repotradeno", us.repoTradeNo);
    if (!shown.brokerRef.empty()) AppendTextElement(out, "brokerref", shown.brokerRef);
    AppendFixedElement(out, "comission", trade.commission, 2);
    AppendFixedElement(out, "price", trade.price, shown.decimals);
    // The trade's own time holds its date as a day count.
    if (trade.time != 0) AppendElement(out, "tradedate", UsTradeDateText(DayMoment(trade.time), false));
    if (us.secondPrice != 0) AppendFixedElement(out, "price2", us.secondPrice, shown.decimals);
    if (trade.repoValue != 0) AppendFixedElement(out, "repovalue", trade.repoValue, 2);
    if (trade.repoBackValue != 0) AppendFixedElement(out, "repo2value", trade.repoBackValue, 2);
    AppendTextElement(out, "cpfirmid", FixedCharsView(us.cpFirmCode));
    AppendFixedElement(out, "accruedint", shown.accruedInt, 2);
    if (us.settled != 0) AppendLetterElement(out, "settled", us.settled);
    if (us.clearingType != 0) AppendLetterElement(out, "clearing_type", us.clearingType);
    AppendLetterElement(out, "type", us.tradeKind);
    AppendLetterElement(out, "status", static_cast<char>(us.status));
    out += "</ustrade>";
}

}  // namespace qxa
