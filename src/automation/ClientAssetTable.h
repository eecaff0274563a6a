#pragma once
// A client's positions as one table for an automation host: its money rows,
// then its security rows, each with the position's figures.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/ClientRecord.h"

namespace qxa {

class CTSClient;

namespace automation {

// The figures of a row, in this order.
enum AssetFigure : size_t {
    kAssetOpening = 0,
    kAssetSpare1 = 1,
    kAssetReserve = 2,      // held by orders: buy orders of money, sell orders of a security
    kAssetCondReserve = 3,  // held by conditional orders not yet active
    kAssetBalance = 4,      // money: the balance; a security: its opening balance (0 for a swap)
    kAssetBought = 5,
    kAssetSold = 6,
    kAssetSpare7 = 7,
    kAssetMoneyHeader = 8,  // money rows: the traded money (sold less bought)
    kAssetFigureCount = 9,
};

struct CAssetTableRow {
    std::array<char, 26> code{};
    std::array<char, 31> name{};
    std::array<int64_t, kAssetFigureCount> figures{};
    double price = 0.0;  // security rows: the price of the primary board
};

struct CAssetTable {
    std::vector<CAssetTableRow> rows;
    size_t Count() const { return rows.size(); }
};

// The table of the client of the code: 0; -2009 after a failed request ended
// the session; -2005 with text 8 ("szClient") for an unknown client or one of
// the multi-currency kind; -2000 when it could not be built. With `pending`
// the orders' money and quantities not yet settled count in bought and sold.
int32_t GetClientAssetTable(CTSClient& session, const char* client, bool pending, std::string& error,
                            CAssetTable& table);
// The same for a client record: 0 or -2009 (-2000 when it could not be built).
int32_t BuildClientAssetTable(CTSClient& session, const CClient& client, bool pending, std::string& error,
                              CAssetTable& table);

}  // namespace automation

}  // namespace qxa
