/*
 * Logs the text and trace first, so both precede the throw.
 */
#include <stdexcept>

#include "tradeclient/events/EventReader.h"

namespace qxa {

void CEventContext::Fail(const char* text) const {
    host.LogLine() << text;
    host.DumpTrace();
    throw std::runtime_error(text);
}

}  // namespace qxa
