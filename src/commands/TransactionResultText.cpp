#include "commands/TransactionResultText.h"

#include <array>
#include <charconv>
#include <initializer_list>
#include <string_view>

#include "common/FixedText.h"
#include "platform/Cp1251Literal.h"

namespace qxa {

using namespace platform::literals;

namespace {

// What fills the "%s" places of a text, in their order.
enum class Fill : uint8_t {
    None,
    Amount,      // amount(A)
    AmountLots,  // amount(A), then B
    CountLots,   // B, then A
    Price,       // A with the price decimals
    Margin,      // B tenths of a percent with two decimals, then amount(A)
    ServerText,  // the server's own text
};

struct ResultTextRow {
    std::string_view text;
    // The subbroker's own text; empty when the subbroker gets `text` behind the prefix.
    std::string_view subbrokerText;
    bool prefixed;
    Fill fill;
};

constexpr std::string_view kSubbrokerPrefix = "Subbroker constrain: ";

constexpr std::string_view kMalformedRequest = u8"Неверный формат запроса."_w1251;

// Row i is status i + 1. A '%' not followed by 's' is the percent sign itself.
constexpr std::array<ResultTextRow, 32> kRows = {{
    {u8"Клиент не допущен к торгам."_w1251, u8"Ограничения субброкера:\nсубброкер не допущен к торгам."_w1251, false,
     Fill::None},
    {u8"Трейдер не допущен к торгам."_w1251, {}, true, Fill::None},
    {u8"Клиент не обслуживается данным Трейдером."_w1251, {}, true, Fill::None},
    {u8"Сделки с собой запрещены."_w1251, {}, true, Fill::None},
    {u8"Попытка снять несуществующую заявку."_w1251, {}, true, Fill::None},
    {u8"Транзакции не разрешены."_w1251, {}, true, Fill::None},
    {u8"Не хватает средств по обеспечению в сумме: %s"_w1251,
     u8"Ограничения субброкера:\nне хватает средств по обеспечению в сумме %s."_w1251, false, Fill::Amount},
    {u8"Не хватает денежных средств - %s\n(макс. допустимое количество - %s лот.)."_w1251, {}, true, Fill::AmountLots},
    {u8"Не хватает собственных бумаг - %s штук\n(макс. допустимое количество - %s лот.)."_w1251,
     {},
     true,
     Fill::CountLots},
    {u8"Недопустимые символы \",\" и || в примечании."_w1251, {}, true, Fill::None},
    {u8"Условная заявка выставляется на биржу.\nВ случае неуспешного выставления данная заявка будет снята."_w1251,
     {},
     true,
     Fill::None},
    {kMalformedRequest, {}, false, Fill::None},
    {u8"По данному инструменту торги не проводятся."_w1251, {}, true, Fill::None},
    {u8"Обработка предыдущей заявки данного клиента не завершена."_w1251, {}, true, Fill::None},
    {u8"Клиент имеет обязательства по переносу позиций."_w1251, {}, true, Fill::None},
    {u8"Превышен индивидуальный лимит денежного кредита - %s\n(макс. допустимое количество - %s лот.)."_w1251,
     {},
     true,
     Fill::AmountLots},
    {u8"Превышен индивидуальный лимит коротких позиций - %s штук\n(макс. допустимое количество - %s лот.)."_w1251,
     {},
     true,
     Fill::CountLots},
    {u8"Превышен общий лимит денежного кредита - %s\n(макс. допустимое количество - %s лот.)."_w1251,
     {},
     true,
     Fill::AmountLots},
    {u8"Превышен общий лимит коротких позиций - %s штук\n(макс. допустимое количество - %s лот.)."_w1251,
     {},
     true,
     Fill::CountLots},
    {u8"Не хватает собственных денег и индивидуального лимита\nдля обеспечения остающихся заявок на покупку в сумме "
     u8"%s\n(макс. допустимое количество - %s лот.).\nЧтобы воспользоваться общим лимитом денежного кредита "
     u8"\nснимите все активные заявки на покупку."_w1251,
     {},
     true,
     Fill::AmountLots},
    {u8"Не хватает собственных бумаг и индивидуального лимита\nдля обеспечения остающихся заявок на продажу - %s "
     u8"штук\n(макс. допустимое количество - %s лот.).\nЧтобы воспользоваться общим лимитом коротких позиций "
     u8"\nснимите активные заявки на продажу по данному инструменту."_w1251,
     {},
     true,
     Fill::CountLots},
    {u8"По данному финансовому инструменту\nброкер принимает только лимитированные заявки ."_w1251,
     {},
     true,
     Fill::None},
    {u8"Минимальная цена продажи на данный момент - %s"_w1251, {}, true, Fill::Price},
    {u8"Максимальная цена покупки на данный момент - %s"_w1251, {}, true, Fill::Price},
    {u8"В данный момент клиенту не разрешено удерживать позицию."_w1251,
     u8"Ограничения субброкера:\nв данный момент субброкеру не разрешено удерживать позицию."_w1251, false, Fill::None},
    {u8"По данному финансовому инструменту\nоперации покупки в кредит запрещены брокером."_w1251, {}, true, Fill::None},
    {u8"Условная заявка отклонена по причине отсутствия позиции."_w1251, {}, true, Fill::None},
    {u8"Данная заявка уже находится в процессе снятия."_w1251, {}, true, Fill::None},
    {u8"Срок действия пароля истек.\nВы сможете выполнять транзакции \nтолько после изменения своего пароля."_w1251,
     {},
     true,
     Fill::None},
    {{}, {}, true, Fill::ServerText},
    {u8"По данному инструменту заявки \"по доходности\" не принимаются."_w1251, {}, true, Fill::None},
    {u8"Плановый уровень маржи ниже ограничительного уровня маржи на %s% (в сумме %s)."_w1251,
     u8"Ограничения субброкера:\nплановый уровень маржи ниже ограничительного уровня маржи на %s% (в сумме %s)."_w1251,
     false, Fill::Margin},
}};

std::string Count(int64_t value) {
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

std::string Amount(int64_t hundredths) { return FixedToString64(hundredths, 2); }

// Appends `text` with each "%s" replaced by the next of `values`.
void AppendFilled(std::string& out, std::string_view text, std::initializer_list<std::string> values) {
    auto next = values.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && next != values.end()) {
            out += *next++;
            ++i;
        } else {
            out += text[i];
        }
    }
}

}  // namespace

