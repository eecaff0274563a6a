#pragma once
// get_cln_sec_permissions: what one client may do with one security under the
// client's risk template (tradeable, marketable, longable, shortable) and the
// margin rates that apply, as one cln_sec_permissions message.
#include <string>

#include <tinyxml.h>

namespace qxa {

class CommandContext;
class CRiskTemplateStore;
class CTSCache;

// The message for the command's security (`security` with `board` and
// `seccode`, or `secid`) and `client`; false with the refusal's text in
// `output`. Every text in the message is escaped. A template the library
// could not read is named in the message as damaged, and no rates are given
// for it: the built-in values must not pass for the server's.
bool BuildClnSecPermissions(const TiXmlElement& command, const CTSCache& cache, const CRiskTemplateStore& templates,
                            std::string& message, std::string& output);

// The registered handler: under the trade client's lock, the message goes to
// the client through the callback.
bool GetClnSecPermissionsCommand(CommandContext& context, TiXmlElement& command, std::string& output);

}  // namespace qxa
