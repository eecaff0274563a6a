// Whole main data replies built from outside bytes (events with and without
// their readers, in and out of wrappers whose sizes may lie, and events the
// test server encodes) are read into one cache and a batch per reply, and
// each batch goes through the message output. Any input reads to an end or
// fails with a text; nothing reads past a reply, and what the batch names
// exists in the cache.
//
// The input is a list of records: an op byte, a length byte and that many
// payload bytes. Op bit 7 ends the reply before the record; bits 0 and 1 say
// how the payload becomes bytes of the reply: 0 as they stand, 1 as an event
// (code from the first byte), 2 the same in a wrapper whose size is off by
// bits 2 to 4 minus 3, 3 an event of the test server's encoders (bits 2 to 4
// choose which).
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "cache/stores/TSCache.h"
#include "cache/events/MainData.h"
#include "output/BatchOutput.h"
#include "output/OutputHost.h"
#include "support/FakeEventHost.h"
#include "testserver/EventEncoders.h"
#include "tradeclient/events/EventDispatch.h"
#include "transport/NetStat.h"
#include "transport/SocketStream.h"
#include "transport/XMessage.h"

#include "ReplyScript.h"

using namespace qxa;

namespace {

constexpr size_t kMaxReplies = 8;

// Codes the readers know first, then markers and a few without a reader.
constexpr uint8_t kCodes[] = {1,  22, 23,  24,  25, 32, 50, 51, 52, 53, 54, 57, 61, 66, 79, 86, 87, 90,
                              91, 97, 107, 110, 5,  17, 62, 99, 95, 2,  3,  7,  10, 40, 59, 96, 101};

std::vector<uint8_t> Encoded(uint8_t which, const uint8_t* p, size_t n) {
    const std::string text(reinterpret_cast<const char*>(p), n);
    const std::vector<uint8_t> bytes(p, p + n);
    const uint32_t first = n ? p[0] : 0;
    switch (which) {
        case 0:
            return testserver::EncodeServerMessage({static_cast<uint8_t>(first), text, int32_t(first) * 86399, text});
        case 1: return testserver::EncodeNewsHeader({first % 4, int32_t(first), text, text, uint8_t(first & 0x80)});
        case 2: return testserver::EncodeNewsBody(first % 4, bytes, 1 + first % 64);
        case 3: return testserver::EncodeNewsBodyPart(first % 4, bytes, (first & 1) ? testserver::kNewsLastPart : 0);
        case 4: return testserver::EncodeUpload(static_cast<uint16_t>((first << 8) | n), bytes);
        case 5: {
            std::vector<testserver::TickEvent> ticks;
            for (size_t i = 0; i + 1 < n; i += 2)
                ticks.push_back({p[i], p[i + 1], int64_t(p[i]) << 40, int32_t(p[i + 1]) * 1000, 1, 1, 'N', 'B', 0, 0});
            return testserver::EncodeTicks(ticks);
        }
        case 6: {
            auto m = CreateXMessage(4);
            double value = 0;
            if (n >= sizeof value) std::memcpy(&value, p, sizeof value);
            m->SetDouble(m->AddField("SP_PRICE_DEVIATION_MAX"), value);
            m->SetShort(m->AddField("SP_PERCENT_MARKET_MAX"), static_cast<int16_t>(first * 300));
            m->SetByte(m->AddField("SP_PRICE_DEVIATION_HARD"), static_cast<uint8_t>(first));
            return testserver::EncodeSysParams(*m);
        }
        default: return testserver::EncodeNewsHeaderWithBody({first, 0, text, text, 0}, bytes);
    }
}

void Append(std::vector<uint8_t>& reply, uint8_t op, const uint8_t* p, size_t n) {
    const uint8_t code = n ? kCodes[p[0] % sizeof kCodes] : 17;
    const uint8_t* rest = n ? p + 1 : p;
    const size_t restSize = n ? n - 1 : 0;
    switch (op & 3) {
        case 0: reply.insert(reply.end(), p, p + n); break;
        case 1:
            reply.push_back(code);
            reply.insert(reply.end(), rest, rest + restSize);
            break;
        case 2: {
            const int64_t size = std::max<int64_t>(0, int64_t(restSize) + 1 + ((op >> 2) & 7) - 3);
            reply.push_back(95);
            reply.push_back(static_cast<uint8_t>(size >> 8));
            reply.push_back(static_cast<uint8_t>(size));
            reply.push_back(code);
            reply.insert(reply.end(), rest, rest + restSize);
            break;
        }
        default: {
            const auto bytes = Encoded((op >> 2) & 7, p, n);
            reply.insert(reply.end(), bytes.begin(), bytes.end());
        }
    }
}

void ReadReply(testsupport::FakeEventHost& host, CSocketStream& stream, CBatchOutput& output,
               const std::vector<uint8_t>& reply) {
    if (reply.size() > CSocketStream::kMaxBody || !stream.SetExternalData(reply.data(), uint32_t(reply.size()))) return;
    CRQStat stat;
    auto batch = std::make_unique<CMainData>();
    CEventLoop loop(stream, host, stat, *batch);
    try {
        loop.Run();
    } catch (const std::exception&) {
        // A reply the loop refuses ends the session with its text: the batch is dropped.
        return;
    }
    if (stream.GetCursor() > stream.GetDataEnd()) std::abort();
    for (uint32_t index : batch->m_Messages) {
        CServerMessage m;
        if (!host.cache.Read(
                [&](const CacheStores& s) { return s.messages.GetMessageAt(static_cast<int32_t>(index), &m); }))
            std::abort();
    }
    for (const CNewsBody& body : batch->m_NewsBodies)
        if (body.data.size() != body.length || body.length > 0xFFFF) std::abort();
    if (batch->m_Upload.size() > 0x7FFF) std::abort();
    output.OnCallbackAtom(*batch, loop.Flags().snapshotEnd ? 1 : 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSocketStream stream;
    testsupport::FakeEventHost host(stream, false);
    fuzzscript::DroppingHost outputHost;
    CBatchOutput output(outputHost, host.cache);
    fuzzscript::PlayReplies(
        data, size, kMaxReplies,
        [](std::vector<uint8_t>& reply, uint8_t op, const uint8_t* p, size_t n) {
            try {
                Append(reply, op, p, n);
            } catch (const std::exception&) {
                // An encoder that refuses its values adds nothing.
            }
        },
        [&](const std::vector<uint8_t>& reply) { ReadReply(host, stream, output, reply); });
    return 0;
}
