#pragma once
// The security initialisation or verification an automation host asks for by
// its kind, code and text: one RQ_SEC_INIT (110) or RQ_SEC_VERIFY (109).
#include <cstdint>
#include <string>

namespace qxa {

class CTSClient;

namespace automation {

// 0 when the server answered (its record is stored in the cache for the
// client id); -2000 without a text when nothing came back; -2009 with its text
// while the session is being aborted. `code` is cut to 12 characters, `text`
// to 20.
int32_t SecInitVerifyCall(CTSClient& session, char kind, const std::string& code, const std::string& text,
                          uint32_t clientId, std::string& error, bool init);

}  // namespace automation

}  // namespace qxa
