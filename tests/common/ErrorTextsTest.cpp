/*
 * Checks the client-visible error texts: the bilingual table itself, the message object that
 * formats an entry into a buffer, and the helpers that choose a language or fill in parameter
 * names. Russian texts are stored in code page 1251 and converted to UTF-8 only for comparison.
 * The table is indexed directly by code, and both languages of an entry are formatted with the
 * same arguments, so their placeholders must agree. The remaining tests pin down what happens with
 * unknown codes, missing arguments and texts that exceed a buffer.
 */
#include <gtest/gtest.h>

#include <climits>
#include <regex>
#include <string>
#include <vector>

#include "common/ErrorTexts.h"
#include "platform/CodePage.h"

using namespace qxa;

using platform::Cp1251ToUtf8;

namespace {

// Holds the process-wide language for one block and puts the former value back, so a test cannot
// change the language for those that follow.
struct LanguageScope {
    explicit LanguageScope(uint32_t v) : saved(LanguageSwitch.load()) { LanguageSwitch = v; }
    ~LanguageScope() { LanguageSwitch = saved; }
    uint32_t saved;
};

std::string Utf8(const std::string& s) { return Cp1251ToUtf8(s); }

// Lists a format's conversions in order, with flags, width and precision: code 57 gives %s and %d,
// code 27 gives %s and %.33s. A quoted or punctuated placeholder is found just the same, because
// only the conversion is matched.
std::vector<std::string> Conversions(const char* format) {
    static const std::regex conv("%[-+ #0]*[0-9]*(\\.[0-9]+)?[a-zA-Z]");
    std::vector<std::string> out;
    // The iterator keeps referring to this string while it searches, so the copy has to live until
    // the loop ends.
    std::string s(format);
    for (std::sregex_iterator it(s.begin(), s.end(), conv), end; it != end; ++it) out.push_back(it->str());
    return out;
}

}  // namespace

// The English texts of all 60 codes, as the client sees them.
TEST(ErrorTexts, EnglishTableAndRussianPlaceholders) {
    // Punctuation counts: codes 37 and 42, like 13 and 18, differ only by the full stop, and the
    // comparison is exact.
    const char* english[60] = {"Message format error.",
                               "Start() is not completed.",
                               "Log file \"%s\" open error %u.",
                               "Library stopped.",
                               "Out of connecting schedule.",
                               "Connection to server failed.",
                               "Loading market data.",
                               "Reconnecting.",
                               "Invalid parameter '%s'.",
                               "No connection to server.",
                               "Invalid parameters '%s' and/or '%s'.",
                               "Illegal combination of parameters '%s' and '%s'.",
                               "Client can not trade the instrument.",
                               "Unknown Union code.",
                               "Client does not belong to the union.",
                               "There's no suitable trade account.",
                               "Ambiguous trade account, the client code should be specified explicitly.",
                               "Unknown client code.",
                               "Unknown Union code",
                               "Client and/or union should be specified.",
                               "Invalid value of parameter 'dPrice' for market order.",
                               "Client has no access.",
                               "Transactions unavailable for this instrument.",
                               "Invalid value of parameter '%s' for this instrument.",
                               "Invalid value of parameter '%s' - too many significant digits in fractional part.",
                               "Invalid value of parameter '%s' - illegal price step.",
                               "Invalid value of parameter '%s' - illegal step for this price.",
                               "Parameter '%s' invalid value - instrument '%.33s'.",
                               "Union not found.",
                               "Invalid values of parameters '%s' / '%s' / '%s'.",
                               "Invalid values of parameters '%s' / '%s'.",
                               "Invalid transaction type for this instrument.",
                               "Invalid value of parameter '%s' for this transaction.",
                               "Parameters 'szOldPWD' and 'szNewPWD', 'byOldTM' and 'byNewTM' are equal.",
                               "Invalid password/TM.",
                               "Invalid request for this server.",
                               "Invalid request format.",
                               "Order is cancelled",
                               "Order timed out.",
                               "Order rejected by Broker.",
                               "Order rejected by Exchange.",
                               "Order watching period is over.",
                               "Order is cancelled.",
                               "SL: protection time.",
                               "SL executed.",
                               "TP: protection time.",
                               "TP executed.",
                               "TP: correction mode.",
                               "Awaiting for linked order.",
                               "TP: correction mode, protection time.",
                               "Undetermined order state.",
                               "Order rejected by Partner",
                               "Not activated yet.",
                               "Order cancelled by Exchange.",
                               "Inactive order.",
                               "Cancel order request failed (timed out in gateway).",
                               "No data.",
                               "Union '%s': category %d not found.",
                               "Union '%s' category %d: URT %d not found.",
                               "Client '%s' category %d: UT %d not found."};
    for (uint32_t code = 0; code < 60; ++code) {
        SCOPED_TRACE(code);
        // Other code reads the table by position, so an entry inserted or moved out of order would
        // pair codes with the wrong texts. The ASSERT ends the test at the first such slip.
        ASSERT_EQ(ErrorTexts[code].code, code);
        EXPECT_STREQ(ErrorTexts[code].english, english[code]);
        // Both languages receive the same argument list. If one had %d where the other has %s,
        // formatting would read a number as a pointer, so kinds and order must match, not just the
        // count.
        EXPECT_EQ(Conversions(ErrorTexts[code].russian), Conversions(english[code]));
        EXPECT_GT(std::string(ErrorTexts[code].russian).size(), 3u);
    }
}

