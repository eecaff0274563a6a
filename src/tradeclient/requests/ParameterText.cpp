/*
 * Both forms hand their names, in the order given, to the shared error table lookup that builds
 * the text.
 */
#include "tradeclient/requests/ParameterText.h"

#include "common/ErrorTexts.h"

namespace qxa {

std::string ParameterErrorText(uint32_t code, const char* parameter) { return ErrorCodeText(code, {parameter}); }

std::string ParameterErrorText(uint32_t code, const char* first, const char* second) {
    return ErrorCodeText(code, {first, second});
}

}  // namespace qxa
