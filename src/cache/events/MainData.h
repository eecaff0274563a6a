#pragma once
// The change batch of one main data poll: what the poll's events changed, filled
// by the event readers in reply order and read by the message output after the
// events. One thread (the one that holds the trade client's lock for the poll)
// uses a batch, so it has no lock; no batch outlives its poll.
//
// Members join the batch with the readers that fill them; those here are the
// ones the message output reads or the marking operations keep.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "cache/securities/SymbolMap.h"
#include "model/FileRecords.h"
#include "model/MultilegOrder.h"
#include "model/NewsBody.h"
#include "model/NewsHeader.h"
#include "model/ReferenceRecords.h"
#include "model/SecInitRecord.h"
#include "model/TickRecord.h"
#include "model/TradeReport.h"
#include "model/TradeTrade.h"
#include "model/TradeStop.h"

namespace qxa {

// A server notice: the event code in the low byte of the kind (a sub-kind such as
// a market in the next byte) and the event's value, 0 where it carries none.
struct CEventKindPair {
    CEventKindPair() = default;
    CEventKindPair(uint32_t eventKind, uint32_t eventValue) : kind(eventKind), value(eventValue) {}
    uint32_t kind = 0;
    uint32_t value = 0;
    friend bool operator==(const CEventKindPair&, const CEventKindPair&) = default;
};

// One change of an order-like record (order, report, stop, negotiated, multileg).
struct COrderChange {
    static constexpr uint8_t kRemoved = 0;
    static constexpr uint8_t kChanged = 1;
    static constexpr uint8_t kNew = 2;
    static constexpr uint8_t kCancelFailed = 3;

    uint8_t kind = 0;           // the record's transaction kind
    int64_t transactionId = 0;  // its key in the cache, sign-extended
    uint32_t price = 0;
    uint16_t secid = 0;
    uint16_t board = 0;
    int32_t balance = 0;  // or the change the reader computed
    uint8_t changeKind = kChanged;
    char side = ' ';
    uint8_t constant = 0;  // 1 for orders and stop orders, 0 for reports
    uint32_t client = 0;   // 0xFFFFFFFF for a report
    uint32_t activeBalance = 0;
    uint8_t flag = 0;
    int32_t priceChange = 0;
    uint32_t percent = 0;
    uint8_t status = 0;
    uint8_t stateClass = 0;

    // Fills the item from a stop order: its ids, side, status and state class,
    // change kind "changed"; the price and the balance stay as they were.
    COrderChange& FromStop(const CTradeStop& stop);
    // Fills the item from a report: kind 7, its id, security and board, change
    // kind "changed", side blank, client 0xFFFFFFFF, every other field 0.
    COrderChange& FromReport(const CTradeReport& report);
    // Fills the item from a multileg order: its kind, id, security, client,
    // status and state class, change kind "changed"; the rest stays.
    COrderChange& FromMultileg(const CMultilegOrder& order);
};

// A security announced in the poll.
struct CNewSecurity {
    uint8_t market = 0;
    std::array<char, 26> code{};
    uint16_t secid = 0;
    uint8_t market2 = 0;  // the same value again, as sent
    std::array<char, 31> shortName{};
    std::array<char, 13> isin{};
};

// One market trade.
struct CAllTrade {
    static constexpr uint16_t kNoMilliseconds = 1000;

    uint16_t secid = 0;
    uint16_t board = 0;
    uint8_t primaryMark = 0;  // 0 no pit or not a main kind, 1 the primary board, 2 another
    uint32_t time = 0;        // server seconds since 1970
    int32_t price = 0;
    int32_t quantity = 0;
    int64_t tradeNo = 0;
    char period = 0;
    int32_t yield = 0;       // 2 decimals
    int64_t value = 0;       // 2 decimals
    int64_t accruedInt = 0;  // 2 decimals
    char side = ' ';
    std::array<char, 13> code{};
    std::array<int32_t, 2> repoValues{};
    std::array<int64_t, 2> repoAmounts{};
    uint32_t openInterest = 0;
    std::array<char, 5> shortCode{};
    uint16_t milliseconds = kNoMilliseconds;
};

// A change of a security's parameters; only the fields whose mask bits are set
// carry meaning.
struct CSecParamChange {
    static constexpr uint64_t kBuyDeposit = 0x1;
    static constexpr uint64_t kSellDeposit = 0x2;
    static constexpr uint64_t kBuyerDeposit = 0x4;
    static constexpr uint64_t kPointCost = 0x8;
    static constexpr uint64_t kMinPrice = 0x10;
    static constexpr uint64_t kMaxPrice = 0x20;

