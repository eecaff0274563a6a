#pragma once
// RQ_FAMILIY_OPTIONS (150): the options text of one option family; and the
// answer to a request this client does not support.
#include <cstdint>
#include <string>

#include "model/FamilyOptionsRequest.h"

namespace qxa {

class CTSClient;

// The server's text into `text`; true when it is empty. Holds the session's
// lock; a failure is logged with the stream's trace and thrown.
bool FamilyOptionsRequest(CTSClient& session, const CFamilyOptionsRequest& request, std::string& text);

// Sends nothing: "Request not supported." into `text`, and false.
bool NotSupportedRequest(CTSClient& session, uint32_t code, std::string& text);

}  // namespace qxa
