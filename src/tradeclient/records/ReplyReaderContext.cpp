/*
 * Builds the context on first demand and attaches the log; a reference from Get is good only until
 * ListsChanged drops the context.
 */
#include "tradeclient/records/ReplyReaderContext.h"

#include <string>

#include "tradeclient/events/EventReader.h"

namespace qxa {

const ReaderContext& ReplyReaderContext::Get() {
    if (!m_context) {
        m_context = MakeReaderContext(m_host.Cache());
        IEventLoopHost& host = m_host;
        m_context->log = [&host](const std::string& line) { host.LogLine() << line; };
        ++m_builds;
    }
    return *m_context;
}

}  // namespace qxa
