/*
 * Builds bilingual error messages from a table indexed by code, and picks Russian or English texts
 * by the global language switch. A message object first gets its buffer, its own or the caller's,
 * and then formatting appends a "{code} " prefix and the table text in one or both languages. A
 * code without a row, or a failed conversion, replaces the whole message with a general one. The
 * string-returning functions wrap such an object and fill in missing arguments where they take a
 * list of names. A second, sorted table holds Russian resource texts and is searched by id.
 */
#include "common/ErrorTexts.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/Cp1251Literal.h"

namespace qxa {

using namespace platform::literals;

// Pastes the prefix and suffix onto the argument, which must therefore be a string literal. What
// is stored is a bare pointer, later read as a terminated C string.
#define RU(s) (u8##s##_w1251).data()

// The code is the index, so rows must stay in order without gaps. Both texts of a row need the
// same conversions in the same order, because one argument list formats either of them and the
// number of arguments is counted in the English text.
const ErrorTextRow ErrorTexts[60] = {
    {0, "Message format error.", RU("Ошибка форматирования сообщения.")},
    {1, "Start() is not completed.", RU("Start() не завершен.")},
    {2, "Log file \"%s\" open error %u.", RU("Ошибка открытия файла протокола \"%s\": %u.")},
    {3, "Library stopped.", RU("Библиотека остановлена.")},
    {4, "Out of connecting schedule.", RU("Вне расписания подключения.")},
    {5, "Connection to server failed.", RU("Ошибка соединения с сервером.")},
    {6, "Loading market data.", RU("Не загружены рыночные данные.")},
    {7, "Reconnecting.", RU("Переподключение.")},
    {8, "Invalid parameter '%s'.", RU("Неверное значение параметра '%s'.")},
    {9, "No connection to server.", RU("Нет соединения с сервером.")},
    {10, "Invalid parameters '%s' and/or '%s'.", RU("Неверные значения параметров '%s' и/или '%s'.")},
    {11, "Illegal combination of parameters '%s' and '%s'.", RU("Недопустимое сочетание параметров '%s' и '%s'.")},
    {12, "Client can not trade the instrument.", RU("Клиент не может торговать инструментом.")},
    {13, "Unknown Union code.", RU("Неизвестный код юниона.")},
    {14, "Client does not belong to the union.", RU("Клиент не входит в юнион.")},
    {15, "There's no suitable trade account.", RU("Нет подходящего торгового счета.")},
    {16, "Ambiguous trade account, the client code should be specified explicitly.",
     RU("Неоднозначный торговый счет, код клиента должен быть указан явно.")},
    {17, "Unknown client code.", RU("Неизвестный код клиента.")},
    {18, "Unknown Union code", RU("Неизвестный код юниона.")},
    {19, "Client and/or union should be specified.", RU("Должен быть указан клиент и/или юнион.")},
    {20, "Invalid value of parameter 'dPrice' for market order.",
     RU("Неверное значение параметра 'dPrice' для рыночной заявки.")},
    {21, "Client has no access.", RU("У клиента нет доступа.")},
    {22, "Transactions unavailable for this instrument.", RU("Транзакции по данному инструменту недоступны.")},
    {23, "Invalid value of parameter '%s' for this instrument.",
     RU("Неверное значение параметра '%s' для данного инструмента.")},
    {24, "Invalid value of parameter '%s' - too many significant digits in fractional part.",
     RU("Неверное значение параметра '%s' - слишком много значащих цифр в дробной части.")},
    {25, "Invalid value of parameter '%s' - illegal price step.",
     RU("Неверное значение параметра '%s' - недопустимый шаг цены.")},
    {26, "Invalid value of parameter '%s' - illegal step for this price.",
     RU("Неверное значение параметра '%s' - недопустимый шаг для данной цены.")},
    {27, "Parameter '%s' invalid value - instrument '%.33s'.",
     RU("Неверное значение параметра '%s' - инструмент '%.33s'.")},
    {28, "Union not found.", RU("Юнион не найден.")},
    {29, "Invalid values of parameters '%s' / '%s' / '%s'.", RU("Неверные значения параметров '%s' / '%s' / '%s'.")},
    {30, "Invalid values of parameters '%s' / '%s'.", RU("Неверные значения параметров '%s' / '%s'.")},
    {31, "Invalid transaction type for this instrument.", RU("Неверный тип транзакции для данного инструмента.")},
    {32, "Invalid value of parameter '%s' for this transaction.",
     RU("Неверное значение параметра '%s' для данной транзакции.")},
    {33, "Parameters 'szOldPWD' and 'szNewPWD', 'byOldTM' and 'byNewTM' are equal.",
     RU("Параметры 'szOldPWD' и 'szNewPWD', 'byOldTM' и 'byNewTM' совпадают.")},
    {34, "Invalid password/TM.", RU("Неверный пароль/TM.")},
    {35, "Invalid request for this server.", RU("Неверный запрос для данного сервера.")},
    {36, "Invalid request format.", RU("Неверный формат запроса.")},
    {37, "Order is cancelled", RU("Заявка отменена")},
    {38, "Order timed out.", RU("Время действия заявки истекло.")},
    {39, "Order rejected by Broker.", RU("Отклонено Брокером")},
    {40, "Order rejected by Exchange.", RU("Отклонено Биржей.")},
    {41, "Order watching period is over.", RU("Истек срок выставления заявки.")},
    {42, "Order is cancelled.", RU("Заявка снята.")},
    {43, "SL: protection time.", RU("SL: защитное время.")},
    {44, "SL executed.", RU("SL исполнен.")},
    {45, "TP: protection time.", RU("TP: защитное время.")},
    {46, "TP executed.", RU("TP исполнен.")},
    {47, "TP: correction mode.", RU("TP: режим коррекции.")},
    {48, "Awaiting for linked order.", RU("Ожидание связанной заявки.")},
    {49, "TP: correction mode, protection time.", RU("TP: режим коррекции, защитное время.")},
    {50, "Undetermined order state.", RU("Статус заявки не определен.")},
    {51, "Order rejected by Partner", RU("Заявка отклонена Партнером.")},
    {52, "Not activated yet.", RU("Не наступило время активации.")},
    {53, "Order cancelled by Exchange.", RU("Заявка снята Биржей.")},
    {54, "Inactive order.", RU("Неактивная заявка.")},
    {55, "Cancel order request failed (timed out in gateway).",
     RU("Запрос на снятие данной заявки не был передан на Биржу за отведенное время.")},
    {56, "No data.", RU("Нет данных.")},
    {57, "Union '%s': category %d not found.", RU("Юнион '%s': Юникат %d не найден.")},
    {58, "Union '%s' category %d: URT %d not found.", RU("Юнион '%s' Юникат %d: Шаблон %d не найден.")},
    {59, "Client '%s' category %d: UT %d not found.", RU("Клиент '%s' Маркат %d: Шаблон %d не найден.")},
};

const ErrorTextRow* FindErrorText(uint32_t code) { return code < kErrorTextCount ? &ErrorTexts[code] : nullptr; }

// ---- CErrorMessage --------------------------------------------------------------

CErrorMessage::CErrorMessage(char* buffer, int32_t mode, uint32_t code, ...) {
    SetUp(buffer, mode);
    // Code 0 only prepares an empty message here; the general text in row 0 is not written. Init,
    // in contrast, formats code 0 like any other.
    if (code != 0) {
        va_list args;
        va_start(args, code);
        FormatV(code, mode, args);
        va_end(args);
    }
}

// Makes the message empty and settles where it lives. A caller's buffer must hold
// kErrorMessageSize characters, since the appending code relies on that size, and must outlive the
// use of this object. An own buffer is allocated once and reused by later calls, but is released
// when a caller's buffer takes over.
void CErrorMessage::SetUp(char* buffer, int32_t mode) {
    languageMode = mode;
    if (buffer) {
        m_own.reset();
        text = buffer;
        ownsText = false;
    } else {
        if (!m_own) m_own = std::make_unique<char[]>(kErrorMessageSize);
        text = m_own.get();
        ownsText = true;
    }
    text[0] = '\0';
    length = 0;
}

// Starts the message afresh. No arguments are handed on to Format, so the text of this code must
// contain no conversions.
CErrorMessage& CErrorMessage::Init(uint32_t code, char* buffer, int32_t mode) {
    SetUp(buffer, mode);
    Format(code, mode);
    return *this;
}

// Appends to whatever the message already holds, since only SetUp clears it: two calls in a row
// leave two messages, one behind the other.
int32_t CErrorMessage::Format(uint32_t code, int32_t mode, ...) {
    va_list args;
    va_start(args, mode);
    const int32_t r = FormatV(code, mode, args);
    va_end(args);
    return r;
}

void CErrorMessage::Append(std::string_view s) {
    // One place is kept for the terminator. As length never exceeds kErrorMessageSize - 1, the
    // subtraction cannot go below zero; a full buffer gives room 0 and nothing is added.
    const size_t room = kErrorMessageSize - 1 - size_t(length);
    const size_t n = std::min(room, s.size());
    std::memcpy(text + length, s.data(), n);
    length += int32_t(n);
    text[length] = '\0';
}

// Consumes args, so a caller that formats twice needs a copy of the list. On failure length is
// unchanged and the partial output is cut off; on success written tells how many characters were
// really stored.
bool CErrorMessage::AppendFormatted(const char* format, va_list args, int32_t& written) {
    const size_t room = kErrorMessageSize - size_t(length);
    const int n = std::vsnprintf(text + length, room, format, args);
    if (n < 0) {
        text[length] = '\0';
        return false;
    }
    // vsnprintf reports the untruncated length. Adding that to length would put the end of the
    // message beyond the buffer.
    written = int32_t(std::min<size_t>(size_t(n), room - 1));  // cut to the buffer
    length += written;
    return true;
}

// Throws away what has been written, including a finished English part, and starts over with the
// number and the text of row 0. A colon marks an unknown code: 75 gives "75:Message format
// error.", while a known code whose formatting failed has none.
void CErrorMessage::Fallback(uint32_t code, bool colon, bool english) {
    char number[16];
    std::snprintf(number, sizeof number, colon ? "%u:" : "%u", code);
    length = 0;
    text[0] = '\0';
    Append(number);
    Append(english ? ErrorTexts[0].english : ErrorTexts[0].russian);
}

// Mode 1 writes English, mode 2 English and then Russian, and any other value Russian alone. The
// result counts just the table text, without the prefix and the separator: code 3 in mode 1 writes
// "{3} Library stopped.", 20 characters, and returns 16. After a fallback the whole length is
// returned instead.
int32_t CErrorMessage::FormatV(uint32_t code, int32_t mode, va_list args) {
    if (mode != 1 && mode != 2) mode = 0;
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "{%u} ", code);
    int32_t tableChars = 0;
    va_list again;
    // The English pass uses up args, so the Russian pass works on a copy taken beforehand. Each
    // return path has to end that copy once.
    va_copy(again, args);
    const ErrorTextRow* row = FindErrorText(code);

