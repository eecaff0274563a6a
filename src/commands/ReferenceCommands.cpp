#include "commands/ReferenceCommands.h"

#include <exception>

#include "common/Version.h"
#include "dispatcher/SrvDsp.h"

namespace qxa {

bool GetConnectorVersion(CSrvDsp* dispatcher, TiXmlElement& /*command*/, std::string& output) {
    try {
        dispatcher->SendToClient(std::string("<connector_version>").append(kFullVersion).append("</connector_version>"));
        return true;
    } catch (const std::exception& e) {
        dispatcher->LogException(e.what(), "get_connector_version", __FILE__, __LINE__);
        output = e.what();
        return false;
    }
}

}  // namespace qxa
