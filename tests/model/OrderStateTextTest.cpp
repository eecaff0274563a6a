/*
 * Checks the texts that explain the state of plain, stop and multileg orders. An OrderStateView
 * carries the status, flags, result code and server text into the functions, which fill the
 * caller's strings and, for some rejected orders, rewrite the remaining quantity in the view
 * itself. The language comes from a global switch, so each test sets it through a scope object
 * before asking for a text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>

#include "common/ErrorTexts.h"
#include "model/OrderStateText.h"
#include "platform/CodePage.h"

using namespace qxa;

namespace {

// Sets the global language switch for one block and puts the old value back on leaving it, so a
// test cannot change the language of the next. Scopes nest: the inner one restores what the outer
// one had set. Here 0 gives the Russian texts and 1 the English ones.
struct LanguageScope {
    explicit LanguageScope(uint32_t v) : saved(LanguageSwitch.load()) { LanguageSwitch = v; }
    ~LanguageScope() { LanguageSwitch = saved; }
    uint32_t saved;
};

// The Russian texts are produced in code page 1251, while the literals here are UTF-8, so they are
// converted before comparing. The English texts are plain ASCII and need no conversion.
std::string Utf8(const std::string& s) { return platform::Cp1251ToUtf8(s); }

struct OrderCase {
    bool stop;
    uint32_t status;
    uint32_t flags;
    int32_t resultCode;
    const char* server;
    const char* expected;  // UTF-8, Russian
};

TEST(OrderStateText, OrderStateTexts) {
    LanguageScope ru(0);
    // For a rejected stop order the result code decides whether the server's text counts: code 30
    // lets it replace the standard text, code 12 does not. With status 6 the server's text wins
    // when there is one.
    const OrderCase cases[] = {
        {true, 4, 0, 30, "", "{36} Неверный формат запроса."},
        {true, 4, 0, 30, "server says", "server says"},
        {true, 4, 0, 12, "ignored", "{36} Неверный формат запроса."},
        {true, 6, 0, 0, "rejected: x", "rejected: x"},
        {true, 6, 0, 0, "", "{40} Отклонено Биржей."},
        {true, 5, 0, 0, "", "{50} Статус заявки не определен."},
        {true, 24, 0, 0, "", "{50} Статус заявки не определен."},
        {true, 1, 0, 0, "", ""},
        {true, 22, 0, 0, "", ""},
        {true, 2, 0x10, 0, "", ""},
        {true, 23, 0, 0, "", "{49} TP: режим коррекции, защитное время."},
        {false, 5, 0, 0, "", ""},
        {false, 8, 0, 0, "", ""},
        {false, 11, 0, 0, "", ""},
        {false, 2, 0x10, 0, "", ""},
        {false, 4, 0x10, 5, "", "{36} Неверный формат запроса."},
        {false, 2, 0, 0, "", "{37} Заявка отменена"},
        {false, 10, 0, 0, "", "{53} Заявка снята Биржей."},
        {false, 13, 0, 0, "", "{52} Не наступило время активации."},
    };
    for (const auto& c : cases) {
        OrderStateView v;
        v.status = c.status;
        v.stateFlags = c.flags;
        v.resultCode = c.resultCode;
        v.result = c.server;
        // Both strings start out filled, so the rows that expect an empty text prove that the
        // functions clear old content.
        std::string t = "old", t2 = "old";
        const int32_t r = c.stop ? StopOrderResultText(v, t, t2) : OrderResultText(v, t, t2, nullptr);
        EXPECT_EQ(r, 1);
        EXPECT_EQ(Utf8(t), c.expected) << (c.stop ? "stop " : "order ") << c.status;
        EXPECT_EQ(t2, "");
    }
    LanguageScope en(1);
    OrderStateView v;
    v.status = 5;
    std::string t, t2;
    StopOrderResultText(v, t, t2);
    EXPECT_EQ(t, "{50} Undetermined order state.");
}

TEST(OrderStateText, RejectionRewritesTheRemainingQuantity) {
    LanguageScope ru(0);
    const uint32_t lot = 10;
    // Codes 9, 17, 19 and 21 recompute the remaining quantity, and 8 leaves it at -1. Seven lots
    // of 10 less 25 are 45 units, which integer division turns into 4 whole lots.
    for (int32_t rc : {9, 17, 19, 21, 8}) {
        OrderStateView v;
        v.status = 4;
        v.resultCode = rc;
        v.totalQuantity = 7;
        v.RSP1 = 25;
        v.RSP2 = -1;
        std::string t, t2;
        OrderResultText(v, t, t2, &lot);
        EXPECT_EQ(v.RSP2, rc == 8 ? -1 : (7 * 10 - 25) / 10) << rc;
        EXPECT_EQ(Utf8(t), "{36} Неверный формат запроса.");
    }
    OrderStateView v;
    v.status = 4;
    v.resultCode = 9;
    v.RSP2 = -1;
    std::string t, t2;
    // A lot size of zero cannot be divided by, so the quantity must stay as it was.
    const uint32_t zeroLot = 0;
    OrderResultText(v, t, t2, &zeroLot);
    EXPECT_EQ(v.RSP2, -1);
    // Server figures whose product or difference does not fit leave RSP2 alone.
    for (const auto& [quantity, rsp1] : {std::pair<int64_t, int64_t>{INT64_MAX, 0}, {INT64_MIN / 10, INT64_MAX}}) {
        // INT64_MAX times 10 overflows in the product. INT64_MIN / 10 times 10 still fits, but
        // taking INT64_MAX from it does not.
        v.totalQuantity = quantity;
        v.RSP1 = rsp1;
        v.RSP2 = -1;
        OrderResultText(v, t, t2, &lot);
        EXPECT_EQ(v.RSP2, -1) << quantity;
    }
}

TEST(OrderStateText, MultilegTexts) {
    LanguageScope en(1);
    OrderStateView v;
    std::string t;
    v.status = 14;
    MultilegOrderResultText(v, t);
    EXPECT_EQ(t, "{54} Inactive order.");
    v.result = "own";
    MultilegOrderResultText(v, t);
    EXPECT_EQ(t, "own");
    // The server's text is cleared first, so the empty result below comes from status 2.
    v.result = {};
    v.status = 2;
    MultilegOrderResultText(v, t);
    EXPECT_EQ(t, "");
}

}  // namespace
