#include "tradeclient/events/TradeEvents.h"

#include "cache/events/MainData.h"
#include "cache/ops/TradeOps.h"
#include "cache/stores/CacheGuard.h"
#include "cache/stores/TSCache.h"
#include "common/Log.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/records/TailFields.h"
#include "tradeclient/records/TextField.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr const char* kLabel = "NEW_TRADE: incorrect buffer";
constexpr uint8_t kAccruedMarket = 14;

// Bits of the body's flags word: the groups they bring.
constexpr uint16_t kHasYield = 0x0001;  // yield and accrued interest
constexpr uint16_t kHasGroupA = 0x0002;
constexpr uint16_t kHasSettlement = 0x0004;
constexpr uint16_t kHasGroupB = 0x0008;
constexpr uint16_t kHasGroupC = 0x0010;
constexpr uint16_t kHasSession = 0x0020;
constexpr uint16_t kHasGroupD = 0x0040;
constexpr uint16_t kHasMilliseconds = 0x0080;
constexpr uint16_t kHasVenue = 0x0100;

bool ReadSettlement(CSocketStream& s, CTradeTrade& t) {
    if (!s.Read(t.settleDate) || !s.ReadPacked32(t.secondPrice) || !s.ReadPacked32(t.thirdPrice) ||
        !s.ReadPacked64(t.settleAmount) || !s.ReadPacked64(t.repoValue) || !s.ReadPacked64(t.repoBackValue))
        return false;
    for (int32_t& v : t.settleValues)
        if (!s.ReadPacked32(v)) return false;
    return s.ReadChar(t.settleLetter);
}

// Fields 2 to 24: the body up to its tails.
bool ReadHead(CSocketStream& s, CTradeTrade& t, uint16_t& flags) {
    if (!s.ReadWord(t.boardId) || !s.Read(t.client) || !s.ReadChar(t.tradeType) || !s.ReadPacked64(t.tradeNo) ||
        !s.ReadPacked64(t.orderNo) || !s.Read(t.time) || !s.ReadChar(t.side) || !ReadText(s, t.brokerRef) ||
        !s.ReadPacked32(t.price) || !s.ReadWord(flags))
        return false;
    if ((flags & kHasYield) && !s.ReadPacked32(t.yield)) return false;
    if (!s.ReadPacked64(t.quantity) || !s.ReadPacked64(t.value)) return false;
    if ((flags & kHasYield) && !s.ReadPacked64(t.accruedInt)) return false;
    if (!s.ReadPacked64(t.commission) || !ReadText(s, t.secondCode)) return false;
    if (flags & kHasGroupA) {
        for (int32_t& v : t.extraA)
            if (!s.ReadPacked32(v)) return false;
    }
    if (!ReadText(s, t.settleCode)) return false;
    if ((flags & kHasSettlement) && !ReadSettlement(s, t)) return false;
    if ((flags & kHasGroupB) &&
        (!s.ReadPacked32(t.extraB[0]) || !s.ReadPacked32(t.extraB[1]) || !s.ReadPacked64(t.extraAmountB)))
        return false;
    if ((flags & kHasGroupC) && (!s.ReadWord(t.extraWordC) || !s.ReadPacked64(t.extraAmountC))) return false;
    if ((flags & kHasSession) && !s.Read(t.sessionNo)) return false;
    return !(flags & kHasGroupD) || s.ReadByte(t.extraByteD);
}

struct Stored {
    bool added = false;
    bool securityKnown = false;
    bool boardKnown = false;
    uint32_t market = CMainData::kAllMarkets;  // of the trade's security; 255 when not known
};

}  // namespace

bool ReadTradeBody(CSocketStream& s, CTradeTrade& t, bool withSecurity) {
    t.yield = 0;
    if (withSecurity && !s.ReadWord(t.secId)) return false;
    uint16_t flags = 0;
    if (!ReadHead(s, t, flags)) return false;
    t.venue.fill(0);
    // Both tails are part of every body: one that ends before them is cut short.
    if (!HasTailFields(s) || !s.ReadByte(t.tailByte1) || !s.ReadByte(t.tailByte2) || !s.ReadByte(t.bypass))
        return false;
    if (!HasTailFields(s) || !s.ReadDouble(t.tailDouble) || !s.ReadChar(t.tailLetter) || !s.ReadPacked64(t.tailAmount))
        return false;
    if ((flags & kHasMilliseconds) && !s.ReadWord(t.milliseconds)) return false;
    return !(flags & kHasVenue) || ReadText(s, t.venue);
}

void ReadOneTrade(CEventContext& c) {
    CTradeTrade trade;
    if (!ReadTradeBody(c.stream, trade, true)) c.Fail(kLabel);
    // A failure in the cache is reported as the trade's, with this place.
    const Stored stored = ReportFailures(__PRETTY_FUNCTION__, __FILE__, __LINE__, CExceptionReport::kOtherFailure, [&] {
        return c.host.Cache().Write([&](CacheStores& s) {
            Stored out;
            // A security the cache does not know yet is inquired after the events.
            s.securities.AddPendingSecurity(trade.secId, false);
            const CSecurity* security = s.securities.Get(trade.secId);
            if (security != nullptr && trade.accruedInt == 0 && security->m_byMarket == kAccruedMarket) {
                // The server leaves a bond's accrued interest to the board's figure
                // per piece, times the pieces of the lots traded. Market 14 counts
                // as a derivatives market for lot sizes, where a lot is one piece:
                // the board's own lot size is taken.
                const int64_t perPiece = security->GetAccruedInt(trade.boardId);
                int64_t pieces = 0, accrued = 0;
                // A quantity no trade can have would overflow: the trade keeps no
                // accrued interest rather than a wrapped one.
                if (__builtin_mul_overflow(trade.quantity, int64_t{security->GetLotSize(trade.boardId, false)},
                                           &pieces) ||
                    __builtin_mul_overflow(perPiece, pieces, &accrued)) {
                    XCLOG(xclog::warning) << "Trade " << trade.tradeNo << ": accrued interest of " << trade.quantity
                                          << " lots is out of range, left at 0";
                } else {
                    trade.accruedInt = accrued;
                }
            }
            out.securityKnown = security != nullptr;
            if (security != nullptr) out.market = security->m_byMarket;
            out.boardKnown = !s.lists.GetBoardCode(trade.boardId).empty();
            out.added = PutTrade(s, trade, nullptr);
            return out;
        });
    });
    if (!stored.securityKnown)
        c.host.LogLine() << "ReadOneTrade " << trade.tradeNo << " unknown symbol " << trade.secId << ".";
    if (!stored.boardKnown)
        c.host.LogLine() << "ReadOneTrade " << trade.tradeNo << " unknown board " << trade.boardId << ".";
    if (!stored.added) {
        c.host.LogLine() << "ReadOneTrade " << trade.tradeNo << " held already: replaced, not reported again.";
        return;
    }
    c.batch.m_Trades.push_back(trade.Key());
    c.batch.MarkClientMarket(trade.client, stored.market);
}

}  // namespace qxa
