/*
 * Stores and updates market data per board, with an entry created only through Add. Requests reach
 * an entry in two ways: Find lets a wildcard id stand for the sole board, while GetData takes the
 * id literally. When neither finds an entry, readers return a default and writers do nothing.
 * Quote updates raise the book counter themselves, whereas book lines and column values depend on
 * the caller to raise theirs. BuildQuotes turns one of three sources into a single price-keyed
 * map, and the candle calls pass through to the board's series.
 */
#include "cache/securities/SymbolMap.h"

#include "common/Log.h"
#include "model/Pit.h"
#include "model/SecurityData.h"

namespace qxa {

COwnTradeKey OwnTradeKeyOf(const CTradeTrade& trade) {
    return {static_cast<int32_t>(trade.client), trade.boardId, static_cast<int8_t>(trade.side), trade.tradeNo};
}

// Columns start at kNoValue rather than 0, so a column not yet received differs from one received
// as 0.
CSymbolData::CSymbolData(uint32_t columnCount, const std::vector<CCandleKind>& kinds)
    : m_values(columnCount, kNoValue) {
    m_candles.BuildSlots(kinds);
}

// The column values, candles and own trades stay. Both counters fall back to 0 here, so a reader
// has to look for a different version, not a greater one.
void CSymbolData::ClearMarketData() {
    m_quoteChanges.clear();
    m_quotes.clear();
    m_book.Clear();
    m_bookChanges.clear();
    m_bookVersion = 0;
    m_valuesVersion = 0;
}

// The column values, own trades, m_paramsChanged and m_subscribed survive whatever the arguments
// are.
void CSymbolData::Reset(bool marketData, bool series) {
    if (marketData) ClearMarketData();
    if (series) m_candles.ResetSlots(kEveryKind);
    m_keyDirection = 0;
    m_flag2 = 0;
    m_firstTradeMark = 0;
    m_lastTradeNo = 0;
    m_oldTradesRun = 0;
}

// Out-of-range and unreceived columns both read as 0, so this cannot tell them from a real 0; the
// map's GetColumnValue hands kNoValue through instead.
int32_t CSymbolData::GetColumnValue(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_values.size()) return 0;
    return m_values[index] == kNoValue ? 0 : m_values[index];
}

CSymbolMap::CSymbolMap(uint32_t columnCount, uint16_t firstBoard, const std::vector<CCandleKind>& kinds) {
    // The three marker ids name no real board, so with them the map starts empty.
    if (firstBoard != kBoardNone && firstBoard != kBoardPrimary && firstBoard != kBoardFirst) {
        Add(columnCount, firstBoard, kinds);
    }
}

CSymbolData& CSymbolMap::Add(uint32_t columnCount, uint16_t board, const std::vector<CCandleKind>& kinds) {
    // try_emplace leaves an existing board as it is, so columnCount is then ignored and its value
    // vector keeps its size. The returned reference stays valid when other boards are added, since
    // std::map does not move its elements.
    CSymbolData& data = m_boards.try_emplace(board, columnCount, kinds).first->second;
    // A board met before the candle kinds were known takes its series when first asked with them.
    if (data.m_candles.Slots().empty() && !kinds.empty()) data.m_candles.BuildSlots(kinds);
    return data;
}

CSymbolData* CSymbolMap::Find(uint16_t board) {
    // Sharing the const overload keeps one wildcard rule for both; removing const is sound because
    // this object is not const here.
    return const_cast<CSymbolData*>(static_cast<const CSymbolMap*>(this)->Find(board));
}

const CSymbolData* CSymbolMap::Find(uint16_t board) const {
    // With only board 5 present, a wildcard id gives board 5. With boards 5 and 9 there is no sole
    // board to choose, so the id is looked up literally.
    if ((board == kBoardPrimary || board == kBoardFirst) && m_boards.size() == 1) return &m_boards.begin()->second;
    return GetData(board);
}

CSymbolData* CSymbolMap::GetData(uint16_t board) {
    auto it = m_boards.find(board);
    return it == m_boards.end() ? nullptr : &it->second;
}

const CSymbolData* CSymbolMap::GetData(uint16_t board) const {
    auto it = m_boards.find(board);
    return it == m_boards.end() ? nullptr : &it->second;
}

