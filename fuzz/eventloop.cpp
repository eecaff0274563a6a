// The event loop of a main data reply over outside bytes: any reply either reads
// to an end or throws a failure text; it never reads past the reply, never loops
// without end and never crashes.
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "cache/events/MainData.h"
#include "support/FakeEventHost.h"
#include "tradeclient/events/EventDispatch.h"
#include "transport/NetStat.h"
#include "transport/SocketStream.h"

using namespace qxa;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > CSocketStream::kMaxBody) return 0;
    CSocketStream stream;
    if (!stream.SetExternalData(data, static_cast<uint32_t>(size))) return 0;
    testsupport::FakeEventHost host(stream, false);
    CRQStat stat;
    CMainData batch;
    CEventLoop loop(stream, host, stat, batch);
    try {
        loop.Run();
    } catch (const std::exception&) {
        // A reply the loop refuses ends the session with its text: a failure, not a fault.
    }
    if (stream.GetCursor() > stream.GetDataEnd()) std::abort();
    return 0;
}
