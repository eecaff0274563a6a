// The security details request RQ_SEC_SPEC: the full records of the
// securities a command asks about, written into the cache's security records
// under the cache's write lock.
#include "tradeclient/requests/SecSpecRequest.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>

#include "tradeclient/poll/SecurityInquiry.h"
#include "tradeclient/records/SecSpecFields.h"
#include "tradeclient/session/GatedRun.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

constexpr const char* kSpecFailed = "RQ_SEC_SPEC failed";
constexpr const char* kSpecResponse = "RQ_SEC_SPEC incorrect server response";
// A reply without details has an empty body. A failed request ends
// the session: its connection is no longer to be trusted.
constexpr RequestRule kSecSpecRule{kGateSession | kGateSnapshot, OnRequestError::EndSession, 0};

}  // namespace

std::optional<std::vector<uint16_t>> GetSecSpec(CTSClient& session, const std::vector<uint16_t>& ids) {
    CWriteGuard guard(session.GetLock());
    return GatedRun(session, kSecSpecRule, std::optional<std::vector<uint16_t>>(),
                    [&] { return std::optional(SecSpecRequest(session, ids)); });
}

std::vector<uint16_t> SecSpecRequest(CTSClient& session, const std::vector<uint16_t>& ids) {
    CWriteGuard guard(session.GetLock());
    CTSCache& cache = session.GetCache();
    CSocketStream& stream = session.Stream();
    // Known securities whose details have not come yet; the others are never asked for.
    std::set<uint16_t> wanted;
    for (const uint16_t id : ids) {
        const auto held = cache.Read([&](const CacheStores& s) { return s.securities.GetSecurityData(id); });
        if (held && held->m_specReceived == 0) wanted.insert(id);
    }
    std::set<uint16_t> received;
    const uint32_t bodyLimit = std::min<uint32_t>(session.Owner().packetSize, CSocketStream::kMaxBody);
    bool done = false;
    // Each round asks for what is still missing; a reply that brings none of it
    // ends the request, as does the bound, so a server that leaves ids out
    // cannot keep the lock in a loop.
    for (uint32_t round = 0; round < kMaxInquiryRounds && !done; ++round) {
        std::vector<uint16_t> missing;
        std::set_difference(wanted.begin(), wanted.end(), received.begin(), received.end(),
                            std::back_inserter(missing));
        if (missing.empty()) break;
        stream.Reset(true);
        for (const uint16_t id : missing) {
            if (stream.GetCursor() - CSocketStream::kBodyStart + 2 > bodyLimit || !stream.WriteWord(id)) break;
            stream.ResetWrite();
        }
        const int32_t result = session.ExecuteRequest(RQ_SEC_SPEC, "RQ_SEC_SPEC", kSessionTimeout);
        if (!IsAnswer(kSecSpecRule, result)) {
            session.LogLine() << " RQ_SEC_SPEC error " << result;
            session.Fail(kSpecFailed, true);
        }
        size_t fresh = 0;
        for (;;) {
            uint16_t id = 0;
            if (!stream.ReadWord(id)) break;  // the reply is used up: ask again for what is missing
            if (id == kNoSecurity) {
                done = true;
                break;
            }
            if (!cache.Read([&](const CacheStores& s) { return s.securities.HasSecurity(id); }))
                session.Fail(kSpecResponse, true);
            int64_t mask = 0;
            if (!stream.ReadPacked64(mask)) session.Fail(kSpecResponse, true);
            CSecurityData fields;
            for (int bit = 0; bit < kSecSpecFieldBits; ++bit) {
                if ((uint64_t(mask) >> bit) & 1) {
                    if (!ReadSecSpecField(bit, stream, fields)) session.Fail(kSpecResponse, true);
                }
            }
            // Readers off the WorkUp thread copy records under the read lock: the
            // fields go in under the write lock.
            cache.Write([&](CacheStores& s) {
                return s.securities.UpdateSecurity(id, [&](CSecurityData& record) {
                    for (int bit = 0; bit < kSecSpecFieldBits; ++bit) {
                        if ((uint64_t(mask) >> bit) & 1) CopySecSpecField(bit, fields, record);
                    }
                    if (std::strncmp(record.m_currencyText.data(), "RUR", record.m_currencyText.size()) == 0) {
                        std::memcpy(record.m_currencyText.data(), "RUB", 4);
                    }
                    record.m_specReceived = 1;
                });
            });
            if (wanted.count(id) && received.insert(id).second) ++fresh;
            if (ids.size() == 1) {
                done = true;
                break;
            }
        }
        if (fresh == 0) break;
    }
    return ids;
}

}  // namespace qxa
