#pragma once
// The second login step: RQ_LOGIN_EXT.
#include <cstdint>

namespace qxa {

class CTSClient;
struct CLoginExtParams;

// One RQ_LOGIN_EXT exchange: 1 when the server answered with an action 0 to
// 7 (the record then holds the answer), 0 when the exchange brought no
// answer or failed; a malformed answer or an unknown action also resets the
// session.
uint32_t LoginExt(CTSClient& session, CLoginExtParams& record);
// The same without the reset: it throws what LoginExt catches.
uint32_t LoginExtRequest(CTSClient& session, CLoginExtParams& record);

}  // namespace qxa
