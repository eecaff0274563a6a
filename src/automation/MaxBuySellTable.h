#pragma once
// How many pieces of each listed security a client (or a union) may still buy
// and sell, from the same calculations the portfolio commands run, as a flat
// record for an automation host.
#include <cstdint>
#include <string>
#include <vector>

namespace qxa {

class CTSClient;

namespace automation {

struct MaxBuySellRow {
    uint32_t marketBit = 0;
    std::string secCode;  // "????????????" for a security without one
    std::string board;    // the code of the security's primary board
    int64_t maxBuy = 0;   // in trading units of the primary board
    int64_t maxSell = 0;
};

struct MaxBuySellRecord {
    std::string clientCode;
    std::string unionCode;
    std::string unionName;
    // The listed securities held first, in the calculation's order, then the
    // listed ones without a position (0 and 0).
    std::vector<MaxBuySellRow> rows;
};

// `secList` is "BOARD:CODE,BOARD:CODE". The client's or the union's portfolio
// (a client without a union that is a multi-currency one: CalcMaxBuySellMCT).
// 0 with the record. -2005 with text 8 ("szClient" or "szUnion") for an
// unknown one, 14 for a client outside the union, 28 for a union without its
// category, 27 for an unusable list item; -2014 with text 56 when there is
// nothing to value; -2009 with its text while the session is being aborted;
// -2000 when the calculation failed (which ends the session).
int32_t CalcMaxBuySell(CTSClient& session, const std::string& secList, const char* client, const char* unionCode,
                       std::string& error, MaxBuySellRecord& result);

// The same for a multi-currency client: every position of its margin record
// and each listed security of market 14 it does not hold (27 for any other),
// with the quantities of its portfolio valuation; -2014 with text 56 when
// there is no security at all.
int32_t CalcMaxBuySellMCT(CTSClient& session, const std::string& secList, uint32_t clientId, std::string& error,
                          MaxBuySellRecord& result);

}  // namespace automation

}  // namespace qxa
