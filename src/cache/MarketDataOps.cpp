/*
 * Puts quote and book lines into the securities the cache holds, and clears their books. The two
 * put functions go through HeldBoardData, which settles the board and creates its data if missing,
 * while clearing touches only boards that already have data. A batch, when given, receives the
 * changes as well. A false result means that no line was put or no book cleared.
 */
#include "cache/MarketDataOps.h"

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
    if (!HeldBoardData(stores, secid, board, &resolved)) return false;
    if (batch) batch->m_quoteChanges.push_back(entry);
    // The call above has already found the security, so Get cannot give null here. The quote is
    // filed under the resolved board, not the one the caller passed.
    stores.securities.Get(secid)->Symbols().PutQuote(entry, resolved);
    return true;
}

bool PutBookLineAmer(CacheStores& stores, uint16_t secid, const CBookLine& line, uint8_t lineNo, CSymbolData* batch,
                     uint16_t board, const BookLogFn& log) {
    uint16_t resolved = kBoardNone;
    CSymbolData* data = HeldBoardData(stores, secid, board, &resolved);
    if (!data) return false;
    data->m_book.PutBook(line, lineNo, batch ? &batch->m_bookChanges : nullptr, log);
    // Goes up for each line put, whatever PutBook made of it.
    ++data->m_bookVersion;
    return true;
}

bool ClearBook(CacheStores& stores, uint16_t secid, uint16_t board, CSymbolMap* batch) {
    CSecurity* security = stores.securities.Get(secid);
    if (!security) return false;
    const uint8_t type = security->GetQuotesType(false);
    // A held security of any other quotes type is refused before a board is looked at.
    if (type != 1 && type != 2) return false;
    std::vector<uint16_t> boards;
    // kBoardNone selects every board of the security; the ids are gathered first and the clearing
    // is done in a second loop.
    if (board == kBoardNone) {
        for (const auto& [id, data] : security->Symbols().Boards()) boards.push_back(id);
    } else {
        const uint16_t resolved = security->ResolveBoard(board);
        // A board without data is left out, because the loop below uses the GetData pointer
        // without a null test. The result is then still true, with nothing cleared.
        if (resolved != kBoardNone && security->Symbols().GetData(resolved)) boards.push_back(resolved);
    }
    const uint32_t columns = static_cast<uint32_t>(stores.lists.GetSymbolColumnCount(true));
    for (uint16_t id : boards) {
        // Added before the clearing, since both clearing calls take the entry's change lists;
        // without a batch they get null.
        CSymbolData* copy = batch ? &batch->Add(columns, id) : nullptr;
        CSymbolData* data = security->Symbols().GetData(id);
        data->m_book.ClearWithRows(copy ? &copy->m_bookChanges : nullptr);
        security->Symbols().ClearQuotes(id, copy ? &copy->m_quoteChanges : nullptr);
    }
    return true;
}

}  // namespace qxa