void CSymbolMap::PutQuote(const CQuoteEntry& e, uint16_t board) {
    CSymbolData* data = Find(board);
    if (!data) return;
    auto it = data->m_quotes.find(e.price);
    if (it == data->m_quotes.end()) {
        // A new price with no positive quantity has nothing to remove, so it is ignored.
        if (e.buy < 1 && e.sell < 1) {
        } else if (data->m_quotes.size() >= CSymbolData::kMaxQuoteLevels) {
            XCLOG(xclog::warning) << "PutQuote: board " << board << ": more than " << CSymbolData::kMaxQuoteLevels
                                  << " price levels, level " << e.price << " not kept";
        } else {
            data->m_quotes.emplace(e.price, e);
        }
    } else {
        // A side of -2 means unchanged. Held buy 10, sell -2 with an incoming buy -1, sell -2
        // becomes -1 and -2; neither side is positive, so the level goes. Only the quantities are
        // taken: the yield stays the one the level was opened with.
        CQuoteEntry& held = it->second;
        if (e.buy > -2) held.buy = e.buy;
        if (e.sell > -2) held.sell = e.sell;
        if (held.buy < 1 && held.sell < 1) data->m_quotes.erase(it);
    }
    // This runs for ignored and refused levels too, so a new version does not prove that the table
    // changed.
    ++data->m_bookVersion;
}

void CSymbolMap::ClearQuotes(uint16_t board, std::vector<CQuoteEntry>* removed) {
    CSymbolData* data = Find(board);
    if (!data) return;
    if (removed) {
        for (const auto& [price, level] : data->m_quotes) {
            if (level.buy <= 0 && level.sell <= 0) continue;
            // The copy is worded as a PutQuote removal: buy 10, sell -2 becomes -1 and -2, which
            // erases the buy and leaves the other side alone. Entries are appended, and `removed`
            // is not emptied first.
            CQuoteEntry entry = level;
            if (entry.buy > 0) entry.buy = -1;
            if (entry.sell > 0) entry.sell = -1;
            removed->push_back(entry);
        }
    }
    // This must follow the loop, because it empties the table the removals are read from.
    data->ClearMarketData();
}

bool CSymbolMap::PutBookLine(const CBookLine& line, uint8_t lineNo, std::vector<CBookRow>* rows, uint16_t board,
                             const BookLogFn& log) {
    CSymbolData* data = Find(board);
    if (!data) return false;
    // Unlike PutQuote, this leaves m_bookVersion alone; the caller raises it with IncBookVersion,
    // which needs the exact board id even though a wildcard is accepted here.
    data->m_book.PutBook(line, lineNo, rows, log);
    return true;
}

