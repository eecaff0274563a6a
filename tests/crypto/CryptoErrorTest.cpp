/*
 * Checks how cQCError turns a numeric code into a record of code, function name, step name and
 * message text. Texts are kept in code page 1251, so the helpers convert them to UTF-8 before they
 * are compared with the literals here. The last test walks the code range directly through
 * ErrorCodeText, without a record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "crypto/CryptoError.h"
#include "platform/CodePage.h"

using namespace qxa;

using namespace QCRYPTO;

namespace {
std::string Utf8(const char* cp1251) { return platform::Cp1251ToUtf8(cp1251); }

std::string TextOf(uint32_t code) {
    cQCError e;
    e.set("cQTest::op", "step", code);
    return Utf8(e.text);
}
}  // namespace

// One code from every range and the range edges.
TEST(cQCError, EveryRangeGivesItsText) {
    // An empty string means that the code has no text, as for 0x2000000E or for QC_SSL_BASE + 33,
    // one past the SslPro range. An unassigned code inside a library's range gets that library's
    // general message instead, as QC_MP_BASE + 25 and QC_SSL_BASE + 13 show.
    const struct {
        uint32_t code;
        const char* text;
    } rows[] = {
        {0x20000001, "Нет главного крипто-контекста"},
        {0x2000000A, "Функция не реализована для данного типа криптопровайдера"},
        {0x2000000D, "Выходной буфер SSL содержит данные (пакет) для чтения"},
        {0x2000000F, "Невозможно загрузить \"mespro.dll\""},
        {0x20000012, "Невозможно получить адрес процедуры из \"sslpro.dll\""},
        {0x2000000E, ""},
        {QC_MP_BASE + 0, "Неизвестная ошибка библиотеки Message Pro"},
        {QC_MP_BASE + 2, "Невозможно получить сертификат CA"},
        {QC_MP_BASE + 13, "Ошибка в формате поля сертификата \"NotBefore\""},
        {QC_MP_BASE + 23, "Сертификат отменен"},
        {QC_MP_BASE + 25, "Неизвестная ошибка библиотеки Message Pro"},
        {QC_MP_BASE + 201, "Ошибка при выводе параметров сертификата"},
        {QC_MP_BASE + 256, "Неизвестная ошибка библиотеки Message Pro"},
        {QC_SSL_BASE + 1, "SPRO_ERROR_SSL"},
        {QC_SSL_BASE + 3, "SPRO_ERROR_WANT_WRITE"},
        {QC_SSL_BASE + 7, "SPRO_ERROR_INVALID_RECORD_FORMAT"},
        {QC_SSL_BASE + 13, "Неизвестная ошибка библиотеки SslPro"},
        {QC_SSL_BASE + 32, "Неизвестная ошибка библиотеки SslPro"},
        {0x80090015, "Неверный открытый ключ крипторовайдера"},
        {NTE_BAD_DATA, "Bad Data."},
        {ERROR_MORE_DATA, "More data is available."},
        {QC_SSL_BASE + 33, ""},
        {0x12345678, ""},
    };
    for (const auto& r : rows) EXPECT_EQ(TextOf(r.code), r.text) << std::hex << r.code;
}

TEST(cQCError, CutsNamesAndTakesLastErrorForCodeZero) {
    cQCError e;
    const std::string longName(70, 'f'), longStep(80, 'w');
    // Set beforehand because code 0 tells set to fetch the thread's last error.
    SetLastError(NTE_BAD_DATA);
    e.set(longName.c_str(), longStep.c_str(), 0);
    EXPECT_EQ(e.code, NTE_BAD_DATA);
    // Of 70 characters 63 remain, which with the terminator fill 64 bytes.
    EXPECT_EQ(std::string(e.func), longName.substr(0, 63));
    EXPECT_EQ(std::string(e.what), longStep.substr(0, 63));
    EXPECT_EQ(std::string(e.text), "Bad Data.");

    // A code without a text empties the text an earlier failure left.
    e.set("a", "b", 0x2000000E);
    EXPECT_STREQ(e.text, "");
    EXPECT_EQ(e.code, 0x2000000Eu);
    e.reset();
    EXPECT_EQ(e.code, 0u);
    // Reset clears the code but leaves the function name in place.
    EXPECT_STREQ(e.func, "a");
}

// Every text fits the 255 characters of the record.
TEST(cQCError, NoTextExceedsTheRecord) {
    for (uint32_t code = 0x20000000; code < 0x20000140; ++code) ASSERT_LT(ErrorCodeText(code).size(), 256u) << code;
}
