#include "commands/CspCommand.h"

#include "dispatcher/CryptoSelection.h"
#include "dispatcher/SrvDsp.h"

namespace qxa {

bool SetCspCommand(CSrvDsp* dispatcher, TiXmlElement& command, std::string& output) {
    return SetCsp(*dispatcher, command, output);
}

}  // namespace qxa