    if (mode == 1 || mode == 2) {
        Append(prefix);
        if (!row) {
            va_end(again);
            Fallback(code, true, true);
            return length;
        }
        int32_t n = 0;
        if (!AppendFormatted(row->english, args, n)) {
            va_end(again);
            Fallback(code, false, true);
            return length;
        }
        tableChars += n;
        if (mode == 1) {
            va_end(again);
            return tableChars;
        }
        // A form feed separates the two languages, and the prefix is not repeated after it.
        Append("\x0C");
    } else {
        Append(prefix);
    }
    // Modes 1 and 2 have already returned for a missing row, so this is reached without one only
    // in mode 0.
    if (!row) {
        va_end(again);
        Fallback(code, true, mode == 2);
        return length;
    }
    int32_t n = 0;
    const bool ok = AppendFormatted(row->russian, again, n);
    va_end(again);
    // In mode 2 a failure here also discards the English half, and the general text is then the
    // English one.
    if (!ok) {
        Fallback(code, false, mode == 2);
        return length;
    }
    return tableChars + n;
}

// ---- language selection and resources --------------------------------------------

const char* SelectLanguageText(const char* russian, int32_t code, const char* english) {
    // English needs three things: a positive code, a language switch other than 0 and a text that
    // is not empty. Otherwise the Russian text is returned, with "" in place of null, so the
    // result is never null.
    if (code > 0 && LanguageSwitch.load(std::memory_order_relaxed) != 0 && english && *english) return english;
    return russian ? russian : "";
}

