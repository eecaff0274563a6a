/*
 * Turns a login result code into a Windows-1251 text by testing ranges in turn and indexing two
 * tables. Code 14 is the exception, as its text is read from the connect parameters.
 */
#include "dispatcher/LoginErrorText.h"

#include <array>
#include <cstring>
#include <string_view>

#include "model/ConnectParams.h"
#include "platform/Cp1251Literal.h"

namespace qxa {

using namespace platform::literals;

namespace {

// The server's refusals 1 to 13.
constexpr std::array<std::string_view, 13> kServerRefusals = {
    u8"Ошибка подключения"_w1251,
    u8"Неверный идентификатор, пароль или Touch Memory"_w1251,
    u8"Вы не имеете прав на подключение к данному серверу"_w1251,
    u8"Пользователь с таким идентификатором уже подключен к серверу"_w1251,
    "Unpermitted IP address",
    u8"На данный момент исчерпаны все лицензии на подключение к черверу. Обратись в службу поддержки брокера."_w1251,
    u8"Ваша версия программы критично устарела. Установите новую версию."_w1251,
    u8"Сервер не доступен"_w1251,
    u8"Ошибка криптосистемы"_w1251,
    u8"Истек или не начался период действия ключа ЭЦП"_w1251,
    u8"Не найден или неверный сертификат ключа ЭЦП"_w1251,
    u8"Не найден сертификат для ключа обмена"_w1251,
    u8"Данный тип криптопровайдера не поддерживается сервером"_w1251,
};

// The transport's failures 30015 to 30031.
constexpr std::array<std::string_view, 17> kTransportFailures = {
    u8"Ошибка IOCTL."_w1251,
    u8"Ошибка SetSockOpt."_w1251,
    u8"Прокси-сервер недоступен."_w1251,
    u8"Прокси: ошибка Send."_w1251,
    u8"Прокси: ошибка Receive."_w1251,
    u8"Прокси: некорректная версия."_w1251,
    u8"Прокси: запрос отклонен."_w1251,
    u8"Прокси: данный тип авторизации не поддерживается."_w1251,
    u8"Прокси: ошибка авторизации."_w1251,
    u8"Прокси: внутренняя ошибка."_w1251,
    u8"Прокси: соединение запрещено."_w1251,
    u8"Прокси: указанная сеть недоступна."_w1251,
    u8"Прокси: указанный сервер недоступен."_w1251,
    u8"Прокси: указанный сервер в соединении отказал."_w1251,
    u8"Прокси: истекло время ожидания ответа от указанного сервера."_w1251,
    u8"Прокси: неверная команда."_w1251,
    u8"Прокси: неверный адрес."_w1251,
};

// Same words as the first server refusal, so codes 1 and 30010 read alike to the client.
constexpr std::string_view kConnectFailure = u8"Ошибка подключения"_w1251;
constexpr std::string_view kWinsockFailure = u8"Ошибка инициализации TCP/IP протокола (WSA101)"_w1251;
constexpr std::string_view kNoSocket = u8"Невозможно создать сокет"_w1251;
constexpr std::string_view kInternalError = "Internal dll error. Please contact your broker's support service.";

}  // namespace

// Starts with a full stop and a space because it is joined to the end of another text.
const std::string_view kIncompatibleVersionSuffix = u8". Несовместимая версия сервера."_w1251;

// Returns an owning copy in each branch, so the result does not depend on the parameters staying
// alive.
std::string GetLoginErrorText(int32_t code, const CConnectParams& params) {
    // The table starts at code 1: code 1 reads entry 0 and code 13 reads entry 12, the last one. A
    // new refusal needs the array size and this bound changed together.
    if (code >= 1 && code <= 13) return std::string(kServerRefusals[static_cast<size_t>(code - 1)]);
    // The length stops at the terminator or at the end of the buffer, so a message that fills the
    // buffer without a terminator is still read within bounds.
    if (code == 14) return std::string(params.serverMessage.data(), strnlen(params.serverMessage.data(),
                                                                           params.serverMessage.size()));
    if (code == 30010) return std::string(kConnectFailure);
    if (code == 30012) return std::string(kWinsockFailure);
    if (code == 30014) return std::string(kNoSocket);
    // Offset by the first code: 30015 reads entry 0, 30017 entry 2 and 30031 entry 16, the last.
    // The order of the table is therefore part of its meaning.
    if (code >= 30015 && code <= 30031) return std::string(kTransportFailures[static_cast<size_t>(code - 30015)]);
    // Codes without a branch end here, among them 0, negative codes and 30011.
    return std::string(kInternalError);
}

}  // namespace qxa
