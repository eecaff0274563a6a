// The securities inquiry: RQ_INQUIRE_SECURITY for the security ids the readers
// met without knowing them, the records of its reply into the cache, and the
// replay of the operations kept back for those securities.
#include "tradeclient/poll/SecurityInquiry.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "cache/events/EventQueueOps.h"
#include "cache/ops/PositionOps.h"
#include "common/Log.h"
#include "tradeclient/records/ReaderContext.h"
#include "tradeclient/records/SecurityReader.h"
#include "tradeclient/session/GatedRun.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

constexpr uint8_t kEventSecNew = 40;
constexpr uint8_t kReplyWanted = 1;
// A cache report (no std::exception) goes on to the poll, which logs it. A
// reply that holds none of the securities has an empty body.
constexpr RequestRule kInquiryRule{kGateSession, OnRequestError::EndSessionOnStdError, 0};

}  // namespace

int32_t InquirePendingSecurities(CTSClient& session, CMainData* batch) {
    CWriteGuard guard(session.GetLock());
    CTSCache& cache = session.GetCache();
    const int32_t received = GatedRun(session, kInquiryRule, int32_t{0}, [&] {
        std::vector<uint16_t> waiting;
        cache.Read([&](const CacheStores& s) { return s.securities.GetPendingSecurities(&waiting, 0); });
        if (waiting.empty()) return int32_t{0};
        return static_cast<int32_t>(InquireSecurityRequest(session, waiting, batch).size());
    });
    // Received ids leave the set; what never came is logged once and dropped:
    // a later reference adds it again.
    if (cache.Write([](CacheStores& s) { return s.securities.TakePendingSecurities(false); }) > 0) {
        std::vector<uint16_t> left;
        cache.Read([&](const CacheStores& s) { return s.securities.GetPendingSecurities(&left, 2); });
        std::ostringstream ids;
        for (size_t i = 0; i < left.size(); ++i) ids << (i ? "," : "") << left[i];
        session.LogLine() << left.size() << " securities inquired unsuccessfully: " << ids.str();
        session.Log().flush();
        cache.Write([](CacheStores& s) { return s.securities.TakePendingSecurities(true); });
    }
    // Position changes that waited for a security now known are applied; the
    // others wait on, as do the operations kept back below.
    cache.Write([](CacheStores& s) { return ReplayPendingPositions(s); });
    // Operations waiting for a security that still did not come stay kept.
    session.KeptBack().Replay([&cache](uint16_t secid) {
        return cache.Read([&](const CacheStores& s) { return s.securities.HasSecurity(secid); });
    });
    // Events that waited for a security are built now if it came.
    cache.Write([](CacheStores& s) { return RetryDeferredEvents(s); });
    return received;
}

int32_t InquireSecurity(CTSClient& session, uint32_t client) {
    CWriteGuard guard(session.GetLock());
    int32_t added = 0;
    try {
        added = static_cast<int32_t>(
            session.GetCache().Write([client](CacheStores& s) { return InquirePositionSecurities(s, client); }));
    } catch (...) {
        constexpr const char* kNotCollected =
            "InquireSecurity: the unknown securities of the positions were not collected";
        session.LogLine() << kNotCollected;
        session.OnRequestFailure(kNotCollected);
        return -1;
    }
    if (added != 0) InquirePendingSecurities(session, nullptr);
    return added;
}

std::vector<uint16_t> InquireSecurityRequest(CTSClient& session, const std::vector<uint16_t>& ids, CMainData* batch) {
    CWriteGuard guard(session.GetLock());
    CTSCache& cache = session.GetCache();
    CSocketStream& stream = session.Stream();
    const std::set<uint16_t> asked(ids.begin(), ids.end());
    std::set<uint16_t> delivered;
    std::vector<uint16_t> order;     // the ids received, in the order they came
    std::vector<std::string> lines;  // the reader's, for the trade log after each record
    ReaderContext lists = MakeReaderContext(cache);
    lists.log = [&lines](const std::string& line) { lines.push_back(line); };
    const uint32_t bodyLimit = std::min<uint32_t>(session.Owner().packetSize, CSocketStream::kMaxBody);
    // Every round asks for the ids still missing; a reply that brings none of
    // them ends the inquiry, and so does the bound, so that a server which
    // leaves ids out never keeps the lock in a loop.
    for (uint32_t round = 0; round < kMaxInquiryRounds; ++round) {
        std::vector<uint16_t> missing;
        std::set_difference(asked.begin(), asked.end(), delivered.begin(), delivered.end(),
                            std::back_inserter(missing));
        if (missing.empty()) break;
        stream.Reset(true);
        if (!stream.WriteByte(kReplyWanted)) session.Fail("RQ_INQUIRE_SECURITY send failed", true);
        stream.ResetWrite();
        for (const uint16_t id : missing) {
            if (stream.GetCursor() - CSocketStream::kBodyStart + 2 > bodyLimit || !stream.WriteWord(id)) break;
            stream.ResetWrite();
        }
        const int32_t result = session.ExecuteRequest(RQ_INQUIRE_SECURITY, "RQ_INQUIRE_SECURITY", kSessionTimeout);
        // A refused request leaves its own bytes in the stream: they are no reply.
        if (!IsAnswer(kInquiryRule, result)) {
            session.LogLine() << "RQ_INQUIRE_SECURITY error " << result;
            session.Fail("RQ_INQUIRE_SECURITY failed", true);
        }
        size_t fresh = 0;
        for (;;) {
            stream.CloseBlock();
            uint8_t code = 0;
            if (!stream.ReadByte(code)) break;
            if (code != kEventSecNew) session.Fail("RQ_INQUIRE_SECURITY invalid event", true);
            if (!stream.OpenBlock(false, 2)) session.Fail("RQ_INQUIRE_SECURITY:R_SEC_NEW: incorrect event size", true);
            uint16_t id = kNoSecurity;
            try {
                id = ReadSecurities(stream, cache, batch, lists);
            } catch (const std::runtime_error& e) {
                session.Fail(e.what(), true);
            }
            for (const std::string& line : lines) session.LogLine() << line;
            lines.clear();
            if (id == kNoSecurity) continue;
            if (asked.count(id) && delivered.insert(id).second) {
                ++fresh;
                order.push_back(id);
            }
            const auto data = cache.Read([&](const CacheStores& s) { return s.securities.GetSecurityData(id); });
            if (data && data->m_bySecType == kKindOption17)
                cache.Write([&](CacheStores& s) { return s.securities.MarkInquiredSecurity(id); });
        }
        stream.CloseBlock();
        if (fresh == 0) break;
    }
    return order;
}

}  // namespace qxa
