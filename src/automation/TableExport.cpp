/*
 * Turns cached order books, holdings and margin figures into rows for an automation host. The
 * three quote exports share one path: ResolveAndSubscribe finds each entry's security and board
 * and subscribes where needed, EntryBook reads a book against the entry's version, and BookRows
 * picks the rows that each form then writes in its own shape. The entries carry state between
 * calls, as their version and secid are updated in place and are the basis for the next call with
 * changesOnly. The two client exports check their gates first, then the client's code, and run
 * their server requests inside GatedRun.
 */
#include "automation/TableExport.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <sstream>

#include "automation/WrapperRules.h"
#include "cache/ops/SecurityOps.h"
#include "cache/queries/SymbolUpdates.h"
#include "cache/securities/Security.h"
#include "cache/securities/SymbolMap.h"
#include "cache/stores/ClientStore.h"
#include "model/ClientHoldings.h"
#include "model/FixedChars.h"
#include "model/UniSec.h"
#include "platform/CodePage.h"
#include "platform/Cp1251Literal.h"
#include "tradeclient/requests/HoldingsRequests.h"
#include "tradeclient/requests/MarginPosRequests.h"
#include "tradeclient/requests/ParameterText.h"
#include "tradeclient/requests/SubscriptionRequests.h"
#include "tradeclient/transactions/TransactionOps.h"

