/*
 * Answers with the library's version; an exception on the way is logged and its text becomes the
 * refusal.
 */
#include "commands/ReferenceCommands.h"

#include <exception>

#include "common/Version.h"
#include "dispatcher/CommandContext.h"

namespace qxa {

bool GetConnectorVersion(CommandContext& context, TiXmlElement& /*command*/, std::string& output) {
    try {
        // Built at the first call and reused after; a construction that throws is tried again at
        // the next call.
        static const std::string message =
            std::string("<connector_version>").append(kFullVersion).append("</connector_version>");
        context.SendToClient(message);
        return true;
    } catch (const std::exception& e) {
        context.LogException(e.what(), "get_connector_version", __FILE__, __LINE__);
        output = e.what();
        return false;
    }
}

}  // namespace qxa
