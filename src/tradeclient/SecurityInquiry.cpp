// The securities inquiry: RQ_INQUIRE_SECURITY for the security ids the readers
// met without knowing them, the records of its reply into the cache, and the
// replay of the operations kept back for those securities.
#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "common/Log.h"
#include "tradeclient/SecurityReader.h"
#include "tradeclient/TSClient.h"

namespace qxa {

namespace {

constexpr uint8_t kEventSecNew = 40;
constexpr uint8_t kReplyWanted = 1;

}  // namespace

int32_t CTSClient::InquirePendingSecurities(CMainData* batch) {
    CWriteGuard guard(m_lock);
    int32_t received = 0;
    try {
        std::vector<uint16_t> waiting;
        m_cache.Read([&](const CacheStores& s) { return s.securities.GetPendingSecurities(&waiting, 0); });
        if (!waiting.empty() && IsSessionEstablished()) {
            received = static_cast<int32_t>(InquireSecurityRequest(waiting, batch).size());
        }
    } catch (const std::exception&) {
        OnRequestFailure();
    }
    // Received ids leave the set; what never came is logged once and dropped:
    // a later reference adds it again.
    if (m_cache.Write([](CacheStores& s) { return s.securities.TakePendingSecurities(false); }) > 0) {
        std::vector<uint16_t> left;
        m_cache.Read([&](const CacheStores& s) { return s.securities.GetPendingSecurities(&left, 2); });
        std::ostringstream ids;
        for (size_t i = 0; i < left.size(); ++i) ids << (i ? "," : "") << left[i];
        LogLine() << left.size() << " securities inquired unsuccessfully: " << ids.str();
        m_log.flush();
        m_cache.Write([](CacheStores& s) { return s.securities.TakePendingSecurities(true); });
    }
    // Operations waiting for a security that still did not come stay kept.
    m_keptBack.Replay([this](uint16_t secid) {
        return m_cache.Read([&](const CacheStores& s) { return s.securities.HasSecurity(secid); });
    });
    return received;
}

std::vector<uint16_t> CTSClient::InquireSecurityRequest(const std::vector<uint16_t>& ids, CMainData* batch) {
    CWriteGuard guard(m_lock);
    const std::set<uint16_t> asked(ids.begin(), ids.end());
    std::set<uint16_t> delivered;
    std::vector<uint16_t> order;     // the ids received, in the order they came
    std::vector<std::string> lines;  // the reader's, for the trade log after each record
    const SecurityReadLists lists =
        SecurityReadListsOf(m_cache, [&lines](const std::string& line) { lines.push_back(line); });
    const uint32_t bodyLimit = std::min<uint32_t>(m_owner->packetSize, CSocketStream::kMaxBody);
    // Every round asks for the ids still missing; a reply that brings none of
    // them ends the inquiry, and so does the bound, so that a server which
    // leaves ids out never keeps the lock in a loop.
    for (uint32_t round = 0; round < kMaxInquiryRounds; ++round) {
        std::vector<uint16_t> missing;
        std::set_difference(asked.begin(), asked.end(), delivered.begin(), delivered.end(),
                            std::back_inserter(missing));
        if (missing.empty()) break;
        m_stream.Reset(true);
        if (!m_stream.WriteByte(kReplyWanted)) Fail("RQ_INQUIRE_SECURITY send failed", true);
        m_stream.ResetWrite();
        for (const uint16_t id : missing) {
            if (m_stream.GetCursor() - CSocketStream::kBodyStart + 2 > bodyLimit || !m_stream.WriteWord(id)) break;
            m_stream.ResetWrite();
        }
        ExecuteRequest(RQ_INQUIRE_SECURITY, "RQ_INQUIRE_SECURITY", kSessionTimeout);
        size_t fresh = 0;
        for (;;) {
            m_stream.CloseBlock();
            uint8_t code = 0;
            if (!m_stream.ReadByte(code)) break;
            if (code != kEventSecNew) Fail("RQ_INQUIRE_SECURITY invalid event", true);
            if (!m_stream.OpenBlock(false, 2)) Fail("RQ_INQUIRE_SECURITY:R_SEC_NEW: incorrect event size", true);
            uint16_t id = kNoSecurity;
            try {
                id = ReadSecurities(m_stream, m_cache, batch, lists);
            } catch (const std::runtime_error& e) {
                Fail(e.what(), true);
            }
            for (const std::string& line : lines) LogLine() << line;
            lines.clear();
            if (id == kNoSecurity) continue;
            if (asked.count(id) && delivered.insert(id).second) {
                ++fresh;
                order.push_back(id);
            }
            const auto data = m_cache.Read([&](const CacheStores& s) { return s.securities.GetSecurityData(id); });
            if (data && data->m_bySecType == kKindOption17)
                m_cache.Write([&](CacheStores& s) { return s.securities.MarkInquiredSecurity(id); });
        }
        m_stream.CloseBlock();
        if (fresh == 0) break;
    }
    return order;
}

}  // namespace qxa
