// The text a failed login gives the client, code by code.
#include <gtest/gtest.h>

#include <cstring>

#include "common/TextBoundary.h"
#include "dispatcher/LoginErrorText.h"
#include "model/ConnectParams.h"

using namespace qxa;

namespace {

// Plain ASCII, so the conversion from CP1251 leaves it unchanged and one constant serves for each
// fallback row.
const char* const kInternal = "Internal dll error. Please contact your broker's support service.";

struct Row {
    int32_t code;
    const char* text;  // UTF-8
};

TEST(LoginErrorText, EveryCodeGivesItsText) {
    // Code 14 has no row because its text comes from the connect parameters; the test below covers
    // it. The fallback rows sit at the edges and in the gaps of the known codes: 30011 and 30013
    // lie on either side of 30012, and 30032 follows the last proxy code.
    const Row rows[] = {
        {1, "Ошибка подключения"},
        {2, "Неверный идентификатор, пароль или Touch Memory"},
        {3, "Вы не имеете прав на подключение к данному серверу"},
        {4, "Пользователь с таким идентификатором уже подключен к серверу"},
        {5, "Unpermitted IP address"},
        {6,
         "На данный момент исчерпаны все лицензии на подключение к черверу. Обратись в службу поддержки "
         "брокера."},
        {7, "Ваша версия программы критично устарела. Установите новую версию."},
        {8, "Сервер не доступен"},
        {9, "Ошибка криптосистемы"},
        {10, "Истек или не начался период действия ключа ЭЦП"},
        {11, "Не найден или неверный сертификат ключа ЭЦП"},
        {12, "Не найден сертификат для ключа обмена"},
        {13, "Данный тип криптопровайдера не поддерживается сервером"},
        {30010, "Ошибка подключения"},
        {30012, "Ошибка инициализации TCP/IP протокола (WSA101)"},
        {30014, "Невозможно создать сокет"},
        {30015, "Ошибка IOCTL."},
        {30016, "Ошибка SetSockOpt."},
        {30017, "Прокси-сервер недоступен."},
        {30018, "Прокси: ошибка Send."},
        {30019, "Прокси: ошибка Receive."},
        {30020, "Прокси: некорректная версия."},
        {30021, "Прокси: запрос отклонен."},
        {30022, "Прокси: данный тип авторизации не поддерживается."},
        {30023, "Прокси: ошибка авторизации."},
        {30024, "Прокси: внутренняя ошибка."},
        {30025, "Прокси: соединение запрещено."},
        {30026, "Прокси: указанная сеть недоступна."},
        {30027, "Прокси: указанный сервер недоступен."},
        {30028, "Прокси: указанный сервер в соединении отказал."},
        {30029, "Прокси: истекло время ожидания ответа от указанного сервера."},
        {30030, "Прокси: неверная команда."},
        {30031, "Прокси: неверный адрес."},
        // Everything else is an internal error.
        {0, kInternal},
        {-1, kInternal},
        {15, kInternal},
        {30009, kInternal},
        {30011, kInternal},
        {30013, kInternal},
        {30032, kInternal},
    };
    const CConnectParams params;
    // The function returns CP1251 bytes while the table is UTF-8, so the result is converted
    // before the comparison. The match is exact, so a changed letter or full stop in a message
    // must be changed here too. The streamed code tells which row failed.
    for (const Row& row : rows) EXPECT_EQ(Cp1251ToUtf8(GetLoginErrorText(row.code, params)), row.text) << row.code;
}

// An ASCII message reads the same in both encodings, so this test compares without converting.
TEST(LoginErrorText, RefusalFourteenIsTheServersOwnText) {
    CConnectParams params;
    std::strcpy(params.serverMessage.data(), "Maintenance until 10:00");
    EXPECT_EQ(GetLoginErrorText(14, params), "Maintenance until 10:00");
    // With the buffer zeroed the answer is an empty string: code 14 does not fall back to the
    // internal error text.
    params.serverMessage.fill(0);
    EXPECT_EQ(GetLoginErrorText(14, params), "");
}

// The leading full stop and space belong to the constant, which is stored in CP1251 like the login
// texts.
TEST(LoginErrorText, TheIncompatibleVersionSuffix) {
    EXPECT_EQ(Cp1251ToUtf8(std::string(kIncompatibleVersionSuffix)), ". Несовместимая версия сервера.");
}

}  // namespace
