/*
 * Builds one security initialisation or verification record and sends it while holding the
 * session's write lock.
 */
#include "automation/SecInitCall.h"

#include "automation/CallShape.h"
#include "automation/TraderWrappers.h"
#include "model/FixedChars.h"
#include "model/RequestCodes.h"

namespace qxa::automation {

int32_t SecInitVerifyCall(CTSClient& session, char kind, const std::string& code, const std::string& text,
                          uint32_t clientId, std::string& error, bool init) {
    return UnderWriteLock(session, [&] {
        int32_t result = kTsResultError;
        // When the session is being aborted, Aborting supplies both the code and the text, and no
        // request goes out. A failed request below leaves error as it was.
        if (Aborting(session, result, error)) return result;
        CSecInitRecord request;
        request.requestKind = init ? RQ_SEC_INIT : RQ_SEC_VERIFY;
        request.kindChar = kind;
        SetFixedChars(request.code1, code);
        SetFixedChars(request.code2, text);
        // A failed request has ended the session already.
        return SecInitVerify(session, request, clientId) ? kTsResultOk : kTsResultError;
    });
}

}  // namespace qxa::automation