namespace {

// A negative quantity marks an absent side and must not enter the sum: 30 onto -2 gives 30, and 30
// onto 20 gives 50.
int32_t AddQuantity(int32_t quantity, int32_t present) { return present < 0 ? quantity : present + quantity; }

// Returns a copy, so the caller has to write the level back. A fresh level starts with both sides
// absent.
CQuoteEntry LevelAt(const std::map<uint32_t, CQuoteEntry>& out, uint32_t price) {
    auto it = out.find(price);
    return it != out.end() ? it->second : CQuoteEntry{price, 0, -2, -2};
}

void MergeBook(std::map<uint32_t, CQuoteEntry>& out, const CBook& book) {
    const auto& bids = book.SortedBids();  // descending: walked from the back
    const auto& asks = book.SortedAsks();
    auto bid = bids.rbegin();
    auto ask = asks.begin();
    while (bid != bids.rend() || ask != asks.end()) {
        // Both sides are walked in rising price, and equal prices set both flags so that one level
        // gets both quantities. Bids 99 and 100 with asks 100 and 101 give a bid level, a shared
        // level and an ask level. At least one flag is set on each pass, so the loop always
        // advances.
        const bool takeBid = bid != bids.rend() && (ask == asks.end() || bid->price <= ask->price);
        const bool takeAsk = ask != asks.end() && (bid == bids.rend() || ask->price <= bid->price);
        const uint32_t price = static_cast<uint32_t>(takeBid ? bid->price : ask->price);
        // Several lines may share a price, so an earlier level is picked up again. Bids of 5 and 7
        // at 100 against one ask of 3 give buy 5, sell 3 first, then buy 12, sell 3.
        CQuoteEntry level = LevelAt(out, price);
        if (takeBid && takeAsk) {
            // A level has room for one yield, so two that disagree are replaced by 0.
            level.yield = bid->yield == ask->yield ? static_cast<uint32_t>(bid->yield) : 0;
        } else {
            level.yield = static_cast<uint32_t>(takeBid ? bid->yield : ask->yield);
        }
        if (takeBid) level.buy = AddQuantity(bid->quantity, level.buy);
        if (takeAsk) level.sell = AddQuantity(ask->quantity, level.sell);
        out[price] = level;
        if (takeBid) ++bid;
        if (takeAsk) ++ask;
    }
}

// A position outside the vector, negative included, counts as a column without a value.
int32_t ValueAt(const std::vector<int32_t>& values, int32_t position) {
    return position >= 0 && static_cast<size_t>(position) < values.size() ? values[position] : kNoValue;
}

void BestQuotes(std::map<uint32_t, CQuoteEntry>& out, const std::vector<int32_t>& values, const CValueColumns& c) {
    if (values.empty()) return;
    const int32_t bid = ValueAt(values, c.bid);
    const int32_t offer = ValueAt(values, c.offer);
    const int32_t bidQuantity = ValueAt(values, c.bidQuantity);
    const int32_t offerQuantity = ValueAt(values, c.offerQuantity);
    // A side without a price gives no level: a level at the no-value mark
    // would read as a real price.
    const bool hasBid = bid != kNoValue;
    const bool hasOffer = offer != kNoValue;
    if (hasBid) {
        // The map holds one entry per price, so when bid and offer meet this entry must carry both
        // quantities. Bid 100 for 5 and offer 100 for 3 give one level with 5 and 3, and the offer
        // branch below is skipped lest it overwrite the bid.
        const int32_t sell = hasOffer && offer == bid ? offerQuantity : -2;
        out[static_cast<uint32_t>(bid)] = CQuoteEntry{static_cast<uint32_t>(bid), 0, bidQuantity, sell};
    }
    if (hasOffer && (!hasBid || offer != bid)) {
        out[static_cast<uint32_t>(offer)] = CQuoteEntry{static_cast<uint32_t>(offer), 0, -2, offerQuantity};
    }
}

}  // namespace

bool CSymbolMap::BuildQuotes(std::map<uint32_t, CQuoteEntry>& out, uint16_t board, uint32_t mode,
                             const CValueColumns& columns) const {
    // Clearing comes before the lookup, so a false result leaves an empty map, never levels from
    // an earlier call.
    out.clear();
    const CSymbolData* data = Find(board);
    if (!data) return false;
    if (mode == kQuotesFromTable) {
        out = data->m_quotes;
    } else if (mode == kQuotesFromBook) {
        MergeBook(out, data->m_book);
    } else {
        BestQuotes(out, data->m_values, columns);
    }
    return !out.empty();
}

std::vector<CQuoteEntry>* CSymbolMap::GetQuoteChanges(uint16_t board) {
    CSymbolData* data = Find(board);
    return data ? &data->m_quoteChanges : nullptr;
}

std::vector<CBookRow>* CSymbolMap::GetBookChanges(uint16_t board) {
    CSymbolData* data = Find(board);
    return data ? &data->m_bookChanges : nullptr;
}

const std::vector<int32_t>* CSymbolMap::GetColumnValues(uint16_t board) const {
    const CSymbolData* data = GetData(board);
    return data ? &data->m_values : nullptr;
}

bool CSymbolMap::GetColumnValue(int32_t index, int32_t* out, uint16_t board) const {
    const CSymbolData* data = Find(board);
    if (!data || index < 0 || static_cast<size_t>(index) >= data->m_values.size()) return false;
    *out = data->m_values[index];
    return true;
}

// Missing data gives 0, but a column without a value still comes back as kNoValue.
int32_t CSymbolMap::GetColumnValueRaw(int32_t index, uint16_t board) const {
    int32_t value = 0;
    return GetColumnValue(index, &value, board) ? value : 0;
}

uint32_t CSymbolMap::GetBookVersion(uint16_t board) const {
    const CSymbolData* data = GetData(board);
    return data ? data->m_bookVersion : 0;
}