    uint16_t secid = 0;
    uint64_t mask = 0;
    int32_t deposit1 = 0;
    int32_t deposit2 = 0;
    uint32_t deposit3 = 0;
    int32_t minPrice = 0;
    int32_t maxPrice = 0;
    uint16_t board = 0;  // of the point cost
    double pointCost = 1.0;
};

// A client moved to another union.
struct CUnionChange {
    uint32_t oldUnion = 0;
    std::array<char, 21> oldUnionCode{};
    uint32_t newUnion = 0;
};

// The end of one family's list (event 113), kept for the poll only.
struct CFamilyEnd {
    uint16_t familyId = 0;
    std::array<char, 7> code{};  // at most 6 characters
    int32_t number = 0;
    std::array<char, 513> text{};  // at most 512 characters
};

struct CDeletedClient {
    uint32_t id = 0;
    std::array<char, 16> code{};
};

// The marks of a client's record (CMainData::MarkClient).
inline constexpr uint8_t kClientNew = 1;
inline constexpr uint8_t kClientChanged = 2;
inline constexpr uint8_t kClientDeleted = 4;

class CMainData {
public:
    static constexpr uint32_t kAllMarkets = 255;

    // ORs the mask into the client's mark and returns the mark it had (0 when new).
    uint8_t MarkClient(uint32_t client, uint8_t mask);
    // The markets a client's records touched: market m below 255 sets bit (m - 1)
    // mod 32 (market 0 bit 31); 255 and above, a security the cache does not know,
    // makes the mask 255 whatever it held.
    void MarkClientMarket(uint32_t client, uint32_t market);
    // The poll's copy of a security's market data on a board, created on first
    // use with the column count and a candle series per kind. The security's
    // record is made all the same; null for an id that names no board (65535,
    // 65534, 65280), which has no copy of its own.
    CSymbolData* MarketEntry(uint16_t secid, uint16_t board, uint32_t columnCount,
                             const std::vector<CCandleKind>& kinds = {});

    uint32_t m_nClientChanges = 0;
    uint8_t m_bUnionChanged = 0;
    uint32_t m_dwMainTime = 0;  // milliseconds the exchange took
    std::vector<COrderChange> m_Orders;
    // The own trades the poll brought that the cache did not hold, in arrival
    // order, by identity: a trade is copied from the cache by its key when the
    // batch is written (TradeOps.h); one whose client was deleted in the same
    // poll is gone by then. A trade that came again is not listed twice.
    std::vector<CTradeKey> m_Trades;
    std::vector<uint32_t> m_Messages;  // indexes into the cache's server messages
    // Per security: the quotation columns, quotes, book lines and trade marks the
    // poll changed, per board.
    std::map<uint16_t, CSymbolMap> m_MarketData;
    std::vector<uint32_t> m_DeletedClientIds;
    std::map<uint32_t, uint8_t> m_ClientMarks;
    std::vector<CEventKindPair> m_Notices;
    std::vector<uint32_t> m_SecNotices;  // secid | event code << 16 | value << 24
    std::vector<CDeletedClient> m_DeletedClients;
    std::set<uint32_t> m_ChangedPositions;
    std::vector<CSecParamChange> m_SecParams;
    std::vector<CBoard> m_Boards;
    std::deque<CAllTrade> m_AllTrades;
    std::map<uint32_t, CUnionChange> m_UnionChanges;
    std::vector<uint32_t> m_NewClientIds;
    std::vector<CNewSecurity> m_NewSecurities;
    // The US-form trades the poll stored or changed, by identity, in arrival
    // order (a trade changed twice is listed twice); copied from the cache
    // like the own trades.
    std::vector<CTradeKey> m_USTrades;
    // Positions in the cache's multileg trade list of the trades the poll brought.
    std::vector<uint32_t> m_MultilegTrades;
    std::vector<CNewsHeader> m_NewsHeaders;                // events 53 and 54
    std::vector<CNewsBody> m_NewsBodies;                   // event 54, each with its own bytes
    std::vector<CTickRecord> m_Ticks;                      // event 90
    std::vector<CSecInitRecord> m_SecInitVerify;           // events 86 and 87
    uint16_t m_wUploadSize = 0;                            // event 32: the size word of the last upload chunk
    std::vector<uint8_t> m_Upload;                         // its bytes
    std::vector<std::unique_ptr<CFileData>> m_FileChunks;  // event 97: the file blocks, held for the poll only
    std::map<uint32_t, uint32_t> m_ClientMarkets;
    std::vector<uint16_t> m_EndOfFamilies;  // event 112: the families whose list is complete
    std::vector<CFamilyEnd> m_EndOfFamily;  // event 113
};

}  // namespace qxa
