/*
 * Fills the error record in one call; a null what or function leaves the earlier one standing.
 */
#include "crypto/CertRQError.h"

#include <cstdio>

#include "crypto/CryptoError.h"

namespace qxa {

namespace QCRYPTO {

uint32_t CCertRQError::SetError(uint32_t code, const char* what, const char* function) {
    if (what) m_what = what;
    if (function) m_func = function;
    if (code == 0) code = GetLastError();
    // Fits exactly: "ERROR ", eight hex digits, a space and the NUL.
    char head[16];
    std::snprintf(head, sizeof head, "ERROR %X ", code);
    m_text = head;
    m_text += ErrorCodeText(code);
    m_code = code;
    return code;
}

}  // namespace QCRYPTO

}  // namespace qxa