namespace {

struct ResourceRow {
    uint32_t id;
    const char* text;
};

// The library's string table (Russian), ascending by id.
const ResourceRow kResourceTexts[] = {
    {30012, RU("Ошибка инициализации TCP/IP протокола (WSA101)")},
    {30015, RU("Ошибка IOCTL.")},
    {30016, RU("Ошибка SetSockOpt.")},
    {30017, RU("Прокси-сервер недоступен.")},
    {30018, RU("Прокси: ошибка Send.")},
    {30019, RU("Прокси: ошибка Receive.")},
    {30020, RU("Прокси: некорректная версия.")},
    {30021, RU("Прокси: запрос отклонен.")},
    {30022, RU("Прокси: данный тип авторизации не поддерживается.")},
    {30023, RU("Прокси: ошибка авторизации.")},
    {30024, RU("Прокси: внутренняя ошибка.")},
    {30025, RU("Прокси: соединение запрещено.")},
    {30026, RU("Прокси: указанная сеть недоступна.")},
    {30027, RU("Прокси: указанный сервер недоступен.")},
    {30028, RU("Прокси: указанный сервер в соединении отказал.")},
    {30029, RU("Прокси: истекло время ожидания ответа от указанного сервера.")},
    {30030, RU("Прокси: неверная команда.")},
    {30031, RU("Прокси: неверный адрес.")},
};

}  // namespace