namespace qxa::automation {

using namespace platform::literals;

namespace {

// Marks a missing board as well as a missing security, since FindBoardByCode's result is compared
// with it too.
constexpr uint16_t kNoSecurity = 65535;
constexpr int32_t kConnectionLost = -2009;
constexpr std::size_t kMaxMarginEntries = 16;
// Indexed by a board's number of decimals, so 0 to 9 can be scaled; EntryBook refuses more before
// it reads the table.
constexpr double kPowersOfTen[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Table and Text subscribe alike; Rows chooses between quotes and quotations by the security's
// quotes type.
enum class Form { Table, Rows, Text };

// The format must hold exactly one %s. The text is cut at 511 characters, and a percent sign
// inside the value is harmless because the value is an argument and not part of the format.
std::string Printf(std::string_view format, const char* value) {
    char text[512];
    std::snprintf(text, sizeof text, std::string(format).c_str(), value);
    return text;
}

// An entry resolved against the cache.
struct Resolved {
    // Keeps this default when the security or its board was not found; the exports test secid
    // alone to leave such an entry out.
    uint16_t secid = kNoSecurity;
    uint16_t board = kNoSecurity;
    uint8_t quotesType = 0;
};

// Steps 1 and 2: each entry's security and board, the subscriptions the form
// asks for, and their sending.
std::vector<Resolved> ResolveAndSubscribe(CTSClient& session, Form form, std::vector<QuoteRequestEntry>& set) {
    // Runs parallel to the set: element i belongs to entry i, and an entry that was not found
    // still keeps its place.
    std::vector<Resolved> resolved(set.size());
    bool passed = false;
    for (std::size_t i = 0; i < set.size(); ++i) {
        QuoteRequestEntry& entry = set[i];
        std::optional<CUniSec> change;
        session.GetCache().Read([&](const CacheStores& s) {
            std::optional<CSecurityData> security;
            // An id left from an earlier call is a shortcut, taken when the held security still
            // has the entry's code and board. If the caller has put another code into the entry,
            // the test fails and the lookup by codes below replaces the id.
            if (entry.secid != kNoSecurity) {
                const CSecurity* held = s.securities.Get(entry.secid);
                if (held && FixedCharsView(held->m_code) == entry.secCode &&
                    held->FindBoardByCode(entry.board) != kNoSecurity)
                    security = static_cast<const CSecurityData&>(*held);
            }
            if (!security) security = GetSecurityByCode(s, entry.secCode, "", entry.board);
            if (!security) return;
            const uint16_t board = security->FindBoardByCode(entry.board);
            if (board == kNoSecurity) return;
            Resolved& r = resolved[i];
            r.secid = security->m_wSymbol;
            r.board = board;
            r.quotesType = security->GetQuotesType(false);
            CUniSec item(r.secid, security->m_byMarket, FixedCharsView(security->m_code), entry.board);
            if (form != Form::Rows) {
                // The entry is already resolved at this point, so leaving here skips the
                // subscription and not the rows.
                if (security->GetQuotesCount(board) >= 1) return;
                item.quotes = 1;
            } else if ((r.quotesType == 1 || r.quotesType == 2) && security->GetQuotesCount(board) < 1) {
                item.quotes = 1;
            } else if (r.quotesType == 0 && security->GetQuotationsCount(board) < 1) {
                item.quotations = 1;
            }
            change = item;
        });
        // An entry that did not resolve keeps the id it came with, which is checked anew on the
        // next call.
        if (resolved[i].secid != kNoSecurity) entry.secid = resolved[i].secid;
        // The change is gathered inside the cache read but recorded after it has ended, so the
        // read is not held across UpdateSubscription.
        if (change) {
            UpdateSubscription(session, *change);
            passed = true;
        }
    }
    // Sent once after the loop: ten new entries are recorded one by one and go out in a single
    // run.
    if (passed) Subscribe(session, false);
    return resolved;
}

// Step 5: the rows of one book, by price, lowest first.
template <typename Emit>
void BookRows(const std::vector<CQuoteEntry>& lines, int32_t depth, bool leaveOutLoneAsk, Emit&& emit) {
    // The lines must come in rising price order. Walking down from the top finds the best `depth`
    // bids, and lowestBid ends on the lowest of them. With bids at 100, 101 and 102, asks at 103
    // and 104 and a depth of 2, the walk takes 102 and 101, and the rows come out as 101, 102,
    // 103, 104. A depth of 0 or less gives no rows.
    int32_t bids = 0;
    std::size_t lowestBid = 0;
    for (std::size_t i = lines.size(); i-- > 0 && bids < depth;)
        if (lines[i].buy > 0) {
            ++bids;
            lowestBid = i;
        }
    bool lastBidSells = false;
    // Goes back up from lowestBid so that the bids come out lowest price first; without a bid the
    // loop is skipped, as lowestBid then means nothing.
    for (std::size_t i = lowestBid, written = 0; bids > 0 && i < lines.size() && written < std::size_t(bids); ++i)
        if (lines[i].buy > 0) {
            emit(lines[i]);
            lastBidSells = lines[i].sell >= 1;
            ++written;
        }
    // A line with both quantities is otherwise written twice, as a bid and as an ask. When it is
    // the whole book, this leaves it as one row.
    if (leaveOutLoneAsk && lines.size() == 1 && bids > 0 && lastBidSells) return;
    int32_t asks = 0;
    for (std::size_t i = 0; i < lines.size() && asks < depth; ++i)
        if (lines[i].sell > 0) {
            emit(lines[i]);
            ++asks;
        }
}

// Step 4 for one entry: its book when it changed, with the price's decimals.
bool EntryBook(CTSClient& session, QuoteRequestEntry& entry, const Resolved& r, bool changesOnly, uint8_t mode,
               std::vector<CQuoteEntry>& lines, double& scale) {
    if (r.secid == kNoSecurity) return false;
    // Version 0 stands for nothing delivered yet, so the whole book is asked for whether or not it
    // has changed.
    if (!changesOnly) entry.version = 0;
    uint8_t decimals = 0;
    uint32_t version = entry.version;
    const int32_t n = session.GetCache().Read(
        [&](const CacheStores& s) { return GetSymbolUpdate(s, r.secid, lines, version, decimals, r.board, mode); });
    // Stored before the checks below, so the entry's version moves on even when no rows come of
    // it.
    entry.version = version;
    // A board with more decimals than the table holds gives no rows.
    if (n <= 0 || decimals >= std::size(kPowersOfTen)) return false;
    // Set on success alone; a caller must skip the entry on false. Two decimals give 100, and a
    // kept price of 12345 becomes 123.45.
    scale = kPowersOfTen[decimals];
    return true;
}

// The price is divided by the board's own scale, the yield by a fixed 100: 1234 becomes 12.34.
QuoteTableRow TableRow(const QuoteRequestEntry& entry, const CQuoteEntry& line, double scale) {
    return QuoteTableRow{entry.externalId,
                         entry.board,
                         entry.secCode,
                         line.price / scale,
                         line.yield / 100.0,
                         line.buy < 0 ? 0 : line.buy,
                         line.sell < 0 ? 0 : line.sell};
}

// The client of the code, or none with -2005 and its text.
std::optional<CClient> ClientOrRefusal(CTSClient& session, const char* client, int32_t& result, std::string& message) {
    // A null code is looked up as an empty one, and if no client has it, it is refused like any
    // unknown code.
    const std::string code = client ? client : "";
    std::optional<CClient> found =
        session.GetCache().Read([&](const CacheStores& s) { return s.clients.FindClientByCode(code); });
    if (!found) {
        result = kTsResultBadArgument;
        message = Printf(u8"Неверное значение параметра 'bstrClient'(%s)."_w1251, code.c_str());
    }
    return found;
}

}  // namespace

bool ExportQuotesArray(CTSClient& session, int32_t depth, bool changesOnly, int32_t& result, std::string& message,
                       QuoteTable& out, std::vector<QuoteRequestEntry>& set) {
    out = QuoteTable{};
    if (set.empty()) return true;
    const std::vector<Resolved> resolved = ResolveAndSubscribe(session, Form::Table, set);
    // The upper bound of rows: 3 entries at depth 5 give 3 x 5 x 2 = 30, one half for bids and one
    // for asks. The product is formed in 64 bits, and a negative depth counts as 0.
    const int64_t rows = int64_t(set.size()) * (depth < 0 ? 0 : depth) * 2;
    try {
        out.rows.reserve(static_cast<std::size_t>(rows));
    } catch (const std::exception&) {
        // Reached when the reservation is too large for a vector or for the memory at hand. The
        // subscriptions have been passed on by then and stay.
        result = kTsResultError;
        char text[160];
        std::snprintf(text, sizeof text, u8"Невозможно создать массив 'pVar'(%d x %lld)."_w1251.data(),
                      QuoteTable::kColumns, static_cast<long long>(rows));
        message = text;
        return false;
    }
    out.allocatedRows = static_cast<int32_t>(rows);
    std::vector<CQuoteEntry> lines;
    for (std::size_t i = 0; i < set.size(); ++i) {
        double scale = 1;
        if (!EntryBook(session, set[i], resolved[i], changesOnly, kSymbolBook, lines, scale)) continue;
        BookRows(lines, depth, true, [&](const CQuoteEntry& line) {
            // BookRows gives at most `depth` bids and `depth` asks per entry, so the rows fit the
            // reservation and this test holds the limit.
            if (out.rows.size() < std::size_t(rows)) out.rows.push_back(TableRow(set[i], line, scale));
        });
    }
    return true;
}

bool ExportQuotesRows(CTSClient& session, int32_t depth, bool changesOnly, std::string& message, QuoteRows& out,
                      std::vector<QuoteRequestEntry>& set) {
    out = QuoteRows{};
    // Here an empty set is false with the message left as it was, while ExportQuotesArray returns
    // true for it.
    if (set.empty()) return false;
    // No book holds more price levels than this: a deeper one is no book's,
    // and its rows would be reserved for nothing. Refused before anything is subscribed.
    if (depth > static_cast<int32_t>(CSymbolData::kMaxQuoteLevels)) {
        message = ParameterErrorText(kTextUnknownParameter, "nDepth");
        return false;
    }
    const std::vector<Resolved> resolved = ResolveAndSubscribe(session, Form::Rows, set);
    // Checked after the subscriptions were sent, so a connection lost by then is reported instead
    // of rows from the cache.
    if (session.Owner().abortEvent.IsSet()) {
        message = ClientResultText(kConnectionLost);
        return false;
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < set.size(); ++i) {
        const Resolved& r = resolved[i];
        if (r.secid == kNoSecurity) continue;
        // This pass counts and leaves the versions alone; EntryBook moves them in the second pass,
        // which needs the old ones to see the same changes.
        const uint32_t since = changesOnly ? set[i].version : 0;
        if (session.GetCache().Read([&](const CacheStores& s) { return IsSymbolChanged(s, r.secid, since, r.board); }))
            count += std::size_t(depth < 0 ? 0 : depth) * 2;
    }
    // Nothing changed, nothing resolved or a depth below 1: a success with no rows.
    if (count == 0) return true;
    try {
        out.rows.reserve(count);
    } catch (const std::exception&) {
        message = ClientResultText(kTsResultError);
        return false;
    }
    std::vector<CQuoteEntry> lines;
    for (std::size_t i = 0; i < set.size(); ++i) {
        double scale = 1;
        // Follows the choice made in ResolveAndSubscribe: a security of quotes type 0 was
        // subscribed to quotations, so its rows come from the values and not from a book.
        const uint8_t mode = resolved[i].quotesType == 0 ? kSymbolValues : kSymbolBook;
        if (!EntryBook(session, set[i], resolved[i], changesOnly, mode, lines, scale)) continue;
        // With false, a single line that has both quantities gives two rows here, unlike in the
        // table and text forms.
        BookRows(lines, depth, false, [&](const CQuoteEntry& line) {
            // A book that changed after the count is left for a later call.
            if (out.rows.size() >= count) return;
            QuoteExportRow row;
            row.price = line.price / scale;
            row.yield = line.yield / 100.0;
            row.buy = line.buy < 0 ? 0 : line.buy;
            row.sell = line.sell < 0 ? 0 : line.sell;
            SetFixedChars(row.board, set[i].board);
            SetFixedChars(row.secCode, set[i].secCode);
            row.externalId = set[i].externalId;
            out.rows.push_back(row);
        });
    }
    // The rows written, which can be fewer than reserved: a book with 3 bids and 1 ask at depth 5
    // fills 4 of its 10 places.
    out.count = static_cast<int32_t>(out.rows.size());
    return true;
}

bool ExportQuotesText(CTSClient& session, int32_t depth, bool changesOnly, std::u16string& out,
                      std::vector<QuoteRequestEntry>& set) {
    out.clear();
    const std::vector<Resolved> resolved = ResolveAndSubscribe(session, Form::Text, set);
    std::ostringstream text;
    std::vector<CQuoteEntry> lines;
    for (std::size_t i = 0; i < set.size(); ++i) {
        double scale = 1;
        if (!EntryBook(session, set[i], resolved[i], changesOnly, kSymbolBook, lines, scale)) continue;
        BookRows(lines, depth, true, [&](const CQuoteEntry& line) {
            const QuoteTableRow row = TableRow(set[i], line, scale);
            text << "extid@" << row.externalId << ";board@" << row.board << ";seccode@" << row.secCode << ";price@"
                 << row.price << ";yield@" << row.yield << ";buy@" << row.buy << ";sell@" << row.sell << "~";
        });
    }
    // The codes are code page 1251 bytes, so the finished text is converted in one go; the field
    // names and separators are ASCII and come through unchanged.
    out = platform::Cp1251ToUtf16(text.str());
    return true;
}

std::optional<std::vector<HoldingExportRow>> ExportClientHoldings(CTSClient& session, const char* client,
                                                                  int32_t& result, std::string& message) {
    message.clear();
    // Tested before the client lookup, so a closed gate is reported as no connection and not as an
    // unknown client.
    if (!GatesOpen(session, kSessionAndSnapshot)) {
        result = kTsResultNoConnection;
        message = ClientResultText(result);
        return std::nullopt;
    }
    const std::optional<CClient> found = ClientOrRefusal(session, client, result, message);
    if (!found) return std::nullopt;
    using Rows = std::optional<std::vector<HoldingExportRow>>;
    const Rows rows = GatedRun(session, EndsSession(kSessionAndSnapshot), Rows(), [&]() -> Rows {
        std::vector<HoldingExportRow> out;
        // The leading byte 0 asks for every position (the first page with the
        // money block); the client and the kind byte 5 are the caller's fields
        // of the record, not sent.
        CClientHoldingsRequest request;
        request.kind = 0;
        request.clientId = found->m_id;
        request.callerValue = found->m_id;
        request.callerByte = 5;
        request.securityId = CClientHoldingsRequest::kAllSecurities;
        // Each round asks for the page after the last security seen, starting from kAllSecurities.
        // An end record, a record without a security or a page without records ends the loop.
        for (;;) {
            const std::optional<CClientHoldings> page = ClientHoldingsRequest(session, request);
            if (!page || page->records.empty()) break;  // a page without records would be asked again
            bool stop = false;
            for (const CHoldingsRecord& record : page->records) {
                if (record.IsListEnd() || record.securityId == kNoSecurity) {
                    stop = true;
                    break;
                }
                // Moved on before the cache lookup. If records of unknown securities did not
                // count, a page made up of them would be asked for again without end.
                request.securityId = record.securityId;
                const auto secCode = session.GetCache().Read([&](const CacheStores& s) -> std::optional<std::string> {
                    const CSecurity* security = s.securities.Get(record.securityId);
                    if (!security) return std::nullopt;
                    // Copied into a string inside the read, because the view points into the
                    // cache's own security.
                    return std::string(FixedCharsView(security->m_code));
                });
                if (!secCode) continue;
                HoldingExportRow row;
                SetFixedChars(row.secCode, *secCode);
                row.values = {record.startNet,      record.totalNet,
                              record.openBuys,      record.openSells,
                              record.varMargin,     record.expirationPos < 0 ? 0 : record.expirationPos,
                              record.optMargin,     record.netto,
                              record.sellSpotLimit, record.usedSellSpotLimit};
                out.push_back(row);
            }
            if (stop) break;
        }
        return out;
    });
    // A client without positions gives an empty list, which is a success; a missing list is what
    // becomes the error.
    if (!rows) {
        result = kTsResultError;
        message = ClientResultText(result);
    }
    return rows;
}

std::optional<std::vector<MarginPosExportEntry>> ExportMarginPositions(CTSClient& session, const char* client,
                                                                       std::string& secList, int16_t flag,
                                                                       int32_t& result, std::string& message) {
    message.clear();
    if (!GatesOpen(session, kSessionAndLoaded)) {
        result = kTsResultNoConnection;
        message = ClientResultText(result);
        return std::nullopt;
    }
    const std::optional<CClient> found = ClientOrRefusal(session, client, result, message);
    if (!found) return std::nullopt;
    std::vector<MarginPosExportEntry> list;
    std::size_t start = 0;
    // Stops at 16 admitted securities, and what follows in the text is then neither parsed nor
    // checked. A trailing comma adds no item, but an empty item between two commas has no colon
    // and is refused.
    while (start < secList.size() && list.size() < kMaxMarginEntries) {
        const std::size_t comma = secList.find(',', start);
        const std::string item = secList.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // For "AA:X1,BB:Y2" the comma is at 5, so the item is "AA:X1" and the next starts at 6;
        // the second finds no comma and moves the start to 11, the end.
        start = comma == std::string::npos ? secList.size() : comma + 1;
        const std::size_t colon = item.find(':');
        if (colon == std::string::npos) {
            result = kTsResultBadArgument;
            message = Printf(u8"Неверное значение параметра 'bstrSecList'(%s)."_w1251, item.c_str());
            return std::nullopt;
        }
        // The first colon divides the item, so a further one would belong to the security code.
        const std::string board = item.substr(0, colon);
        const std::string secCode = item.substr(colon + 1);
        const auto security =
            session.GetCache().Read([&](const CacheStores& s) { return GetSecurityByCode(s, secCode, "", board); });
        if (!security) {
            // One unknown security refuses the whole list, and nothing has been sent to the server
            // by then.
            result = kTsResultBadArgument;
            message = Printf(u8"Неверное значение параметра 'bstrSecList'(...%s...)."_w1251, item.c_str());
            return std::nullopt;
        }
        const uint8_t market = security->m_byMarket;
        // A security of a market not admitted is passed over without a message and does not count
        // towards the 16. Market 3 is left out by name, whatever IsSecuritiesMarket says of it.
        if (!((IsSecuritiesMarket(market) && market != 3) || IsMarket15(market))) continue;
        MarginPosExportEntry entry;
        entry.secid = security->m_wSymbol;
        SetFixedChars(entry.board, board);
        SetFixedChars(entry.secCode, secCode);
        list.push_back(entry);
    }
    // With nothing admitted no request is sent, and the empty list is returned as a success.
    if (list.empty()) return list;
    using List = std::optional<std::vector<MarginPosExportEntry>>;
    const List answered = GatedRun(session, EndsSession(kSessionAndLoaded), List(), [&]() -> List {
        std::vector<MarginPosListEntry> asked;
        // Built in the order of the list, because the answer is matched by position and not by
        // secid.
        for (const MarginPosExportEntry& e : list) asked.push_back(MarginPosListEntry{e.secid, {}});
        const std::vector<MarginPosListEntry> figures = MarginPosRequestList(session, asked, found->m_id, flag);
        // Bounded by both sizes: if 5 were asked and 3 came back, the last two keep their zero
        // figures.
        for (std::size_t i = 0; i < list.size() && i < figures.size(); ++i) list[i].figures = figures[i].figures;
        return list;
    });
    if (!answered) {
        result = kTsResultError;
        message = ClientResultText(result);
    }
    return answered;
}

}  // namespace qxa::automation
