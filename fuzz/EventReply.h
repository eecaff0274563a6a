#pragma once
// One reply of a main data fuzz target read through the event loop into a
// fresh batch, with the target's checks of what the cache and the batch hold.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "cache/events/MainData.h"
#include "cache/stores/TSCache.h"
#include "output/BatchOutput.h"
#include "support/FakeEventHost.h"
#include "tradeclient/events/EventDispatch.h"
#include "transport/NetStat.h"
#include "transport/SocketStream.h"

namespace fuzzscript {

// checkStore(stores) runs after every reply the stream takes, read or refused;
// checkBatch(stores, batch) after one the loop read, before the batch goes to
// the output. A reply too large for the stream is passed over.
template <class CheckStore, class CheckBatch>
void ReadEventReply(testsupport::FakeEventHost& host, qxa::CSocketStream& stream, qxa::CBatchOutput& output,
                    const std::vector<uint8_t>& reply, CheckStore checkStore, CheckBatch checkBatch) {
    if (reply.size() > qxa::CSocketStream::kMaxBody ||
        !stream.SetExternalData(reply.data(), static_cast<uint32_t>(reply.size())))
        return;
    qxa::CRQStat stat;
    auto batch = std::make_unique<qxa::CMainData>();
    qxa::CEventLoop loop(stream, host, stat, *batch);
    try {
        loop.Run();
    } catch (const std::exception&) {
        // A reply the loop refuses ends the session with its text: the batch is
        // dropped, the cache keeps what was stored.
        host.cache.Read([&](const qxa::CacheStores& s) { checkStore(s); });
        return;
    }
    if (stream.GetCursor() > stream.GetDataEnd()) std::abort();
    host.cache.Read([&](const qxa::CacheStores& s) {
        checkStore(s);
        checkBatch(s, *batch);
    });
    output.OnCallbackAtom(*batch, loop.Flags().snapshotEnd ? 1 : 0);
}

}  // namespace fuzzscript
