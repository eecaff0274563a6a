/*
 * Collects settlement codes that may span several replies. AllCodes drives the paging: each page
 * sends the request's own fields and the last record received, and ReadSettleCodeReply appends
 * what comes back to one growing vector. The request for the server's whole list keeps its result
 * in the cache, while the one for a single security and board only returns it.
 */
#include "tradeclient/requests/SettleCodeRequests.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "cache/stores/TSCache.h"
#include "tradeclient/records/TextField.h"
#include "tradeclient/session/RequestExchange.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr RequestRule kSettleRule{kGateSession | kGateSnapshot, OnRequestError::EndSession, 0};

// The start of a further request: the last record's marker and code.
bool WriteAfter(CSocketStream& s, const CSettleCodeRecord* last) {
    // A single zero byte asks from the start of the list.
    if (!last) return s.WriteByte(0);
    std::array<char, 13> after{};
    // The marker takes byte 0 and the code at most 11 more; the thirteenth byte stays zero and
    // ends the text. Marker 'A' with code "B1" is sent as "AB1".
    after[0] = last->marker;
    std::memcpy(after.data() + 1, last->code.data(), std::min<size_t>(11, std::strlen(last->code.data())));
    return s.WriteString(12, after.data());
}

// Asks reply after reply, each written by `head` and the last code so far.
template <typename Head>
std::vector<CSettleCodeRecord> AllCodes(CTSClient& session, uint32_t code, const char* name, const char* writeFailed,
                                        const char* readFailed, bool named, bool watchStop, Head&& head)
    QXA_REQUIRES(session.GetLock()) {
    std::vector<CSettleCodeRecord> all;
    // The page runs inside UntilListEnd, on the lock the caller holds.
    UntilListEnd(session, name, [&]() QXA_NO_THREAD_SAFETY_ANALYSIS {
        ListPage page;
        // A stop request or abort reports the page as complete, which ends the paging with the
        // codes gathered so far and without another exchange.
        if (watchStop && (session.GiveUp().Asked() || session.Owner().abortEvent.IsSet())) {
            page.complete = true;
            return page;
        }
        // Points into `all`, so it holds only until the reply is read: the records appended then
        // may move the vector's storage.
        const CSettleCodeRecord* last = all.empty() ? nullptr : &all.back();
        RunExchange(session, kSettleRule, code, name, writeFailed,
                    [&](CSocketStream& s) { return head(s) && WriteAfter(s, last); });
        const size_t before = all.size();
        if (ReadSettleCodeReply(session.Stream(), named, all, page.complete)) session.Fail(readFailed, true);
        page.fresh = all.size() - before;
        return page;
    });
    return all;
}

}  // namespace

const char* ReadSettleCodeReply(CSocketStream& s, bool named, std::vector<CSettleCodeRecord>& out, bool& ended) {
    ended = false;
    for (;;) {
        CSettleCodeRecord r;
        // A reply that ends between two records is no error: `ended` stays false and the next page
        // continues after the last code.
        if (!s.ReadChar(r.marker)) return nullptr;
        if (r.marker == 0) {
            ended = true;
            return nullptr;
        }
        int32_t second = 0;
        if (!s.ReadString(11, r.code.data()) || (named && !ReadText(s, r.name)) || !s.ReadPacked32(r.first) ||
            !s.ReadPacked32(second))
            return named ? "RQ_GET_SETTLECODE return incorrect buffer"
                         : "RQ_GET_SEC_SETTLECODE return incorrect buffer";
        // The second number arrives as an offset from the first: 100 and 5 give 105. The sum is
        // taken unsigned because signed overflow would be undefined.
        r.second = static_cast<int32_t>(static_cast<uint32_t>(r.first) + static_cast<uint32_t>(second));
        out.push_back(r);
    }
}

std::vector<CSettleCodeRecord> SettleCodeRequest(CTSClient& session, int32_t flag) {
    CWriteGuard guard(session.GetLock());
    CTSCache& cache = session.GetCache();
    const bool held = cache.Read([](const CacheStores& s) { return s.lists.SettleCodeCount() != 0; });
    // Goes to the server in two cases: a held list with the refresh flag, or no list with another
    // flag. A held list with flag 0 is returned from the cache; no list with the refresh flag
    // gives an empty result.
    if (held != (flag == kSettleCodeRefresh))
        return cache.Read([](const CacheStores& s) { return s.lists.SettleCodes(); });
    // Emptied before the exchange, so a failed fetch leaves no list, and the next call with a flag
    // other than refresh fetches again.
    cache.Write([](CacheStores& s) { s.lists.ClearSettleCodes(); });
    const std::vector<CSettleCodeRecord> codes =
        AllCodes(session, RQ_GET_SETTLECODE, "RQ_GET_SETTLECODE", "RQ_GET_SETTLECODE write failed",
                 "RQ_GET_SETTLECODE return incorrect buffer", true, true, [](CSocketStream&) { return true; });
    // Stores the codes and copies the list out under one write lock, so no other writer comes
    // between.
    return cache.Write([&](CacheStores& s) {
        for (const CSettleCodeRecord& r : codes) s.lists.PutSettleCode(r);
        return s.lists.SettleCodes();
    });
}

// Works on a copy: the caller's record is unchanged, codes it already had stay in front, and the
// cache takes no part.
CSecSettleCodes SecSettleCodeRequest(CTSClient& session, const CSecSettleCodes& record) {
    CWriteGuard guard(session.GetLock());
    CSecSettleCodes out = record;
    const std::vector<CSettleCodeRecord> codes =
        AllCodes(session, RQ_GET_SEC_SETTLECODE, "RQ_GET_SEC_SETTLECODE", "RQ_GET_SEC_SETTLECODE write failed",
                 "RQ_GET_SEC_SETTLECODE return incorrect buffer", false, false,
                 [&](CSocketStream& s) { return s.WriteWord(record.securityId) && s.WriteWord(record.boardId); });
    out.codes.insert(out.codes.end(), codes.begin(), codes.end());
    return out;
}

}  // namespace qxa
