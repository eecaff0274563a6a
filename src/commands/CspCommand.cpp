#include "commands/CspCommand.h"

#include "dispatcher/CommandContext.h"

namespace qxa {

bool SetCspCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    return context.SetCsp(command, output);
}

}  // namespace qxa
