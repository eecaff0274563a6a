/*
 * Applies quotes, book lines, trades and candle history to the boards of a held security. The line
 * and history writers go through one helper, which turns the given board number into one the
 * security has and creates that board's data when missing. A batch, when given, receives the same
 * changes the store does. Trades depend on their order of arrival: the last number kept on the
 * board decides whether the next trade is taken or dropped as old.
 */
#include "cache/ops/MarketDataOps.h"

#include "model/FixedChars.h"
#include "model/Pit.h"

namespace qxa {

namespace {

// The board's market data of a held security, created when missing; null for
// a security not held or a board it has no pit of.
CSymbolData* HeldBoardData(CacheStores& stores, uint16_t secid, uint16_t board, uint16_t* resolved) {
    CSecurity* security = stores.securities.Get(secid);
    if (!security) return nullptr;
    *resolved = security->ResolveBoard(board);
    if (*resolved == kBoardNone) return nullptr;
    return &security->BoardData(*resolved, stores.lists.CandleKinds());
}

}  // namespace

bool PutBookLine(CacheStores& stores, uint16_t secid, const CQuoteEntry& entry, CSymbolData* batch, uint16_t board) {
    uint16_t resolved = kBoardNone;
    // Called for the check, the resolved board number and the creation of the board's data; the
    // data itself is reached through the security below.
    if (!HeldBoardData(stores, secid, board, &resolved)) return false;
    if (batch) batch->m_quoteChanges.push_back(entry);
    stores.securities.Get(secid)->Symbols().PutQuote(entry, resolved);
    return true;
}

bool PutBookLineAmer(CacheStores& stores, uint16_t secid, const CBookLine& line, uint8_t lineNo, CSymbolData* batch,
                     uint16_t board, const BookLogFn& log) {
    uint16_t resolved = kBoardNone;
    CSymbolData* data = HeldBoardData(stores, secid, board, &resolved);
    if (!data) return false;
    data->m_book.PutBook(line, lineNo, batch ? &batch->m_bookChanges : nullptr, log);
    ++data->m_bookVersion;
    return true;
}

bool ClearBook(CacheStores& stores, uint16_t secid, uint16_t board, CSymbolMap* batch) {
    CSecurity* security = stores.securities.Get(secid);
    if (!security) return false;
    const uint8_t type = security->GetQuotesType(false);
    if (type != 1 && type != 2) return false;
    std::vector<uint16_t> boards;
    if (board == kBoardNone) {
        // These ids are keys of the board map already, so they need no resolving.
        for (const auto& [id, data] : security->Symbols().Boards()) boards.push_back(id);
    } else {
        const uint16_t resolved = security->ResolveBoard(board);
        // Requiring existing data keeps the lookup in the loop below from giving null, and a clear
        // from creating an empty board.
        if (resolved != kBoardNone && security->Symbols().GetData(resolved)) boards.push_back(resolved);
    }
    const uint32_t columns = static_cast<uint32_t>(stores.lists.GetSymbolColumnCount(true));
    for (uint16_t id : boards) {
        CSymbolData* copy = batch ? &batch->Add(columns, id) : nullptr;
        CSymbolData* data = security->Symbols().GetData(id);
        data->m_book.ClearWithRows(copy ? &copy->m_bookChanges : nullptr);
        security->Symbols().ClearQuotes(id, copy ? &copy->m_quoteChanges : nullptr);
    }
    return true;
}

AllTradeResult PutAllTrade(CacheStores& stores, CAllTrade& trade) {
    AllTradeResult result;
    CSecurity* security = stores.securities.Get(trade.secid);
    if (!security) return result;
    result.held = true;
    const CPit* pit = security->FindPit(trade.board);
    CSymbolData* data = nullptr;
    if (pit) {
        data = &security->BoardData(pit->m_BoardID, stores.lists.CandleKinds());
        if (pit->boardKinds & kBoardKindOrder) {
            // 1 when the trade's pit is the security's primary board, 2 when it is another; on
            // boards without the order kind the mark stays as it came.
            trade.primaryMark = security->ResolveBoard(kBoardPrimary) == pit->m_BoardID ? 1 : 2;
        }
    }
    if (trade.accruedInt == 0 && security->m_byMarket == 14) {
        // Widened to 64 bits before multiplying: 1250 per unit and a quantity of 10 give 12500. An
        // amount the trade brought itself is kept.
        trade.accruedInt = int64_t{security->GetAccruedInt(trade.board)} * trade.quantity;
    }
    // A board without data has no last number: its trades are all new.
    if (data) {
        // With a last number of 500, trades 499 and 500 are old and 501 is new. A last number of 0
        // means none was kept yet, so nothing is old.
        const bool old = data->m_lastTradeNo != 0 && static_cast<uint64_t>(trade.tradeNo) <= data->m_lastTradeNo;
        // Only a switch between new and old writes a line: after 501, the trades 499, 498 and 502
        // log at 499 and again at 502.
        if (old != (data->m_oldTradesRun != 0)) {
            result.logLine = std::string(FixedCharsView(pit->boardCode)) + ":" + std::string(security->DisplayCode()) +
                             (old ? " old" : " new") + " ALLTRADE No:" + std::to_string(trade.tradeNo);
            data->m_oldTradesRun = old ? 1 : 0;
        }
        if (old) {
            result.old = true;
            return result;
        }
    }
    // The last number moves only here, so while nobody subscribes to the board's trades the check
    // above compares with the number kept earlier.
    if (data && security->GetAllTradesCount(pit->m_BoardID) > 0) {
        const auto number = static_cast<uint64_t>(trade.tradeNo);
        if (data->m_firstTradeMark == 0) data->m_firstTradeMark = number;
        data->m_lastTradeNo = number;
        CCandle candle;
        candle.time = trade.time;
        // A single trade opens, closes and bounds its own candle, so all four prices are equal.
        candle.open = candle.close = candle.high = candle.low = trade.price;
        candle.trades = 1;
        candle.volume = trade.quantity;
        candle.openInterest = static_cast<int32_t>(trade.openInterest);
        data->m_candles.AddTrade(stores.lists, 0, candle, number);
    }
    return result;
}

uint64_t GetLastAllTradeNo(const CacheStores& stores, uint16_t secid, uint16_t board) {
    const CSecurity* security = stores.securities.Get(secid);
    uint64_t number = 0;
    if (security) security->Symbols().GetLastTradeNo(&number, security->ResolveBoard(board));
    return number;
}

bool MergeHistory(CacheStores& stores, uint16_t secid, uint16_t board, uint8_t kind, uint64_t mark, uint8_t state,
                  const std::vector<CCandle>& block, int32_t start) {
    uint16_t resolved = kBoardNone;
    CSymbolData* data = HeldBoardData(stores, secid, board, &resolved);
    if (!data) return false;
    data->m_candles.MergeHistory(kind, mark, state, block, start);
    return true;
}

}  // namespace qxa
