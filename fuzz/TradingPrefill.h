#pragma once
// What the order, stop, trade and deal targets prefill before their own
// records: a market, board 1 with its code, a security with one pit on that
// board, and client 7 "C7".
#include <cstdint>

#include "cache/ops/ClientOps.h"
#include "cache/ops/SecurityOps.h"
#include "cache/stores/CacheStores.h"
#include "model/FixedChars.h"

namespace fuzzprefill {

constexpr int32_t kClient = 7;

// Board 1 taking orders, in lots of 10; the caller adds what its events need.
inline qxa::CPit OrderPit() {
    qxa::CPit pit;
    pit.m_BoardID = 1;
    pit.lotSize = 10;
    pit.boardKinds = qxa::kBoardKindOrder;
    return pit;
}

inline void PutTradingBasics(qxa::CacheStores& s, uint8_t marketId, const char* boardCode, uint16_t secId,
                             const char* secCode, const qxa::CPit& pit = OrderPit()) {
    qxa::CMarket market;
    market.id = marketId;
    s.lists.PutMarket(market);
    qxa::CBoard board;
    board.id = 1;
    qxa::SetFixedChars(board.code, boardCode);
    s.lists.PutBoard(board);
    qxa::CSecurityData security;
    security.m_wSymbol = secId;
    security.m_byMarket = marketId;
    qxa::SetFixedChars(security.m_code, secCode);
    security.PlacePit(pit);
    qxa::PutSecurity(s, security);
    qxa::CClient client;
    client.m_id = kClient;
    qxa::SetFixedChars(client.m_code, "C7");
    qxa::PutClient(s, client);
}

}  // namespace fuzzprefill
