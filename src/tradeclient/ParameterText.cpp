/*
 * Builds the message text for an error code that concerns one or two parameters. The language
 * switch is read once per call, so the message object and its formatting use the same mode.
 */
#include "tradeclient/ParameterText.h"

#include "common/ErrorTexts.h"
#include "common/ProcessSwitches.h"

namespace qxa {

std::string ParameterErrorText(uint32_t code, const char* parameter) {
    const auto mode = static_cast<int32_t>(LanguageSwitch.load());
    CErrorMessage message(nullptr, mode, 0);
    message.Format(code, mode, parameter);
    return message.Text();
}

std::string ParameterErrorText(uint32_t code, const char* first, const char* second) {
    const auto mode = static_cast<int32_t>(LanguageSwitch.load());
    CErrorMessage message(nullptr, mode, 0);
    message.Format(code, mode, first, second);
    return message.Text();
}

}  // namespace qxa
