/*
 * Decides whether deals are still to be loaded and reads them page by page into batches for the
 * session's sink. DealMode works out the mode byte from the cached market bits, the owner's loaded
 * marks and its two switches, and LoadDeals repeats the request with that byte. The marks
 * LoadDeals sets are the ones DealMode tests, so a market once loaded no longer asks for a run.
 */
#include "tradeclient/requests/DealLoading.h"

#include <exception>
#include <string>

#include "cache/events/MainData.h"
#include "cache/stores/TSCache.h"
#include "common/Log.h"
#include "tradeclient/events/MarketTradeEvents.h"
#include "tradeclient/poll/CycleHost.h"
#include "tradeclient/session/RequestExchange.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr RequestRule kDealsRule{kGateSession, OnRequestError::EndSession, 0};
constexpr uint32_t kFirstDealMarket = 1u << 1;
constexpr uint32_t kSecondDealMarket = 1u << 6;
constexpr uint16_t kDealsEnd = 65535;
constexpr uint8_t kAllTradeEvent = 8;

uint32_t MarketState(CTSClient& session) {
    return session.GetCache().Read([](const CacheStores& s) { return s.session.serverRights; });
}

void HandOver(CTSClient& session, CMainData& batch) QXA_REQUIRES(session.GetLock()) {
    IMainDataSink* sink = session.MainDataSink();
    // Without a sink the batch is dropped, while the loaded marks stay set.
    if (!sink) return;
    // What goes wrong in the output costs the client those messages, not the session.
    try {
        sink->OnCallbackAtom(batch, false);
    } catch (const std::exception& e) {
        xclog::Log(xclog::error, std::string("PM function exception: ") + e.what());
    } catch (...) {
        xclog::Log(xclog::error, "PM function unknown exception");
    }
}

}  // namespace

uint8_t DealMode(CTSClient& session) {
    const uint32_t mask = MarketState(session);
    const CConnectionData& owner = session.Owner();
    // One open market not yet loaded is enough, and the mode then depends on the switches alone: A
    // gives 1, B gives 2, both give 3 and neither gives 0.
    const bool wanted = ((mask & kFirstDealMarket) != 0 && owner.dealsLoadedFirst == 0) ||
                        ((mask & kSecondDealMarket) != 0 && owner.dealsLoadedSecond == 0);
    if (!wanted) return 0;
    return static_cast<uint8_t>((owner.dealSwitchB ? 2 : 0) + (owner.dealSwitchA ? 1 : 0));
}

void LoadDeals(CTSClient& session, uint8_t mode) QXA_REQUIRES(session.GetLock()) {
    if (mode == 0) return;
    // The page runs inside UntilListEnd, on the lock the caller holds.
    UntilListEnd(session, "RQ_GET_RPSREPO", [&]() QXA_NO_THREAD_SAFETY_ANALYSIS {
        RunExchange(session, kDealsRule, RQ_GET_RPSREPO, "RQ_GET_RPSREPO", "RQ_GET_RPSREPO write failed",
                    [&](CSocketStream& s) { return s.WriteByte(mode); });
        const uint32_t mask = MarketState(session);
        // Marked once the request is answered and before its trades are read, so a failure in the
        // reading leaves the marks set. The mode was fixed by the caller, so the marks do not stop
        // the later pages of this run.
        if (mask & kFirstDealMarket) session.Owner().dealsLoadedFirst = 1;
        if (mask & kSecondDealMarket) session.Owner().dealsLoadedSecond = 1;
        CSocketStream& s = session.Stream();
        CycleHost host(session, session.GetLock());
        ReplyReaderContext readers(host);
        CycleFlags flags;
        CMainData batch;
        ListPage page;
        uint16_t length = 0;
        // The word is only peeked, so it is still there for OpenBlock. Data that ends without
        // 65535 leaves the page incomplete.
        while (s.PeekWord(length)) {
            if (length == kDealsEnd) {
                page.complete = true;
                break;
            }
            NeedReply(session, s.OpenBlock(false, 2), "RQ_GET_RPSREPO read failed");
            CEventContext context{s, host, batch, flags, readers, kAllTradeEvent};
            ReadAllTrade(context);
            NeedReply(session, s.CloseBlock(), "RQ_GET_RPSREPO Next failed");
            ++page.fresh;
        }
        // Reached only when the whole page was read; a broken trade throws earlier, and the trades
        // read before it on that page are not handed over.
        HandOver(session, batch);
        return page;
    });
}

}  // namespace qxa
