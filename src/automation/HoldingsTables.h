#pragma once
// A client's derivatives holdings and limits as the server answers them on
// request, as flat records for an automation host: money in currency units,
// rates as fractions.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qxa {

class CTSClient;

namespace automation {

// One holdings record of a security the cache knows.
struct HoldingsTableRow {
    std::string secCode;  // "????????????" for a security without one
    std::string shortName;
    // Start net, bought and sold today, total net, open buys and open sells; with
    // the cache flag the last two are the cached position's bought and sold of
    // register T0 when the cache holds the position.
    std::array<int64_t, 6> quantities{};
    double varMargin = 0;
    int64_t expirationPos = 0;
    int64_t netto = 0;
    double optMargin = 0;
    double kgo = 0;
    int64_t sellSpotLimit = 0;
    int64_t usedSellSpotLimit = 0;
    int64_t extra6 = 0;
    double rate = 0;   // the record's 32-bit rate x 0.00001
    double price = 0;  // the security's current price at its primary board's decimals
};

struct HoldingsTable {
    std::string clientCode;
    // Money current, variation margin, money free, collateral current, blocked
    // and free, spot buy limit and its used part, of the first reply.
    std::array<double, 8> money{};
    std::vector<HoldingsTableRow> rows;
};

struct ClientLimitsRecord {
    std::string clientCode;
    double coverage = 0;    // tenths
    double liquidityC = 0;  // hundred-thousandths
    // Profit, money current, reserve and free, collateral current, blocked and
    // free, options premium, exchange fee, derivatives variation margin,
    // variation margin, pcl margin, options vm, spot buy limit and its used part.
    std::array<double, 15> amounts{};
};

// 0 with the client's holdings, every page of them. -2005 with text 8
// ("szClient") for a client the cache does not know or a multi-currency one;
// -2009 with its text while the session is being aborted; -2000 when the
// request could not be made (a failure has ended the session).
int32_t GetClientHoldingsTable(CTSClient& session, const char* client, bool useCache, std::string& error,
                               HoldingsTable& result);
// 0 with the client's first limits record (zeros when the server sent none);
// the refusals as above.
int32_t GetClientLimitsRecord(CTSClient& session, const char* client, std::string& error, ClientLimitsRecord& result);

}  // namespace automation

}  // namespace qxa