// Wording is compared for the listed codes only; the previous test covers the other Russian texts
// by their placeholders and a minimum length.
TEST(ErrorTexts, RussianTextsOfTheOrderStates) {
    const std::pair<uint32_t, const char*> rows[] = {
        {0, "Ошибка форматирования сообщения."},
        {6, "Не загружены рыночные данные."},
        {18, "Неизвестный код юниона."},
        {36, "Неверный формат запроса."},
        {37, "Заявка отменена"},
        {38, "Время действия заявки истекло."},
        {39, "Отклонено Брокером"},
        {40, "Отклонено Биржей."},
        {41, "Истек срок выставления заявки."},
        {42, "Заявка снята."},
        {43, "SL: защитное время."},
        {44, "SL исполнен."},
        {45, "TP: защитное время."},
        {46, "TP исполнен."},
        {47, "TP: режим коррекции."},
        {48, "Ожидание связанной заявки."},
        {49, "TP: режим коррекции, защитное время."},
        {50, "Статус заявки не определен."},
        {51, "Заявка отклонена Партнером."},
        {52, "Не наступило время активации."},
        {53, "Заявка снята Биржей."},
        {54, "Неактивная заявка."},
        {55, "Запрос на снятие данной заявки не был передан на Биржу за отведенное время."},
        {57, "Юнион '%s': Юникат %d не найден."},
        {58, "Юнион '%s' Юникат %d: Шаблон %d не найден."},
        {59, "Клиент '%s' Маркат %d: Шаблон %d не найден."}};
    for (const auto& [code, ru] : rows) EXPECT_EQ(Utf8(ErrorTexts[code].russian), ru) << code;
}

struct ModeCase {
    uint32_t code;
    int32_t mode;
    const char* arg;
    const char* expected;  // UTF-8
};

TEST(ErrorMessage, ModesAndFallbacks) {
    // Mode 0 writes Russian, 1 English, and 2 English then Russian with a form feed between. A
    // known code is put in braces; an unknown one such as 77 gives "77:" and the general format
    // error, in Russian for mode 0 and in English alone otherwise. The \x0C escape ends correctly
    // because a Cyrillic letter follows; a Latin A to F would be read as part of it.
    const ModeCase cases[] = {
        {24, 1, "price", "{24} Invalid value of parameter 'price' - too many significant digits in fractional part."},
        {8, 2, "qty", "{8} Invalid parameter 'qty'.\x0CНеверное значение параметра 'qty'."},
        {8, 0, "qty", "{8} Неверное значение параметра 'qty'."},
        {77, 0, "x", "77:Ошибка форматирования сообщения."},
        {77, 2, "x", "77:Message format error."},
        {77, 1, "x", "77:Message format error."},
        {42, 0, nullptr, "{42} Заявка снята."},
    };
    for (const auto& c : cases) {
        // With a null buffer the object provides its own storage, which Text then returns.
        CErrorMessage m(nullptr, c.mode, c.code, c.arg);
        EXPECT_EQ(Utf8(m.Text()), c.expected) << c.code << "/" << c.mode;
        // Length counts code page bytes, one per character, so it is compared with the raw text
        // and not with the longer UTF-8 form.
        EXPECT_EQ(size_t(m.Length()), std::string(m.Text()).size());
    }
}

TEST(ErrorMessage, FormatCountsTableCharactersAndAppends) {
    char buffer[kErrorMessageSize];
    // Code 0 in the constructor writes nothing, leaving an empty buffer to which Format can add.
    CErrorMessage m(buffer, 1, 0);
    EXPECT_EQ(m.Length(), 0);
    // The answer is 16, the length of the text alone, although the buffer also receives "{3} ".
    EXPECT_EQ(m.Format(3, 1), int32_t(std::string("Library stopped.").size()));
    const int32_t n = m.Format(8, 2, "a");
    // The Russian template loses the two characters of %s and gains the one of "a". That makes 22
    // + 32 = 54; neither the "{8} " prefix nor the form feed is counted.
    EXPECT_EQ(
        n, int32_t(std::string("Invalid parameter 'a'.").size() + std::string(ErrorTexts[8].russian).size() - 2 + 1));
    EXPECT_EQ(Utf8(buffer), "{3} Library stopped.{8} Invalid parameter 'a'.\x0CНеверное значение параметра 'a'.");
    // An unknown code replaces everything with the fallback and answers the new length.
    EXPECT_EQ(m.Format(60, 1), int32_t(std::string("60:Message format error.").size()));
    EXPECT_STREQ(buffer, "60:Message format error.");
}

