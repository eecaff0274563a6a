// The request statistics on the trade log: the main data polls by event code
// and the other requests by request code.
#include "common/TradeClientLog.h"
#include "tradeclient/session/TSClient.h"

#include "platform/Tick.h"

namespace qxa {

// Writes two blocks, each left out when its statistics are empty, and returns the tick count it
// keeps in m_lastStatisticsDump. That tick is renewed even when nothing was logged.
uint32_t CTSClient::DumpStatistics(bool resetRequestStatistics) {
    const CRQStat& main = m_owner->mainRequestStat;
    if (!main.IsEmpty()) {
        LogLine() << "== MAIN statistics: ==";
        LogLine() << "Requests:" << main.Count() << " Total:" << main.Total() << " Avg:" << main.Total() / main.Count()
                  << "ms.";
        TsLogLineBreak(m_log);
        for (const auto& [code, entry] : main.CodeCounts()) m_log << code << ":" << entry.count << " ";
        LogLine() << "======================";
    }
    CRQStat& requests = m_owner->requestStat;
    if (!requests.IsEmpty()) {
        LogLine() << "==  RQ statistics:  ==";
        LogLine() << "Requests:" << requests.Count() << " Total:" << requests.Total()
                  << " Avg:" << requests.Total() / requests.Count() << "ms.";
        for (const auto& [code, entry] : requests.Timings()) {
            // A code without requests has no average: the division by entry.count below would be
            // by zero.
            if (entry.count == 0) continue;
            LogLine() << "RQ:" << code << " Requests:" << entry.count << " Total:" << entry.total
                      << " Avg:" << entry.total / entry.count << "ms.";
        }
        LogLine() << "======================";
        // Reset comes last because the lines above read the same object. The main statistics are
        // held by const reference and keep counting whatever the argument says.
        if (resetRequestStatistics) requests.Reset();
    }
    m_lastStatisticsDump = platform::TickCount32();
    return m_lastStatisticsDump;
}

}  // namespace qxa