std::string& GetTransactionResultText(std::string& out, uint8_t status, uint8_t subbroker, int64_t figureA,
                                      int64_t figureB, const char* serverText, uint8_t priceDecimals) {
    out.clear();
    if (status < 1 || status > kRows.size()) {
        out = kMalformedRequest;
        return out;
    }
    const ResultTextRow& row = kRows[status - 1];
    std::string_view text = row.text;
    if (subbroker != 0) {
        if (!row.subbrokerText.empty()) text = row.subbrokerText;
        if (row.prefixed) out = kSubbrokerPrefix;
    }
    switch (row.fill) {
        case Fill::None: out += text; break;
        case Fill::Amount: AppendFilled(out, text, {Amount(figureA)}); break;
        case Fill::AmountLots: AppendFilled(out, text, {Amount(figureA), Count(figureB)}); break;
        case Fill::CountLots: AppendFilled(out, text, {Count(figureB), Count(figureA)}); break;
        case Fill::Price: AppendFilled(out, text, {FixedToString64(figureA, priceDecimals)}); break;
        case Fill::Margin:
            AppendFilled(out, text, {DoubleToFixedString(double(figureB) * 0.1, 2), Amount(figureA)});
            break;
        case Fill::ServerText:
            if (serverText) out += serverText;
            break;
    }
    return out;
}

}  // namespace qxa
