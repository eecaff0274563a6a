/*
 * Fills the change batch of one poll. The three converters bring a stop order, a multileg order or
 * a report into one common change item, and the marking calls collect marks and market bits per
 * client and board data per security. Entries come into being on first use, so a caller need not
 * register a client or security beforehand.
 */
#include "cache/events/MainData.h"

#include "model/Pit.h"

namespace qxa {

// The id is cut to its low 32 bits and widened again with its sign: low bits 0xFFFFFFFE are stored
// as -2, so a lookup by this id must use the same form.
COrderChange& COrderChange::FromStop(const CTradeStop& stop) {
    kind = stop.kind;
    transactionId = static_cast<int32_t>(stop.transactionId);
    side = stop.body.buySell;
    secid = stop.body.secId;
    board = stop.body.boardId;
    changeKind = kChanged;
    constant = 1;
    client = static_cast<uint32_t>(stop.body.client);
    status = stop.status;
    stateClass = stop.stateFlags;
    flag = 0;
    activeBalance = 0;
    priceChange = 0;
    percent = 0;
    return *this;
}

// Board, side, amounts and the constant are not touched, so a reused item would keep those of its
// previous record.
COrderChange& COrderChange::FromMultileg(const CMultilegOrder& order) {
    kind = order.kind;
    transactionId = static_cast<int32_t>(order.transactionId);
    secid = order.secId;
    changeKind = kChanged;
    client = static_cast<uint32_t>(order.client);
    status = order.status;
    stateClass = order.stateClass;
    return *this;
}

COrderChange& COrderChange::FromReport(const CTradeReport& report) {
    *this = COrderChange{};
    kind = 7;
    transactionId = static_cast<int32_t>(report.transactionId);
    secid = report.secId;
    board = report.boardId;
    changeKind = kChanged;
    side = ' ';
    constant = 0;
    client = 0xFFFFFFFF;
    return *this;
}

uint8_t CMainData::MarkClient(uint32_t client, uint8_t mask) {
    uint8_t& mark = m_ClientMarks[client];
    const uint8_t previous = mark;
    mark = static_cast<uint8_t>(mark | mask);
    return previous;
}

// Market 4 sets bit 3 (value 8); markets 1 and 33 share bit 0, so a set bit does not name one
// market for certain.
void CMainData::MarkClientMarket(uint32_t client, uint32_t market) {
    uint32_t& mask = m_ClientMarkets[client];
    if (market >= kAllMarkets) {
        mask = kAllMarkets;
        return;
    }
    // Unsigned arithmetic: market 0 wraps to bit 31.
    mask |= uint32_t{1} << ((market - 1) % 32);
}

CSymbolData* CMainData::MarketEntry(uint16_t secid, uint16_t board, uint32_t columnCount,
                                    const std::vector<CCandleKind>& kinds) {
    CSymbolMap& record = m_MarketData.try_emplace(secid).first->second;
    if (board == kBoardNone || board == kBoardFirst || board == kBoardPrimary) return nullptr;
    return &record.Add(columnCount, board, kinds);
}

}  // namespace qxa
