/*
 * Turns stored multileg orders and trades into flat client-facing records: ids become board,
 * security and client codes, hundredths become units, and times are also given at other clocks.
 * Both converters reset the output, resolve the security once and use it for the codes and the
 * clock, then fill the legs through a shared helper. An unknown security or client is no failure:
 * its fields keep their defaults. The stores are only read.
 */
#include "cache/events/ClientMultilegRecords.h"

#include <string>
#include <string_view>

#include "model/FixedChars.h"
#include "model/MarketBits.h"

namespace qxa {

namespace {

// Stored figures are whole hundredths: 12345 gives 123.45.
double Hundredths(int64_t value) { return static_cast<double>(value) / 100.0; }

// The security's primary board code, its code and its clock offset; nothing
// for an unknown security.
struct Where {
    const CSecurity* security = nullptr;
    uint16_t board = 0;
};

Where WhereOf(const CacheStores& stores, uint16_t secId) {
    Where where;
    where.security = stores.securities.Get(secId);
    // The board is the security's primary one, and the codes and the currency text both follow it.
    if (where.security) where.board = where.security->GetPrimaryBoardId();
    return where;
}

void PutCodes(const CacheStores& stores, const Where& where, std::array<char, 8>& board, std::array<char, 26>& code) {
    // The arrays are left untouched for an unknown security, which means empty, since the
    // converters reset the record first.
    if (!where.security) return;
    SetFixedChars(board, stores.lists.GetBoardCode(where.board));
    SetFixedChars(code, where.security->DisplayCode());
}

// Each leg resolves its own security, which may differ from that of the order. A leg with an
// unknown security still takes its place and count, with empty codes but its side, ratio and
// figure filled.
uint8_t PutLegs(const CacheStores& stores, const CMultilegLegs& from, std::array<CWebMultilegLeg, kMultilegLegs>& to) {
    const std::size_t count = LegsInUse(from);
    for (std::size_t i = 0; i < count; ++i) {
        CWebMultilegLeg& leg = to[i];
        PutCodes(stores, WhereOf(stores, from[i].secId), leg.boardCode, leg.secCode);
        leg.side = static_cast<uint8_t>(from[i].buySell);
        leg.ratio = static_cast<uint32_t>(from[i].ratio);
        leg.figure = Hundredths(from[i].figure);
    }
    return static_cast<uint8_t>(count);
}

void PutClient(const CacheStores& stores, int32_t id, const CClient* client, std::array<char, 13>& out) {
    // A client passed in wins over the id. A negative id is not looked up, as the cast would turn
    // it into a large unsigned one.
    if (!client && id >= 0) client = stores.clients.Find(static_cast<uint32_t>(id));
    if (client) SetFixedChars(out, FixedCharsView(client->m_code));
}

// A time at the security's clock; -1 below 1 or for an unknown security.
int32_t AtSecurity(const Where& where, int32_t time) {
    // With an offset of 3600 a time of 36000 gives 32400; with an offset of 0 the time comes back
    // unchanged.
    return time < 1 || !where.security ? -1 : time - where.security->m_timeOffset;
}

}  // namespace

bool MultilegOrder2WEB(const CacheStores& stores, const CMultilegOrder& order, CWebMultilegOrder& out,
                       const CClient* client) {
    out = CWebMultilegOrder{};
    const Where where = WhereOf(stores, order.secId);
    PutCodes(stores, where, out.boardCode, out.secCode);
    PutClient(stores, order.client, client, out.clientCode);
    out.side = static_cast<uint8_t>(order.buySell);
    out.flags = {uint8_t((order.optionByte & 1) != 0), uint8_t((order.optionByte & 2) != 0),
                 uint8_t((order.optionByte & 4) != 0)};
    out.amount = Hundredths(order.price);
    out.headValue = static_cast<uint32_t>(order.balance);
    out.legCount = PutLegs(stores, order.legs, out.legs);
    out.id = order.transactionId;
    out.orderNo = static_cast<uint64_t>(order.multilegNo);
    out.comment = order.comment;
    out.user = order.user;
    out.secondText = order.secondText;
    out.status = order.status;
    out.balance = static_cast<uint32_t>(order.balance);
    // Without the security the market bit stays 0 and the currency empty.
    if (where.security) {
        out.marketBit = MarketToBit(where.security->m_byMarket, where.security->m_bySecType);
        std::string currency;
        where.security->GetCurrencyTextOfBoard(currency, false, where.board);
        SetFixedChars(out.currency, currency);
    }
    SetFixedChars(out.text, order.result);
    out.time1 = order.figure1;
    const int32_t zone = stores.session.zoneOffset;
    // Unlike the security times, this one is also -1 when the zone offset is 0. With an offset of
    // 3600, 36000 gives 32400.
    out.time1AtServer = order.figure1 > 0 && zone != 0 ? order.figure1 - zone : -1;
    out.time2 = order.figure2;
    out.time2AtSecurity = AtSecurity(where, order.figure2);
    out.valueAfterTime2 = order.word1;
    out.time3 = order.figure4;
    out.time3AtSecurity = AtSecurity(where, order.figure4);
    out.valueAfterTime3 = order.word2;
    return true;
}

bool MultilegTrade2WEB(const CacheStores& stores, const CMultilegTrade& trade, CWebMultilegTrade& out,
                       const CClient* client) {
    // The reset clears what a reused record held, so whatever is skipped below reads as empty or
    // as its default.
    out = CWebMultilegTrade{};
    const Where where = WhereOf(stores, trade.secId);
    PutCodes(stores, where, out.boardCode, out.secCode);
    PutClient(stores, trade.client, client, out.clientCode);
    out.side = static_cast<uint8_t>(trade.buySell);
    out.amount = Hundredths(trade.number);
    out.value = static_cast<uint32_t>(trade.quantity);
    out.tradeNo = static_cast<uint64_t>(trade.tradeNo);
    out.orderNo = static_cast<uint64_t>(trade.orderNo);
    out.time = static_cast<uint32_t>(trade.figure);
    out.timeAtSecurity = AtSecurity(where, trade.figure);
    out.valueAfterTime = trade.word;
    SetFixedChars(out.text, FixedCharsView(trade.longText));
    out.user = trade.user;
    out.legCount = PutLegs(stores, trade.legs, out.legs);
    return true;
}

}  // namespace qxa
