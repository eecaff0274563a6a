#pragma once
// The `ustrade` element of the `ustrades` message: one trade of the second (US)
// form as the cache holds it when the batch is written.
//   <ustrade><secid>..</secid><tradeno>..</tradeno><orderno>..</orderno><board>..</board>
//   <seccode>..</seccode><client>..</client><buysell>..</buysell><items>..</items>
//   <volume>..</volume><settle_date>..</settle_date><settlecode>..</settlecode>
//   <match_time>..</match_time><repotradeno>..</repotradeno>[<brokerref>..</brokerref>]
//   <comission>..</comission><price>..</price>[<tradedate>..</tradedate>][<price2>..</price2>]
//   [<repovalue>..</repovalue>][<repo2value>..</repo2value>]<cpfirmid>..</cpfirmid>
//   <accruedint>..</accruedint>[<settled>..</settled>][<clearing_type>..</clearing_type>]
//   <type>..</type><status>..</status></ustrade>
// The dates are shown as the server keeps them, never moved by utc_time; "0"
// stands for a date not given. Every text and letter is escaped.
#include <cstdint>
#include <string>

#include "model/USTrade.h"
#include "output/TradeElement.h"

namespace qxa {

// What the element shows besides the trade, copied from the cache in one visit.
struct UsTradeShown : TradeCodes {
    CUSTrade trade;
    uint8_t decimals = 0;    // of the board's pit, else the security's default
    int32_t accruedInt = 0;  // the board's, two decimals
    int64_t items = 0;       // the quantity in pieces
    std::string brokerRef;   // the note's text with notes on, else the trade's own reference
    // The start of the server's day, which makes a match time of day a moment.
    uint64_t dayStart = 0;
};

// "dd.mm.yyyy" (with the time: "dd.mm.yyyy HH:MM:SS") of a moment, broken down
// as UTC; "0" for 0 or a moment the calendar does not hold.
std::string UsTradeDateText(int64_t moment, bool withTime);

void AppendUsTradeXml(std::string& out, const UsTradeShown& shown);

}  // namespace qxa