const char* FindResourceText(uint32_t resourceId) {
    // The binary search finds the first id not below the wanted one, hence the equality test:
    // 30013 is not in the table, the search stops at 30015, and the answer is null.
    auto it = std::lower_bound(std::begin(kResourceTexts), std::end(kResourceTexts), resourceId,
                               [](const ResourceRow& r, uint32_t id) { return r.id < id; });
    return it != std::end(kResourceTexts) && it->id == resourceId ? it->text : nullptr;
}

const char* LoadResourceTextSelect(uint32_t resourceId, int32_t code, const char* english) {
    // Per thread, so a text in use on one thread is not overwritten by another.
    thread_local std::string scratch;
    const char* found = FindResourceText(resourceId);
    // An unknown id becomes an empty text. The Russian result points into scratch and lasts until
    // the next call on this thread; an English result is the caller's own pointer.
    scratch = found ? found : "";
    return SelectLanguageText(scratch.c_str(), code, english);
}

std::string ErrorCodeText(uint32_t code) {
    CErrorMessage m;
    // The switch doubles as the message mode: 0 gives Russian, 1 English, 2 both.
    m.Init(code, nullptr, int32_t(LanguageSwitch.load(std::memory_order_relaxed)));
    return std::string(m.Text(), size_t(m.Length()));
}

// Names count from the left: without first, second is ignored as well.
std::string ErrorCodeText(uint32_t code, const char* first, const char* second) {
    // The explicit empty list selects the overload that fills missing arguments with empty
    // strings, not the one that takes a code alone.
    if (!first) return ErrorCodeText(code, std::initializer_list<const char*>{});
    if (!second) return ErrorCodeText(code, {first});
    return ErrorCodeText(code, {first, second});
}

// Counts the conversions in the English text, so that a caller knows how many arguments to supply.
// "%%" prints a percent sign and takes none; "%.33s" counts as one, so code 27 gives 2. An unknown
// code gives 0.
int ErrorTextConversionCount(uint32_t code) {
    const ErrorTextRow* row = FindErrorText(code);
    if (!row) return 0;
    int count = 0;
    for (const char* p = row->english; *p; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        ++count;
    }
    return count;
}

// Supplies at least as many arguments as the text has conversions, up to three, so that formatting
// does not read arguments nobody passed. Code 10 with a single name needs two, so the second is
// "". Arguments are passed as strings, which suits texts whose conversions are "%s".
std::string ErrorCodeText(uint32_t code, std::initializer_list<const char*> names) {
    std::array<const char*, 3> given{"", "", ""};
    const std::size_t needed = std::min<std::size_t>(std::size_t(ErrorTextConversionCount(code)), given.size());
    std::size_t i = 0;
    for (const char* name : names) {
        // Names beyond the third are dropped, and a null name becomes an empty string.
        if (i == given.size()) break;
        given[i++] = name ? name : "";
    }
    // Passing more names than the text uses does no harm, as printf ignores surplus arguments.
    const std::size_t count = std::max(needed, i);
    const auto mode = int32_t(LanguageSwitch.load(std::memory_order_relaxed));
    // Code 0 sets up the buffer without writing, so the Format call below starts from an empty
    // message.
    CErrorMessage m(nullptr, mode, 0);
    // A variadic call needs its number of arguments fixed in the source, hence one call for each
    // count.
    switch (count) {
        case 0: m.Format(code, mode); break;
        case 1: m.Format(code, mode, given[0]); break;
        case 2: m.Format(code, mode, given[0], given[1]); break;
        default: m.Format(code, mode, given[0], given[1], given[2]); break;
    }
    return std::string(m.Text(), size_t(m.Length()));
}

std::string RejectReasonText(int32_t resultCode, const char* serverText) {
    // Code 30 carries the server's own reason; without one, the general text.
    if (resultCode == 30 && serverText && *serverText) return serverText;
    return ErrorCodeText(36);
}

// Stores the formatted text in out and returns true if it fits in 1023 characters. A longer one is
// not cut but treated as a failure, like a null format: out then gets an error heading, the format
// string itself with nothing filled in, and "...".
bool FormatToVariant(std::string& out, const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int n = format ? std::vsnprintf(buffer, sizeof buffer, format, args) : -1;
    va_end(args);
    if (n >= 0 && n <= 1023) {
        out.assign(buffer, size_t(n));
        return true;
    }
    out = SelectLanguageText(RU("Ошибка форматирования строки:"), 1, "String format error:");
    const std::string_view fmt = format ? format : "";
    // Heading and format together stay within 1019 characters, so with the three dots the text is
    // at most 1022 long.
    const size_t room = out.size() < 1019 ? 1019 - out.size() : 0;
    out.append(fmt.substr(0, room));
    out += "...";
    return false;
}

}  // namespace qxa