TEST(ErrorMessage, LongArgumentsAreCutToTheBuffer) {
    const std::string huge(5000, 'x');
    CErrorMessage m(nullptr, 2, 8, huge.c_str());
    // Length reports what was stored, not what formatting would have needed. One byte of the
    // buffer stays reserved for the terminator.
    EXPECT_EQ(m.Length(), int32_t(kErrorMessageSize - 1));
    EXPECT_EQ(std::string(m.Text()).size(), kErrorMessageSize - 1);
    CErrorMessage m2(nullptr, 0, 0);
    // Init fills an object that was constructed empty, and its own mode applies: the text is
    // English although the constructor was given mode 0.
    m2.Init(36, nullptr, 1);
    EXPECT_STREQ(m2.Text(), "{36} Invalid request format.");
}

TEST(ErrorTexts, SelectLanguageText) {
    {
        LanguageScope en(1);
        EXPECT_STREQ(SelectLanguageText("ru", 5, "en"), "en");
        EXPECT_STREQ(SelectLanguageText("ru", 0, "en"), "ru");  // code 0: always Russian
        // An English text that is empty or null falls back to Russian, so an untranslated message
        // never appears blank.
        EXPECT_STREQ(SelectLanguageText("ru", 5, ""), "ru");
        EXPECT_STREQ(SelectLanguageText("ru", 5, nullptr), "ru");
    }
    // The English scope has ended with its block, so this one saves the value from before the
    // test.
    LanguageScope ru(0);
    EXPECT_STREQ(SelectLanguageText("ru", 5, "en"), "ru");
    EXPECT_EQ(Utf8(LoadResourceTextSelect(30017, 1, "Proxy unavailable.")), "Прокси-сервер недоступен.");
    // An id without a resource gives an empty string; the English text passed in is not used as a
    // substitute when Russian is selected.
    EXPECT_STREQ(LoadResourceTextSelect(4242, 0, "x"), "");
}

TEST(ErrorTexts, FormatToVariantLimit) {
    LanguageScope en(1);
    std::string out;
    // 1023 characters are the longest result accepted; one more fails.
    const std::string fits(1023, 'a');
    EXPECT_TRUE(FormatToVariant(out, "%s", fits.c_str()));
    EXPECT_EQ(out, fits);
    const std::string over(1024, 'a');
    EXPECT_FALSE(FormatToVariant(out, "%s", over.c_str()));
    // On failure the output is replaced by an error text quoting the format itself, not the
    // arguments, so its %s is literal. It must not be used as a format again.
    EXPECT_EQ(out, "String format error:%s...");
    // A format already too long by itself takes the same path, and the report still quotes the
    // short outer format.
    const std::string longFormat(3000, 'f');
    EXPECT_FALSE(FormatToVariant(out, "%s%s", longFormat.c_str(), "x"));
    EXPECT_EQ(out, "String format error:%s%s...");
}

// A text's conversions each get a name: those the caller gave, the empty text
// for the rest, so that a call with too few never reads past its arguments.
TEST(ErrorCodeText, EveryConversionGetsANameOrTheEmptyText) {
    const LanguageScope english(1);
    // The counts come from the texts: code 10 names two parameters, 29 three, and 22 none.
    EXPECT_EQ(ErrorTextConversionCount(10), 2);
    EXPECT_EQ(ErrorTextConversionCount(29), 3);
    EXPECT_EQ(ErrorTextConversionCount(22), 0);
    EXPECT_EQ(ErrorCodeText(10, {"szSecBoard", "szSecCode"}),
              "{10} Invalid parameters 'szSecBoard' and/or 'szSecCode'.");
    // One name for two conversions leaves the second quoted text empty, and a bare string behaves
    // like a list of one.
    EXPECT_EQ(ErrorCodeText(10, {"szSecBoard"}), "{10} Invalid parameters 'szSecBoard' and/or ''.");
    EXPECT_EQ(ErrorCodeText(10, "szSecBoard"), "{10} Invalid parameters 'szSecBoard' and/or ''.");
    // A null name prints as empty too, so it looks the same as the two names that were not given.
    EXPECT_EQ(ErrorCodeText(29, {nullptr}), "{29} Invalid values of parameters '' / '' / ''.");
}
