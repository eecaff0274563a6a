#include "tradeclient/dumps/StreamTraceDump.h"

#include <ostream>

#include "common/RWLock.h"
#include "common/TradeClientLog.h"
#include "transport/SocketStream.h"

namespace qxa {

void DumpStreamTrace(CRWLock& clientLock, CSocketStream& stream, std::ostream& log) {
    // Called from exception handlers: a refused hold must not throw again.
    bool held = false;
    CWriteGuard guard(clientLock, 0, &held);
    if (!held) return;
    TsLogLinePrefix(log);
    // The trace is the log's own lines of numbers.
    const TsLogRawScope raw(log);
    stream.DumpTrace(log);
}

}  // namespace qxa
