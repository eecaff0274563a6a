#pragma once
// The `negdeal` element of the `orders` message: one negotiated or repo order
// (kinds 4, 5, 14, 15 and 27) as the cache holds it when the batch is written.
//   <negdeal transactionid="N"><secid>..</secid><union>..</union><inout>..</inout>
//   <orderno>..</orderno><buysell>..</buysell><board>..</board><seccode>..</seccode>
//   <client>..</client><price>..</price><items>..</items><volume>..</volume>
//   <accruedint>..</accruedint><maxcomission>..</maxcomission><time>..</time>
//   <author>..</author><brokerref>..</brokerref><settlecode>..</settlecode>
//   <cpfirmid>..</cpfirmid><matchref>..</matchref>
//   [<price2>..</price2><repovalue>..</repovalue><repo2value>..</repo2value>
//   <repoterm>..</repoterm><reporate>..</reporate><startdiscount>..</startdiscount>
//   <lowerdiscount>..</lowerdiscount><upperdiscount>..</upperdiscount>
//   [<blocksecurities>..</blocksecurities>]]<activationtime>..</activationtime>
//   <withdrawtime>..</withdrawtime><ordertype>..</ordertype><status>..</status>
//   <result>..</result></negdeal>
// The repo part is left out for a negotiated deal (kind 4). Every text is escaped.
#include <cstdint>
#include <string>

#include "model/TradeOrder.h"

namespace qxa {

// What the element shows besides the order, copied from the cache in one visit,
// and its moments as calendar texts (made first: a moment that cannot be shown
// fails the change before anything is written).
struct DealShown {
    CTradeOrder order;
    uint8_t decimals = 0;    // of the board's pit, else the security's default
    int32_t accruedInt = 0;  // the board's, two decimals
    int64_t items = 0;       // quantity and hidden quantity in pieces
    int64_t volume = 0;      // hundredths: the order's value, else the value at its price
    std::string secCode;     // "????????????" for a security without a code
    std::string boardCode;
    std::string clientCode;
    std::string unionCode;  // empty for a client without a union
    std::string time;
    std::string activationTime;  // "0" when not set
    std::string withdrawTime;    // "0" while not withdrawn
};

// The `ordertype` text of a transaction kind; empty for kinds without one.
const char* DealTypeText(uint8_t kind);

// Appends the element.
void AppendNegDealXml(std::string& out, const DealShown& shown);

}  // namespace qxa