uint32_t CSymbolMap::GetValuesVersion(uint16_t board) const {
    const CSymbolData* data = GetData(board);
    return data ? data->m_valuesVersion : 0;
}

void CSymbolMap::IncBookVersion(uint16_t board) {
    if (CSymbolData* data = GetData(board)) ++data->m_bookVersion;
}

void CSymbolMap::IncValuesVersion(uint16_t board) {
    // Without an entry under the exact id the increment is lost; a wildcard id is not resolved
    // here.
    if (CSymbolData* data = GetData(board)) ++data->m_valuesVersion;
}

void CSymbolMap::ResetBookVersion(uint16_t board) {
    if (CSymbolData* data = GetData(board)) data->m_bookVersion = 0;
}

void CSymbolMap::ResetValuesVersion(uint16_t board) {
    if (CSymbolData* data = GetData(board)) data->m_valuesVersion = 0;
}

void CSymbolMap::SetStatResult(uint16_t board, int32_t direction) {
    if (CSymbolData* data = GetData(board)) data->m_keyDirection = direction;
}

int32_t CSymbolMap::GetStatResult(uint16_t board) const {
    const CSymbolData* data = GetData(board);
    return data ? data->m_keyDirection : 0;
}

void CSymbolMap::SetParamsChanged(uint16_t board) {
    if (CSymbolData* data = GetData(board)) data->m_paramsChanged = 1;
}

void CSymbolMap::ClearParamsChanged(uint16_t board) {
    if (CSymbolData* data = GetData(board)) data->m_paramsChanged = 0;
}

bool CSymbolMap::IsParamsChanged(uint16_t board) const {
    const CSymbolData* data = GetData(board);
    return data && data->m_paramsChanged != 0;
}

bool CSymbolMap::GetTradeMark(uint64_t* out, uint16_t board) const {
    const CSymbolData* data = GetData(board);
    // False means no data for the board, whereas true with 0 means that no mark has been stored
    // yet.
    if (!data) return false;
    *out = data->m_firstTradeMark;
    return true;
}

void CSymbolMap::SetTradeMark(uint64_t mark, uint16_t board) {
    if (CSymbolData* data = GetData(board)) data->m_firstTradeMark = mark;
}

bool CSymbolMap::GetLastTradeNo(uint64_t* out, uint16_t board) const {
    const CSymbolData* data = GetData(board);
    if (!data) return false;
    *out = data->m_lastTradeNo;
    return true;
}

void CSymbolMap::SetLastTradeNo(uint64_t number, uint16_t board) {
    if (CSymbolData* data = GetData(board)) data->m_lastTradeNo = number;
}

bool CSymbolMap::IsOldTrade(uint64_t number, uint16_t board, uint8_t* run) const {
    const CSymbolData* data = GetData(board);
    // A board without data reports every trade as old, and *run is then not written.
    if (!data) return true;
    if (run) *run = data->m_oldTradesRun;
    // With 100 stored, 99 and 100 are old and 101 is new; with 0 stored nothing is old. The check
    // does not advance the number, so SetLastTradeNo belongs after it: stored first, a trade would
    // count as old against itself.
    return data->m_lastTradeNo != 0 && number <= data->m_lastTradeNo;
}

void CSymbolMap::SetOldTradesRun(uint16_t board, uint8_t run) {
    if (CSymbolData* data = GetData(board)) data->m_oldTradesRun = run;
}

bool CSymbolMap::AddOwnTrade(const CTradeTrade& trade, uint16_t board) {
    CSymbolData* data = GetData(board);
    if (!data) return false;
    // A repeated trade overwrites the held one, so the latest contents win. The `board` argument
    // picks the entry while the key takes the trade's own boardId; the two are not compared.
    data->m_ownTrades.insert_or_assign(OwnTradeKeyOf(trade), trade);
    return true;
}

void CSymbolMap::ClearSubscription(uint16_t board, uint8_t kind) {
    if (CSymbolData* data = Find(board)) data->m_candles.ResetSlots(kind);
}

int32_t CSymbolMap::GetSubscriptionCount(uint16_t board, uint8_t kind) const {
    const CSymbolData* data = Find(board);
    return data ? data->m_candles.GetSubscriptionCount(kind) : 0;
}

