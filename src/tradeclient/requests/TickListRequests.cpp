#include "tradeclient/requests/TickListRequests.h"

#include <ctime>

#include "cache/stores/TSCache.h"
#include "tradeclient/session/RequestExchange.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr RequestRule kTicksRule{kGateNone, OnRequestError::KeepSession, 0};
constexpr uint16_t kTickListEnd = 65535;

}  // namespace

const char* ReadTicksReply(CSocketStream& s, CTicksRequest& request, int32_t now) {
    // The sums wrap like the server's counters rather than overflow.
    uint64_t tradeNo = 0;
    uint32_t time = 0;
    for (;;) {
        CTickEntry t;
        if (!s.ReadWord(t.securityId)) return nullptr;
        if (t.securityId == kTickListEnd) {
            request.endFlag = CTicksRequest::kEnded;
            return nullptr;
        }
        int64_t tradeStep = 0;
        int32_t timeStep = 0;
        int32_t last = 0;
        if (!s.ReadWord(t.boardId) || !s.ReadPacked64(tradeStep) || !s.ReadPacked32(timeStep) ||
            !s.ReadPacked32(t.value) || !s.ReadPacked32(t.second) || !s.ReadByte(t.flag) || !s.ReadPacked32(last))
            return "RQ_TICKS incorrect server response";
        tradeNo += static_cast<uint64_t>(tradeStep);
        time += static_cast<uint32_t>(timeStep);
        t.tradeNo = static_cast<int64_t>(tradeNo);
        t.time = time != 0 ? static_cast<int32_t>(time) : now;
        t.last = static_cast<uint16_t>(last);
        request.ticks.push_back(t);
    }
}

uint32_t TicksRequest(CTSClient& session, CTicksRequest& request) {
    CWriteGuard guard(session.GetLock());
    if (request.state != CTicksRequest::kSendState) return static_cast<uint32_t>(request.ticks.size());
    request.endFlag = 0;
    request.ticks.clear();
    RunExchange(session, kTicksRule, RQ_TICKS, "RQ_TICKS", nullptr, [&](CSocketStream& s) -> const char* {
        if (!s.WriteByte(request.firstMode) || !s.WriteByte(request.secondMode)) return "RQ_TICKS write failed";
        for (auto it = request.symbols.rbegin(); it != request.symbols.rend(); ++it) {
            if (!s.WriteWord(it->securityId) || !s.WriteWord(it->boardId) || !s.WritePacked64(it->tradeNo))
                return "RQ_TICKS Symbols write failed";
        }
        return nullptr;
    });
    ++request.state;
    if (const char* failed = ReadTicksReply(session.Stream(), request, static_cast<int32_t>(std::time(nullptr))))
        session.Fail(failed, true);
    session.GetCache().Read([&](const CacheStores& s) {
        for (CTickEntry& t : request.ticks) {
            const CSecurity* security = s.securities.Get(t.securityId);
            t.fromBase = t.value - (security ? security->m_basePrice : 0);
        }
    });
    ++request.state;
    return static_cast<uint32_t>(request.ticks.size());
}

}  // namespace qxa
