// Events 52 and 110: a board record and an EDP rate, stored in the cache.
#include <array>

#include "cache/TSCache.h"
#include "model/EdpRate.h"
#include "model/FixedChars.h"
#include "tradeclient/EventReader.h"
#include "tradeclient/EventReaders.h"
#include "transport/SocketStream.h"

namespace qxa {

void ReadBoardEvent(CEventContext& c) {
    if (c.host.ReadBoardEvent() == 0) c.Fail("RQ_MAIN R_BOARD: return incorrect buffer");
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
    // Securities are linked once the cache holds them; until then the rate is
    // kept without one and counted as unresolved.
    c.host.Cache().PutEdpRate(rate);
    c.flags.edpRateSeen = true;
}

}  // namespace qxa
