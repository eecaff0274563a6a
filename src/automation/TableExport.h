#pragma once
// Tables for an automation host: the order books of a set of instruments (as a
// table of seven columns, as plain rows, or as one text), a client's derivatives
// holdings and a client's margin positions for a list of securities.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/MarginPosRecords.h"

namespace qxa {

class CTSClient;

namespace automation {

// One instrument the caller asks for; the exports update its version and secid.
struct QuoteRequestEntry {
    std::string board;     // at most 7 characters
    std::string secCode;   // at most 25 characters
    uint32_t version = 0;  // the book last delivered, 0 none
    uint16_t secid = 65535;
    int32_t externalId = 0;  // copied into every row of the entry
};

// The columns of the table form, in order: external id, board, security code,
// price, yield, buy and sell quantity (a negative one as 0).
struct QuoteTableRow {
    int32_t externalId = 0;
    std::string board;
    std::string secCode;
    double price = 0;
    double yield = 0;
    int32_t buy = 0;
    int32_t sell = 0;
};
struct QuoteTable {
    static constexpr int32_t kColumns = 7;
    int32_t allocatedRows = 0;  // entries x depth x 2, before the cut to the rows written
    std::vector<QuoteTableRow> rows;
};

struct QuoteExportRow {
    double price = 0;
    double yield = 0;
    double buy = 0;
    double sell = 0;
    std::array<char, 8> board{};
    std::array<char, 28> secCode{};
    int32_t externalId = 0;
};
struct QuoteRows {
    int32_t count = 0;
    std::vector<QuoteExportRow> rows;
};

struct HoldingExportRow {
    std::array<char, 32> secCode{};
    // Of a holdings record: the start and total net, the open buys and sells, the
    // variation margin, the expiration position (a negative one as 0), the option
    // margin, the netto, the sell spot limit and its used part.
    std::array<int64_t, 10> values{};
};

// One security of the margin positions export and its figures.
struct MarginPosExportEntry {
    uint16_t secid = 0;
    std::array<char, 8> board{};
    std::array<char, 30> secCode{};
    std::array<int64_t, 7> figures{};
};

// The order books of the set: true; false with the message (and -2000) when
// the table cannot be made.
bool ExportQuotesArray(CTSClient& session, int32_t depth, bool changesOnly, int32_t& result, std::string& message,
                       QuoteTable& out, std::vector<QuoteRequestEntry>& set);
// False for an empty set; with the text of -2009 when the connection is lost;
// with the refusal of 'nDepth' for a depth above the levels a book holds
// (nothing is subscribed then); with the text of -2000 when the rows cannot
// be made.
bool ExportQuotesRows(CTSClient& session, int32_t depth, bool changesOnly, std::string& message, QuoteRows& out,
                      std::vector<QuoteRequestEntry>& set);
// Rows of "extid@..;board@..;seccode@..;price@..;yield@..;buy@..;sell@..~".
bool ExportQuotesText(CTSClient& session, int32_t depth, bool changesOnly, std::u16string& out,
                      std::vector<QuoteRequestEntry>& set);

// Session and snapshot. None with the result code and its text on a failure.
std::optional<std::vector<HoldingExportRow>> ExportClientHoldings(CTSClient& session, const char* client,
                                                                  int32_t& result, std::string& message);
// Session and reference data. `secList` is "board:code,board:code..." (at most 16
// admitted securities are taken). None with the result code and its text on a failure.
std::optional<std::vector<MarginPosExportEntry>> ExportMarginPositions(CTSClient& session, const char* client,
                                                                       std::string& secList, int16_t flag,
                                                                       int32_t& result, std::string& message);

}  // namespace automation

}  // namespace qxa
