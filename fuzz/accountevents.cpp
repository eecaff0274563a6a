// Account events built from outside bytes (clients new, changed and withdrawn,
// unions, client and union categories, changed templates, double-leg
// instruments, venues, option families and the ends of their lists, routing
// schemes, each alone or in a wrapper) are read into a cache, and each reply's
// batch goes through the message output. Any input reads to an end or fails
// with a text; nothing reads past a reply, and what the cache and the batch
// keep stays within its bounds, with category counts that match the clients
// and unions held.
//
// The input is a list of records: an op byte, a length byte and that many
// payload bytes. Op bit 7 ends the reply before the record; bit 3 puts the
// event in a wrapper; bit 4 chooses the client events, bits 0 to 2 the event.
// The payload is the event's fields as they stand; a routing scheme and a
// template list get their end after them, a client record and a double-leg
// instrument their size before them unless bit 5 leaves the size to the payload.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "cache/events/MainData.h"
#include "cache/stores/TSCache.h"
#include "output/BatchOutput.h"
#include "output/OutputHost.h"
#include "support/FakeEventHost.h"
#include "tradeclient/events/EventDispatch.h"
#include "transport/NetStat.h"
#include "transport/SocketStream.h"

#include "ReplyScript.h"

using namespace qxa;
using fuzzscript::Word;

namespace {

constexpr size_t kMaxReplies = 8;

// The family ids the events named, to look them up afterwards.
struct Named {
    std::set<uint16_t> families;
};

std::vector<uint8_t> Event(uint8_t op, const uint8_t* p, size_t n, Named& named) {
    static constexpr uint8_t kCodes[] = {93, 111, 112, 113, 116, 116, 111, 112};
    static constexpr uint8_t kClientCodes[] = {2, 18, 19, 98, 102, 103, 104, 105};
    const uint8_t kind = op & 7;
    const uint8_t code = (op & 16) ? kClientCodes[kind] : kCodes[kind];
    std::vector<uint8_t> out{code};
    if (!(op & 16) && kind == 5) {  // the whole table emptied
        out.push_back(255);
        return out;
    }
    if ((code == 111 || code == 112 || code == 113) && n >= 2) named.families.insert(uint16_t(p[0] << 8 | p[1]));
    if ((code == 2 || code == 102) && !(op & 32)) Word(out, static_cast<uint16_t>(n));
    out.insert(out.end(), p, p + n);
    if (code == 116 || code == 105) out.push_back(255);
    return out;
}

template <size_t N>
void CheckTerminated(const std::array<char, N>& text) {
    if (std::memchr(text.data(), 0, N) == nullptr) std::abort();
}

void CheckBounds(const CacheStores& s, const Named& named) {
    for (uint16_t id : named.families) {
        COptionFamily family;
        if (!s.families.Get(id, family)) continue;
        if (family.text.size() > CFamilyRecord::kTextMax) std::abort();
        for (const CFamilyRecord& record : family.series) CheckTerminated(record.code);
    }
    for (unsigned scheme = 0; scheme < 255; ++scheme) {
        CRoutingSchemeList routes;
        if (!s.routing.GetRoutingSchemes(scheme, routes)) continue;
        if (routes.empty()) std::abort();  // a scheme without routes is never stored
        for (const CRoutingScheme& route : routes) {
            if (route.id == 255) std::abort();
            CheckTerminated(route.text);
            if (std::memchr(route.rest.data(), 0, route.rest.size()) == nullptr) std::abort();
        }
    }
    CRoutingSchemeList none;
    if (s.routing.GetRoutingSchemes(255, none)) std::abort();  // 255 empties the table
    std::map<uint8_t, uint32_t> clientsOf;
    for (const CClient& client : s.clients.All()) {
        CheckTerminated(client.m_code);
        CheckTerminated(client.m_name);
        CheckTerminated(client.m_derivativesAccount);
        CheckTerminated(client.m_classFilter);
        if (s.clients.Find(client.m_id) == nullptr) std::abort();
        ++clientsOf[client.m_category];
    }
    // A category's count is the number of its clients (unions) held.
    for (const auto& [category, entry] : s.categories.clients) {
        if (category != 0 && entry.count != clientsOf[category]) std::abort();
    }
    for (const auto& [category, entry] : s.categories.unions) {
        if (category != 0 && entry.count != s.unions.CountCategory(category)) std::abort();
    }
}

void CheckBatch(const CMainData& batch) {
    for (const CFamilyEnd& end : batch.m_EndOfFamily) {
        CheckTerminated(end.code);
        CheckTerminated(end.text);
    }
    for (const CDeletedClient& deleted : batch.m_DeletedClients) CheckTerminated(deleted.code);
    for (const auto& [client, change] : batch.m_UnionChanges) CheckTerminated(change.oldUnionCode);
    if (batch.m_DeletedClients.size() != batch.m_DeletedClientIds.size()) std::abort();
}

void ReadReply(testsupport::FakeEventHost& host, CSocketStream& stream, CBatchOutput& output,
               const std::vector<uint8_t>& reply, const Named& named) {
    if (reply.size() > CSocketStream::kMaxBody || !stream.SetExternalData(reply.data(), uint32_t(reply.size()))) return;
    CRQStat stat;
    auto batch = std::make_unique<CMainData>();
    CEventLoop loop(stream, host, stat, *batch);
    try {
        loop.Run();
    } catch (const std::exception&) {
        // A reply the loop refuses ends the session with its text: the batch is
        // dropped, the cache keeps what was stored.
        host.cache.Read([&](const CacheStores& s) { CheckBounds(s, named); });
        return;
    }
    if (stream.GetCursor() > stream.GetDataEnd()) std::abort();
    CheckBatch(*batch);
    host.cache.Read([&](const CacheStores& s) { CheckBounds(s, named); });
    output.OnCallbackAtom(*batch, loop.Flags().snapshotEnd ? 1 : 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSocketStream stream;
    testsupport::FakeEventHost host(stream, false);
    fuzzscript::DroppingHost outputHost;
    CBatchOutput output(outputHost, host.cache);
    Named named;
    fuzzscript::PlayReplies(
        data, size, kMaxReplies,
        [&](std::vector<uint8_t>& reply, uint8_t op, const uint8_t* p, size_t n) {
            fuzzscript::AppendMaybeWrapped(reply, op, Event(op, p, n, named));
        },
        [&](const std::vector<uint8_t>& reply) { ReadReply(host, stream, output, reply, named); });
    return 0;
}
