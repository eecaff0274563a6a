/*
 * Joins class and operation into one name, treating a null as empty text, and settles the defaults
 * first so that recorded and returned codes agree.
 */
#include "crypto/SslError.h"

#include <string>

namespace qxa {

namespace QCRYPTO {

uint32_t SetSslError(cQCError& error, const char* className, const char* operation, const char* step, uint32_t code) {
    const std::string name = std::string(className ? className : "") + "::" + (operation ? operation : "");
    if (!step || !*step) step = "Unknown SSL error";
    if (code == 0) code = QC_SSL;
    error.set(name.c_str(), step, code);
    return code;
}

}  // namespace QCRYPTO

}  // namespace qxa
