/*
 * Starts a new log line with its prefix, then appends the stream's trace.
 */
#include "tradeclient/StreamFailureLog.h"

#include "common/TradeClientLog.h"
#include "transport/SocketStream.h"

namespace qxa {

void LogStreamFailure(std::ostream& log, CSocketStream& stream) {
    TsLogLinePrefix(log);
    stream.DumpTrace(log);
}

}  // namespace qxa
