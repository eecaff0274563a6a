#pragma once
// The `report` element of the `orders` message: one trade report (kind 7) as
// the cache holds it when the batch is written.
//   <report transactionid="N"><secid>..</secid><board>..</board><seccode>..</seccode>
//   <reportno>..</reportno><time>..</time><inout>..</inout><author>..</author>
//   <cpfirmid>..</cpfirmid><quantity>..</quantity><volume>..</volume>
//   <comission>..</comission><status>..</status><withdrawtime>..</withdrawtime>
//   <reporttype>..</reporttype><reportkind>..</reportkind><result>..</result></report>
// A removed report shows <status>C</status> in place of its status, withdraw
// moment, type and kind. Every text is escaped.
#include <cstdint>
#include <set>
#include <string>

#include "model/TradeReport.h"

namespace qxa {

struct COrderChange;
class CTSCache;

// What the element shows, copied from the cache in one visit, and its moments
// as calendar texts.
struct ReportShown {
    CTradeReport report;
    uint8_t orderStatus = 0;  // of the report's order record
    std::string result;       // the order record's text
    uint8_t changeKind = 0;   // of the batch's change: 1 held before, 2 new
    std::string secCode;      // "????????????" for a security without a code
    std::string boardCode;
    std::string time;          // "0" when not set
    std::string withdrawTime;  // "0" while not withdrawn
};

// Appends the element.
void AppendReportXml(std::string& out, const ReportShown& shown);

// The element of one change of a report, appended to `out` unless `written`
// holds the report already. The report enters `written` once it and its order
// record are found, before its moments and its security are: a report that
// fails after that still counts as written. Throws, with nothing appended, when
// the order record, the report or its security is not in the cache or a moment
// cannot be shown; `dayStart` is the start of the day of the last server time.
void WriteReportChange(const CTSCache& cache, const COrderChange& change, uint64_t dayStart,
                       std::set<uint32_t>& written, std::string& out);

}  // namespace qxa
