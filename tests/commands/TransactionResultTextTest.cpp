#include "commands/TransactionResultText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "model/TradeCodes.h"
#include "platform/CodePage.h"

using namespace qxa;

namespace {

constexpr const char* kPrefix = "Subbroker constrain: ";

std::string Text(uint8_t status, uint8_t subbroker, int64_t a, int64_t b, const char* server = nullptr,
                 uint8_t decimals = 0) {
    std::string out = "left over";
    GetTransactionResultText(out, status, subbroker, a, b, server, decimals);
    return platform::Cp1251ToUtf8(out);
}

struct StatusCase {
    uint8_t status;
    int64_t a;
    int64_t b;
    const char* text;           // subbroker flag off
    const char* subbrokerText;  // flag on; null: the prefix and `text`
};

// The figures differ from row to row so that a swapped or misread figure shows.
const StatusCase kStatuses[] = {
    {1, 0, 0, "Клиент не допущен к торгам.", "Ограничения субброкера:\nсубброкер не допущен к торгам."},
    {2, 0, 0, "Трейдер не допущен к торгам.", nullptr},
    {3, 0, 0, "Клиент не обслуживается данным Трейдером.", nullptr},
    {4, 0, 0, "Сделки с собой запрещены.", nullptr},
    {5, 0, 0, "Попытка снять несуществующую заявку.", nullptr},
    {6, 0, 0, "Транзакции не разрешены.", nullptr},
    {7, 12345, 9, "Не хватает средств по обеспечению в сумме: 123.45",
     "Ограничения субброкера:\nне хватает средств по обеспечению в сумме 123.45."},
    {8, 150000, 3, "Не хватает денежных средств - 1500.0\n(макс. допустимое количество - 3 лот.).", nullptr},
    {9, 7, 250, "Не хватает собственных бумаг - 250 штук\n(макс. допустимое количество - 7 лот.).", nullptr},
    {10, 0, 0, "Недопустимые символы \",\" и || в примечании.", nullptr},
    {11, 0, 0, "Условная заявка выставляется на биржу.\nВ случае неуспешного выставления данная заявка будет снята.",
     nullptr},
    {12, 0, 0, "Неверный формат запроса.", "Неверный формат запроса."},
    {13, 0, 0, "По данному инструменту торги не проводятся.", nullptr},
    {14, 0, 0, "Обработка предыдущей заявки данного клиента не завершена.", nullptr},
    {15, 0, 0, "Клиент имеет обязательства по переносу позиций.", nullptr},
    {16, 1230, 5000000000,
     "Превышен индивидуальный лимит денежного кредита - 12.3\n(макс. допустимое количество - 5000000000 лот.).",
     nullptr},
    {17, 4, 10, "Превышен индивидуальный лимит коротких позиций - 10 штук\n(макс. допустимое количество - 4 лот.).",
     nullptr},
    {18, -250, 0, "Превышен общий лимит денежного кредита - -2.5\n(макс. допустимое количество - 0 лот.).", nullptr},
    {19, 0, 6000000000,
     "Превышен общий лимит коротких позиций - 6000000000 штук\n(макс. допустимое количество - 0 лот.).", nullptr},
    {20, 5, 2,
     "Не хватает собственных денег и индивидуального лимита\nдля обеспечения остающихся заявок на покупку в сумме "
     "0.05\n(макс. допустимое количество - 2 лот.).\nЧтобы воспользоваться общим лимитом денежного кредита \nснимите "
     "все активные заявки на покупку.",
     nullptr},
    {21, 1, 99,
     "Не хватает собственных бумаг и индивидуального лимита\nдля обеспечения остающихся заявок на продажу - 99 "
     "штук\n(макс. допустимое количество - 1 лот.).\nЧтобы воспользоваться общим лимитом коротких позиций \nснимите "
     "активные заявки на продажу по данному инструменту.",
     nullptr},
    {22, 0, 0, "По данному финансовому инструменту\nброкер принимает только лимитированные заявки .", nullptr},
    {23, 1234500, 0, "Минимальная цена продажи на данный момент - 1234500", nullptr},
    {24, -77, 0, "Максимальная цена покупки на данный момент - -77", nullptr},
    {25, 0, 0, "В данный момент клиенту не разрешено удерживать позицию.",
     "Ограничения субброкера:\nв данный момент субброкеру не разрешено удерживать позицию."},
    {26, 0, 0, "По данному финансовому инструменту\nоперации покупки в кредит запрещены брокером.", nullptr},
    {27, 0, 0, "Условная заявка отклонена по причине отсутствия позиции.", nullptr},
    {28, 0, 0, "Данная заявка уже находится в процессе снятия.", nullptr},
    {29, 0, 0, "Срок действия пароля истек.\nВы сможете выполнять транзакции \nтолько после изменения своего пароля.",
     nullptr},
    {30, 0, 0, "", nullptr},
    {31, 0, 0, "По данному инструменту заявки \"по доходности\" не принимаются.", nullptr},
    {32, 100000, 125, "Плановый уровень маржи ниже ограничительного уровня маржи на 12.50% (в сумме 1000.0).",
     "Ограничения субброкера:\nплановый уровень маржи ниже ограничительного уровня маржи на 12.50% (в сумме "
     "1000.0)."},
};

TEST(TransactionResultText, EveryStatusWithAndWithoutTheSubbrokerFlag) {
    ASSERT_EQ(std::size(kStatuses), 32u);
    for (const StatusCase& c : kStatuses) {
        SCOPED_TRACE(int(c.status));
        EXPECT_EQ(Text(c.status, 0, c.a, c.b), c.text);
        const std::string withFlag = c.subbrokerText ? c.subbrokerText : std::string(kPrefix) + c.text;
        EXPECT_EQ(Text(c.status, 1, c.a, c.b), withFlag);
        EXPECT_EQ(Text(c.status, 0xFF, c.a, c.b), withFlag);
    }
}

TEST(TransactionResultText, StatusesOutsideTheTableAreAMalformedRequestWithoutPrefix) {
    for (const int status : {0, 33, 100, 255}) {
        SCOPED_TRACE(status);
        EXPECT_EQ(Text(uint8_t(status), 0, 1, 1), "Неверный формат запроса.");
        EXPECT_EQ(Text(uint8_t(status), 1, 1, 1), "Неверный формат запроса.");
    }
}

struct FigureCase {
    uint8_t status;
    int64_t a;
    int64_t b;
    uint8_t decimals;
    const char* text;
};

// Amounts keep two decimals with trailing zeros cut to one; prices take the given
// decimals the same way; counts are whole 64-bit numbers; the margin is B tenths.
const FigureCase kFigures[] = {
    {7, 0, 0, 0, "Не хватает средств по обеспечению в сумме: 0.0"},
    {7, 100, 0, 0, "Не хватает средств по обеспечению в сумме: 1.0"},
    {7, 101, 0, 0, "Не хватает средств по обеспечению в сумме: 1.01"},
    {7, -5, 0, 0, "Не хватает средств по обеспечению в сумме: -0.05"},
    {7, std::numeric_limits<int64_t>::max(), 0, 0, "Не хватает средств по обеспечению в сумме: 92233720368547758.07"},
    {8, 1, std::numeric_limits<int64_t>::min(), 0,
     "Не хватает денежных средств - 0.01\n(макс. допустимое количество - -9223372036854775808 лот.)."},
    {23, 12300, 0, 2, "Минимальная цена продажи на данный момент - 123.0"},
    {23, 12345, 0, 4, "Минимальная цена продажи на данный момент - 1.2345"},
    {24, 5, 0, 3, "Максимальная цена покупки на данный момент - 0.005"},
    {32, 0, 3, 0, "Плановый уровень маржи ниже ограничительного уровня маржи на 0.30% (в сумме 0.0)."},
    {32, 250, -7, 0, "Плановый уровень маржи ниже ограничительного уровня маржи на -0.70% (в сумме 2.5)."},
    {32, 1, 10000000, 0, "Плановый уровень маржи ниже ограничительного уровня маржи на 1000000.00% (в сумме 0.01)."},
};

TEST(TransactionResultText, FiguresAreWrittenInTheirForms) {
    for (const FigureCase& c : kFigures) {
        SCOPED_TRACE(std::to_string(c.status) + " A=" + std::to_string(c.a) + " B=" + std::to_string(c.b));
        EXPECT_EQ(Text(c.status, 0, c.a, c.b, nullptr, c.decimals), c.text);
    }
}

TEST(TransactionResultText, OnlyStatus30ShowsTheServersTextAsItCame) {
    // The server's text is Windows-1251 already and passes unchanged, percent signs included.
    const char* server = "\xCE\xF2\xEA\xE0\xE7 %s %d";
    std::string out;
    GetTransactionResultText(out, 30, 0, 0, 0, server, 0);
    EXPECT_EQ(out, server);
    GetTransactionResultText(out, 30, 1, 0, 0, server, 0);
    EXPECT_EQ(out, std::string(kPrefix) + server);
    EXPECT_EQ(Text(30, 0, 0, 0, nullptr), "");
    EXPECT_EQ(Text(30, 1, 0, 0, nullptr), kPrefix);
    EXPECT_EQ(Text(30, 0, 0, 0, ""), "");
    EXPECT_EQ(Text(2, 0, 0, 0, "ignored"), "Трейдер не допущен к торгам.");
}

TEST(TransactionResultText, WritesWindows1251AndReturnsTheCallersString) {
    std::string out;
    std::string& back = GetTransactionResultText(out, 2, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(&back, &out);
    // "Трейдер" in Windows-1251.
    EXPECT_EQ(out.substr(0, 7), "\xD2\xF0\xE5\xE9\xE4\xE5\xF0");
    GetTransactionResultText(out, 1, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(platform::Cp1251ToUtf8(out), "Клиент не допущен к торгам.") << "the previous text is replaced";
}

TEST(SecuritiesShortfall, OnlyTheFourSecuritiesRefusalsRecomputeTheirLots) {
    for (int status = 0; status < 256; ++status)
        EXPECT_EQ(IsSecuritiesShortfall(uint8_t(status)), status == 9 || status == 17 || status == 19 || status == 21)
            << status;
}

struct LotsCase {
    int64_t totalQuantity;
    uint32_t lotSize;
    int64_t missing;
    bool recomputed;
    int64_t lots;  // kept at -1 when not recomputed
};

const LotsCase kLots[] = {
    {10, 100, 250, true, 7},   // 1000 - 250 = 750 securities: 7 whole lots
    {10, 100, 1000, true, 0},  // nothing left
    {10, 100, 1050, true, 0},  // -50 / 100 truncates toward zero
    {10, 100, 1250, true, -2},
    {3, 1, 0, true, 3},
    {10, 0, 250, false, -1},  // a lot size of 0 never divides
    {std::numeric_limits<int64_t>::max(), 2, 0, false, -1},
    {1, 1, std::numeric_limits<int64_t>::min(), false, -1},
};

TEST(SecuritiesShortfall, AllowedLotsOrTheFigureAsItCame) {
    for (const LotsCase& c : kLots) {
        SCOPED_TRACE(std::to_string(c.totalQuantity) + " x " + std::to_string(c.lotSize) + " - " +
                     std::to_string(c.missing));
        int64_t lots = -1;
        EXPECT_EQ(ShortfallAllowedLots(c.totalQuantity, c.lotSize, c.missing, lots), c.recomputed);
        EXPECT_EQ(lots, c.lots);
    }
}

}  // namespace
