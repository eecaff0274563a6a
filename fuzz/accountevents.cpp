// Account events built from outside bytes (venues, option families and the ends
// of their lists, routing schemes, each alone or in a wrapper) are read into a
// cache, and each reply's batch goes through the message output. Any input
// reads to an end or fails with a text; nothing reads past a reply, and what
// the cache and the batch keep stays within its bounds.
//
// The input is a list of records: an op byte, a length byte and that many
// payload bytes. Op bit 7 ends the reply before the record; bit 3 puts the
// event in a wrapper; bits 0 to 2 choose the event. The payload is the event's
// fields as they stand; a routing scheme gets its end after them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <set>
#include <vector>

#include "cache/MainData.h"
#include "cache/TSCache.h"
#include "output/BatchOutput.h"
#include "output/OutputHost.h"
#include "support/FakeEventHost.h"
#include "tradeclient/EventDispatch.h"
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

std::vector<uint8_t> Event(uint8_t kind, const uint8_t* p, size_t n, Named& named) {
    static constexpr uint8_t kCodes[] = {93, 111, 112, 113, 116, 116, 111, 112};
    const uint8_t code = kCodes[kind];
    std::vector<uint8_t> out{code};
    if (kind == 5) {  // the whole table emptied
        out.push_back(255);
        return out;
    }
    if ((code == 111 || code == 112 || code == 113) && n >= 2) named.families.insert(uint16_t(p[0] << 8 | p[1]));
    out.insert(out.end(), p, p + n);
    if (code == 116) out.push_back(255);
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
}

void CheckBatch(const CMainData& batch) {
    for (const CFamilyEnd& end : batch.m_EndOfFamily) {
        CheckTerminated(end.code);
        CheckTerminated(end.text);
    }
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
            fuzzscript::AppendMaybeWrapped(reply, op, Event(op & 7, p, n, named));
        },
        [&](const std::vector<uint8_t>& reply) { ReadReply(host, stream, output, reply, named); });
    return 0;
}
