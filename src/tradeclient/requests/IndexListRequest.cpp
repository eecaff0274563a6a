/*
 * Hands out the cached index list while it is whole and recent, and otherwise fetches it page by
 * page, each page asked for after the last code received. The pages are gathered locally and
 * stored in one step, so a failed exchange leaves the cached list as it was. The session's lock is
 * held throughout.
 */
#include "tradeclient/requests/IndexListRequest.h"

#include "cache/stores/TSCache.h"
#include "platform/Tick.h"
#include "tradeclient/requests/AccountRequests.h"
#include "tradeclient/session/RequestExchange.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr RequestRule kIndexListRule{kGateSession, OnRequestError::EndSession, 0};

}  // namespace

bool IndexListRequest(CTSClient& session, std::vector<CIndexRecord>* out) {
    if (!out) return false;
    CWriteGuard guard(session.GetLock());
    CTSCache& cache = session.GetCache();
    const bool kept = cache.Read([](const CacheStores& s) {
        // A whole list fetched 4999 ms ago is used again; at 5000 ms it is fetched anew.
        return s.indexes.complete && platform::TickCount32() - s.indexes.fetchedTick < kIndexListReuseMs;
    });
    bool fresh = false;
    if (!kept) {
        std::vector<CIndexRecord> all;
        // The page runs inside UntilListEnd, on the lock held here.
        const bool complete = UntilListEnd(session, "RQ_INDEX_RTS", [&]() QXA_NO_THREAD_SAFETY_ANALYSIS {
            // Points into the last record gathered, which holds because the list grows only after
            // this exchange is over.
            const char* after = all.empty() ? "" : all.back().code.data();
            RunExchange(session, kIndexListRule, RQ_INDEX_RTS, "RQ_INDEX_RTS", "RQ_INDEX_RTS write failed",
                        [&](CSocketStream& s) { return s.WriteString(31, after); });
            CIndexValues reply;
            if (const char* failed = ReadIndexReply(session.Stream(), reply)) session.Fail(failed, true);
            all.insert(all.end(), reply.records.begin(), reply.records.end());
            // A reply without any index ends the list as well as its end record.
            return ListPage{reply.complete || reply.records.empty(), reply.records.size()};
        });
        // A list that did not reach its end is stored and handed out too, but marked so that the
        // next call asks again.
        cache.Write([&](CacheStores& s) {
            s.indexes.records = all;
            s.indexes.complete = complete;
            s.indexes.fetchedTick = platform::TickCount32();
        });
        fresh = complete;
    }
    *out = cache.Read([](const CacheStores& s) { return s.indexes.records; });
    return fresh;
}

}  // namespace qxa
