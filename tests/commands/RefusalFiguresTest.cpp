// The refusal of an order as the command answers it, from the reply's bytes
// written out by hand: the figures must land in their own places of the text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "commands/OrderCommandFrame.h"
#include "commands/OrderSender.h"
#include "platform/CodePage.h"
#include "tradeclient/transactions/TransactRequest.h"
#include "transport/SocketStream.h"

using namespace qxa;

namespace {

using Bytes = std::vector<uint8_t>;

// The reply of RQ_TRANSACT after its header: the status, then the figures the
// status carries (packed: low three bits the count of further bytes, bit 3 the
// sign, the high four bits the value's lowest four).
TransactionReply Reply(const Bytes& bytes) {
    CSocketStream stream;
    EXPECT_TRUE(stream.SetExternalData(bytes.data(), static_cast<uint32_t>(bytes.size())));
    CTransactionResult r;
    EXPECT_TRUE(stream.ReadByte(r.resumeCode));
    EXPECT_TRUE(ReadRefusal(stream, r.resumeCode, true, false, false, r));
    EXPECT_EQ(stream.GetCursor(), stream.GetDataEnd());
    return ReplyOf(r);
}

struct RefusalCase {
    Bytes reply;
    const char* text;
};

// An order of 10 lots of 10 securities each: a shortfall of B securities leaves
// (100 - B) / 10 whole lots.
constexpr int64_t kLots = 10;
constexpr uint32_t kLotSize = 10;

const RefusalCase kCases[] = {
    {{1}, "Клиент не допущен к торгам."},
    {{2}, "Трейдер не допущен к торгам."},
    {{3}, "Клиент не обслуживается данным Трейдером."},
    {{4}, "Сделки с собой запрещены."},
    {{5}, "Попытка снять несуществующую заявку."},
    {{6}, "Транзакции не разрешены."},
    // A = 12345 hundredths.
    {{7, 0x92, 0x03, 0x03}, "Не хватает средств по обеспечению в сумме: 123.45"},
    // A = 150000 hundredths, B = 3 lots.
    {{8, 0x02, 0x9F, 0x24, 0x30}, "Не хватает денежных средств - 1500.0\n(макс. допустимое количество - 3 лот.)."},
    // B = 30 securities missing: 7 lots remain.
    {{9, 0xE1, 0x01}, "Не хватает собственных бумаг - 30 штук\n(макс. допустимое количество - 7 лот.)."},
    {{10}, "Недопустимые символы \",\" и || в примечании."},
    {{11}, "Условная заявка выставляется на биржу.\nВ случае неуспешного выставления данная заявка будет снята."},
    {{12}, "Неверный формат запроса."},
    {{13}, "По данному инструменту торги не проводятся."},
    {{14}, "Обработка предыдущей заявки данного клиента не завершена."},
    {{15}, "Клиент имеет обязательства по переносу позиций."},
    // A = 1230, B = 5.
    {{16, 0xE1, 0x4C, 0x50},
     "Превышен индивидуальный лимит денежного кредита - 12.3\n(макс. допустимое количество - 5 лот.)."},
    // B = 30: 7 lots.
    {{17, 0xE1, 0x01},
     "Превышен индивидуальный лимит коротких позиций - 30 штук\n(макс. допустимое количество - 7 лот.)."},
    // A = -250, B = 0.
    {{18, 0xA9, 0x0F, 0x00}, "Превышен общий лимит денежного кредита - -2.5\n(макс. допустимое количество - 0 лот.)."},
    // B = 50: 5 lots.
    {{19, 0x21, 0x03}, "Превышен общий лимит коротких позиций - 50 штук\n(макс. допустимое количество - 5 лот.)."},
    // A = 5, B = 2.
    {{20, 0x50, 0x20},
     "Не хватает собственных денег и индивидуального лимита\nдля обеспечения остающихся заявок на покупку в сумме "
     "0.05\n(макс. допустимое количество - 2 лот.).\nЧтобы воспользоваться общим лимитом денежного кредита \nснимите "
     "все активные заявки на покупку."},
    // B = 70: 3 lots.
    {{21, 0x61, 0x04},
     "Не хватает собственных бумаг и индивидуального лимита\nдля обеспечения остающихся заявок на продажу - 70 "
     "штук\n(макс. допустимое количество - 3 лот.).\nЧтобы воспользоваться общим лимитом коротких позиций \nснимите "
     "активные заявки на продажу по данному инструменту."},
    {{22}, "По данному финансовому инструменту\nброкер принимает только лимитированные заявки ."},
    // The one figure, 1234500.
    {{23, 0x43, 0x64, 0x2D, 0x01}, "Минимальная цена продажи на данный момент - 1234500"},
    // The one figure, -77.
    {{24, 0xD9, 0x04}, "Максимальная цена покупки на данный момент - -77"},
    {{25}, "В данный момент клиенту не разрешено удерживать позицию."},
    {{26}, "По данному финансовому инструменту\nоперации покупки в кредит запрещены брокером."},
    {{27}, "Условная заявка отклонена по причине отсутствия позиции."},
    {{28}, "Данная заявка уже находится в процессе снятия."},
    {{29}, "Срок действия пароля истек.\nВы сможете выполнять транзакции \nтолько после изменения своего пароля."},
    {{30, 'n', 'o', ' ', 'm', 'o', 'n', 'e', 'y', 0}, "no money"},
    {{31}, "По данному инструменту заявки \"по доходности\" не принимаются."},
    // A = 100000 hundredths, B = 125 tenths of a percent.
    {{32, 0x02, 0x6A, 0x18, 0xD1, 0x07},
     "Плановый уровень маржи ниже ограничительного уровня маржи на 12.50% (в сумме 1000.0)."},
};

TEST(RefusalFigures, EveryStatusShowsTheServersFiguresInTheirPlaces) {
    ASSERT_EQ(std::size(kCases), 32u);
    for (const RefusalCase& c : kCases) {
        SCOPED_TRACE(int(c.reply[0]));
        const TransactionReply reply = Reply(c.reply);
        EXPECT_EQ(platform::Cp1251ToUtf8(RefusalText(reply, &kLots, kLotSize)), c.text);
    }
}

// Without an order quantity (or a lot size) the shortfall shows the figure A the
// server sent beside its count: the first figure, read only for a stop order.
TEST(RefusalFigures, AShortfallWithoutAnOrderQuantityShowsTheServersLots) {
    const Bytes bytes = {9, 0x40, 0xE1, 0x01};  // A = 4 lots, B = 30 securities
    CSocketStream stream;
    ASSERT_TRUE(stream.SetExternalData(bytes.data(), static_cast<uint32_t>(bytes.size())));
    CTransactionResult r;
    ASSERT_TRUE(stream.ReadByte(r.resumeCode));
    ASSERT_TRUE(ReadRefusal(stream, r.resumeCode, false, false, true, r));
    EXPECT_EQ(platform::Cp1251ToUtf8(RefusalText(ReplyOf(r), nullptr, 0)),
              "Не хватает собственных бумаг - 30 штук\n(макс. допустимое количество - 4 лот.).");
}

// An acceptance keeps the order's id where the commands take it from.
TEST(RefusalFigures, AnAcceptanceCarriesTheTransactionIdAsFigureB) {
    CTransactionResult r;
    r.orderId = 42;
    r.secondValue = 9;
    const TransactionReply reply = ReplyOf(r);
    EXPECT_EQ(reply.TransactionId(), 42u);
    EXPECT_EQ(reply.figureA, 0);
}

}  // namespace
