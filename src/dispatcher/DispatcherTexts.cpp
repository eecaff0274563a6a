/*
 * Holds the fixed texts that refuse a connect or disconnect and the XML fragments that report
 * start-up and login results, with three small functions that build or choose a text. The Russian
 * texts go through the _w1251 literal, while the XML ones are plain ASCII and need no conversion.
 * The constants are views; the two functions that join in a run-time value return an owning
 * string.
 */
#include "dispatcher/DispatcherTexts.h"

#include "platform/Cp1251Literal.h"

namespace qxa {

namespace dsptext {

using namespace platform::literals;

const std::string_view kAlreadyConnecting = u8"Соединение с сервером уже устанавливается..."_w1251;
const std::string_view kAlreadyConnected = u8"Соединение уже установлено..."_w1251;
const std::string_view kDisconnectInProgress =
    u8"Выполняется завершение подключения к серверу. Пожалуйста дождитесь окончания процесса..."_w1251;
const std::string_view kNotConnected = u8"Соединение не установлено..."_w1251;
const std::string_view kAlreadyDisconnecting = u8"Завершение подключения уже выполняется..."_w1251;
const std::string_view kThreadStartFailed = u8"Не удалось запустить поток обработки данных"_w1251;
const std::string_view kPreviousConnectionBusy =
    u8"Предыдущее подключение ещё не завершено. Повторите попытку позже"_w1251;

const std::string_view kFailedToStartThreads =
    "<server_status connected=\"error\">Failed to start threads</server_status>";

const std::string_view kAuthRequestFailed =
    "<authentication status=\"error\">Authentication request failed</authentication>";
const std::string_view kAuthOk = "<authentication status=\"ok\"/>";
const std::string_view kAuthPinSent = "<authentication status=\"pin_sent\"/>";
const std::string_view kAuthPinExpired = "<authentication status=\"pin_expired\"/>";
const std::string_view kAuthPinWrong = "<authentication status=\"pin_wrong\"/>";
const std::string_view kAuthPinExceeded = "<authentication status=\"pin_exceeded\"/>";

// The reason is copied into the result, so its view need not outlive the call.
std::string SessionEndText(std::string_view reason) { return "Session ended: " + std::string(reason); }

// Only a signed decimal number is inserted, so the XML needs no escaping: -2 gives "Unknown server
// response (-2)".
std::string AuthUnknownResponse(int32_t status) {
    return "<authentication status=\"error\">Unknown server response (" + std::to_string(status) + ")</authentication>";
}

// The views point at string literals and may be kept. The texts have no angle brackets, so they
// cannot stand in for the kAuth messages.
std::string_view PinStatusLogText(int32_t status) {
    switch (status) {
        case 1: return "authentication status=\"no_pin_support\"";
        case 2: return "authentication status=\"pin_expired\"";
        case 3: return "authentication status=\"pin_wrong\"";
        case 4: return "authentication status=\"ok\"";
        case 5: return "authentication status=\"pin_exceeded\"";
        case 6: return "authentication status=\"pin_sent\"";
        default: return {};
    }
}

}  // namespace dsptext

}  // namespace qxa