bool CSymbolMap::SetSubscriptionCount(uint16_t board, uint8_t kind, int32_t count) {
    CSymbolData* data = Find(board);
    return data && data->m_candles.SetSubscriptionCount(kind, count);
}

// The pending calls need the exact id, while the subscription count calls around them also accept
// a wildcard for a sole board.
int32_t CSymbolMap::GetPending(uint16_t board, uint8_t kind) const {
    const CSymbolData* data = GetData(board);
    return data ? data->m_candles.GetPending(kind) : 0;
}

int32_t CSymbolMap::SetSlotValue(uint16_t board, uint8_t kind, int32_t value) {
    CSymbolData* data = GetData(board);
    return data ? data->m_candles.SetPending(kind, value) : -1;
}

int32_t CSymbolMap::GetCandleCount(uint16_t board, uint8_t kind, bool* notDone) const {
    const CSymbolData* data = Find(board);
    return data ? data->m_candles.GetCandleCount(kind, notDone) : -1;
}

std::unique_ptr<std::vector<CCandle>> CSymbolMap::TakeCandles(uint16_t board, uint8_t kind, int64_t* firstMark,
                                                              bool remove, uint8_t* state) {
    CSymbolData* data = Find(board);
    // Without data the result is null, and neither firstMark nor state is written.
    return data ? data->m_candles.TakeCandles(kind, firstMark, remove, state) : nullptr;
}

uint8_t CSymbolMap::GetSlotState(uint16_t board, uint8_t kind) const {
    const CSymbolData* data = Find(board);
    return data ? data->m_candles.GetSlotState(kind) : 0;
}

int32_t CSymbolMap::AddTrade(uint16_t board, const CReferenceLists& lists, uint8_t kind, const CCandle& trade,
                             uint64_t mark) {
    CSymbolData* data = Find(board);
    // Without data only kind 0 counts as success; a specific kind reports -1.
    if (!data) return kind != 0 ? -1 : 0;
    return data->m_candles.AddTrade(lists, kind, trade, mark);
}

void CSymbolMap::MergeHistory(uint16_t board, uint8_t kind, uint64_t mark, uint8_t state,
                              const std::vector<CCandle>& block, int32_t start) {
    if (CSymbolData* data = Find(board)) data->m_candles.MergeHistory(kind, mark, state, block, start);
}

const std::vector<CSubscriptionSlot>* CSymbolMap::GetSlots(uint16_t board) const {
    const CSymbolData* data = Find(board);
    return data ? &data->m_candles.Slots() : nullptr;
}

bool CSymbolMap::GetFirstCandleTime(uint16_t board, uint8_t kind, uint32_t* time) const {
    const CSymbolData* data = Find(board);
    // Without data the answer is true and *time is left untouched, so the caller should set it
    // beforehand.
    if (!data) return true;
    return data->m_candles.GetFirstCandleTime(kind, time);
}

uint8_t CSymbolMap::GetFlag2(uint16_t board) const {
    const CSymbolData* data = Find(board);
    return data ? data->m_flag2 : 0;
}

void CSymbolMap::SetFlag2(uint16_t board, uint8_t value) {
    // Tested before Find, because here 65534 means every board, whereas Find would accept it only
    // for a sole board.
    if (board == 65534) {
        for (auto& [id, data] : m_boards) data.m_flag2 = value;
    } else if (CSymbolData* data = Find(board)) {
        data->m_flag2 = value;
    }
}

std::map<COwnTradeKey, CTradeTrade> CSymbolMap::GetOwnTrades(uint16_t board) const {
    const CSymbolData* data = Find(board);
    // Returning by value lets the caller go on reading the trades after giving up the lock.
    return data ? data->m_ownTrades : std::map<COwnTradeKey, CTradeTrade>{};
}

void CSymbolMap::SetSubscribed(uint16_t board, uint8_t value) {
    if (board == 65534) {
        // The value is applied as given, so 65534 with 0 unmarks every board at once.
        for (auto& [id, data] : m_boards) data.m_subscribed = value;
    } else if (CSymbolData* data = Find(board)) {
        data->m_subscribed = value;
    }
}

uint8_t CSymbolMap::IsSubscribed(uint16_t board) const {
    const CSymbolData* data = Find(board);
    return data ? data->m_subscribed : 0;
}

}  // namespace qxa
