// Events 52 and 110: a board record and an EDP rate, stored in the cache.
#include <array>

#include "cache/stores/TSCache.h"
#include "model/EdpRate.h"
#include "model/FixedChars.h"
#include "model/Pit.h"
#include "model/SecurityData.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/events/ReferenceEvents.h"
#include "tradeclient/records/BoardFields.h"
#include "transport/SocketStream.h"

namespace qxa {

void ReadBoardEvent(CEventContext& c) {
    // One record inside the event, no portion to fetch.
    CBoard board;
    const bool hasId = c.stream.ReadWord(board.id);
    if (!hasId || board.id == kNoBoard) {
        // The event has no size: a record without a board still takes its
        // fields' bytes, or they would be read as the next events. A record cut
        // short at the end of the reply is no board all the same.
        if (hasId) ReadBoardFields(c.stream, board);
        c.host.LogLine() << " BoardsRequest: Empty data.";
        return;
    }
    if (!ReadBoardFields(c.stream, board)) c.Fail(kBoardsLabel);
    if (!c.host.Cache().Write([&](CacheStores& s) { return s.lists.UpdateBoard(board); }))
        c.Fail("RQ_MAIN R_BOARD: return incorrect buffer");
    // The securities after it in this reply see the board.
    c.readers.ListsChanged();
}

void ReadEdpRate(CEventContext& c) {
    CEdpRate rate;
    std::array<char, 5> code{};
    std::array<char, 26> secCode{};
    if (!c.stream.ReadString(4, code.data()) || !c.stream.ReadString(25, secCode.data()) ||
        !c.stream.ReadByte(rate.market) || !c.stream.ReadPacked32(rate.rate))
        c.Fail("RQ_MAIN R_EDP_RATE: incorrect buffer");
    SetFixedChars(rate.code, code.data());
    SetFixedChars(rate.secCode, secCode.data());
    // A security the cache does not hold yet leaves the rate without one,
    // counted as unresolved.
    c.host.Cache().Write([&](CacheStores& s) {
        LinkEdpRate(s, rate);
        s.edpRates.PutEdpRate(rate);
    });
    c.flags.edpRateSeen = true;
}

void LinkEdpRate(const CacheStores& s, CEdpRate& rate) {
    const auto security = s.securities.FindSecurity(rate.market, FixedCharsView(rate.secCode));
    if (!security) return;
    rate.secid = security->m_wSymbol;
    const CPit* primary = security->FindPit(kBoardPrimary);
    rate.decimals = primary ? primary->decimals : security->m_defaultDecimals;
}

EdpResolution ResolveEdpRates(CacheStores& s) {
    EdpResolution r;
    r.linked = s.edpRates.LinkUnresolved([&](CEdpRate& rate) { LinkEdpRate(s, rate); });
    r.unresolved = s.edpRates.GetUnresolvedEdpRateCount();
    r.count = s.edpRates.Count();
    return r;
}

}  // namespace qxa
