// RQ_MARGIN_POS_EX through GetMarginPositionsEx against the test server: the
// request and reply bytes written out by hand, each failure text of the reply,
// the test server's own answer, and the refusals that send nothing.
#include <gtest/gtest.h>

#include "Scripted.h"
#include "automation/MarginPositionsEx.h"
#include "cache/securities/SecurityStore.h"
#include "common/ProcessSwitches.h"
#include "model/FixedChars.h"

using namespace autotest;
using namespace qxa::automation;

namespace {

// Packed 12345, -250; word 7; packed 100, 0, 1, 2; words 1, 2, 400, 200, 99.
const Bytes kMoney = {0x92, 0x03, 0x03, 0xA9, 0x0F, 0x00, 0x07, 0x41, 0x06, 0x00, 0x10,
                      0x20, 0x00, 0x01, 0x00, 0x02, 0x01, 0x90, 0x00, 0xC8, 0x00, 0x63};
// Packed 1 to 7.
const Bytes kFigures = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70};

class MarginPositionsExTest : public ::testing::Test {
protected:
    void SetUp() override {
        LanguageSwitch = 1;
        Fill(t);
    }
    void TearDown() override { LanguageSwitch = 0; }
    // SBER (market 1), RIZ6 (market 4) and BOND (market 14); clients C1 (id 300)
    // and M1, a multi-currency one.
    static void Fill(Session& session) {
        session.Client().GetCache().Write([](CacheStores& s) {
            mdtest::FillMarket(s);
            s.securities.UpdateSecurity(mdtest::kShare, [](CSecurityData& d) {
                d.m_defaultDecimals = 2;
                d.m_priceValue = 12345;
            });
            CClient client;
            client.m_id = 300;
            SetFixedChars(client.m_code, "C1");
            s.clients.Put(client);
            client.m_id = 301;
            client.m_kind = kClientKindMct;
            SetFixedChars(client.m_code, "M1");
            s.clients.Put(client);
        });
    }
    int32_t Call(Session& session, const char* list, const char* client = "C1") {
        error.clear();
        return GetMarginPositionsEx(session.Client(), list, client, true, error, result);
    }
    Session t;
    std::string error;
    MarginPositionsEx result;
};

}  // namespace

TEST_F(MarginPositionsExTest, TheRequestAndTheReplyByteByByte) {
    t.Reply(RQ_MARGIN_POS_EX,
            {J({kMoney, {0x00, 0x03}, kFigures, {0x00, 0x01}, {0x18, 0, 0, 0, 0, 0, 0}, {0xFF, 0xFF}})});
    ASSERT_EQ(Call(t, "TQBR:BOND, TQBR:SBER"), 0) << error;
    // Client id 300 packed, the flag, the two ids in the order listed.
    const std::vector<Bytes> sent = t.Sent(RQ_MARGIN_POS_EX);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{0xC1, 0x12, 0x01, 0x00, 0x03, 0x00, 0x01}));

    EXPECT_EQ(result.clientCode, "C1");
    const double amounts[] = {123.45, -2.50, 0.07, 1.00, 0, 0.01, 0.02, 0.01, 0.02};
    for (std::size_t i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(result.amounts[i], amounts[i]) << i;
    EXPECT_EQ(result.counts, (std::array<int32_t, 3>{4, 2, 0}));  // 400, 200 and 99 over 100, truncated
    ASSERT_EQ(result.rows.size(), 2u);
    EXPECT_EQ(result.rows[0].secid, mdtest::kBond);
    EXPECT_EQ(result.rows[0].secCode, "BOND");
    EXPECT_EQ(result.rows[0].shortName, "Bond");
    EXPECT_EQ(result.rows[0].figures, (std::array<int64_t, 7>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(result.rows[1].secCode, "SBER");
    EXPECT_EQ(result.rows[1].figures[0], -1);
    EXPECT_DOUBLE_EQ(result.rows[1].price, 123.45);  // at its default decimals
}

TEST_F(MarginPositionsExTest, EachBrokenReplyEndsTheSessionWithItsText) {
    struct Case {
        Bytes reply;
        const char* text;
    };
    const Case cases[] = {
        {{0x92, 0x03, 0x03, 0xA9}, "RQ_MARGIN_POS_EX Depo read failed"},
        {J({kMoney, {0x00}}), "RQ_MARGIN_POS_EX security read failed"},
        {J({kMoney, W(mdtest::kUnknown), kFigures}), "RQ_MARGIN_POS_EX invalid security"},
        {J({kMoney, W(mdtest::kShare), {0x10, 0x20, 0x30}}), "RQ_MARGIN_POS_EX invalid security data"},
    };
    for (const Case& c : cases) {
        Session session;
        Fill(session);
        session.Reply(RQ_MARGIN_POS_EX, {c.reply});
        EXPECT_EQ(Call(session, "TQBR:SBER"), -2000) << c.text;
        EXPECT_TRUE(session.Has(c.text)) << c.text;
        EXPECT_FALSE(session.Client().IsSessionEstablished()) << c.text;
        EXPECT_TRUE(result.rows.empty()) << c.text;
    }
}

TEST_F(MarginPositionsExTest, TheTestServerAnswersEveryAskedSecurityWithAnEmptyPosition) {
    ASSERT_EQ(Call(t, "TQBR:SBER,TQBR:BOND"), 0) << error;
    ASSERT_EQ(result.rows.size(), 2u);
    EXPECT_EQ(result.rows[0].secid, mdtest::kShare);
    EXPECT_EQ(result.rows[1].secid, mdtest::kBond);
    EXPECT_EQ(result.rows[1].figures, (std::array<int64_t, 7>{}));
    EXPECT_EQ(result.amounts, (std::array<double, 9>{}));
}

TEST_F(MarginPositionsExTest, RefusalsSendNothing) {
    struct Case {
        const char* client;
        const char* list;
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {"NOSUCH", "TQBR:SBER", -2005, "{8} Invalid parameter 'szClient'."},
        {"M1", "TQBR:SBER", -2005, "{8} Invalid parameter 'szClient'."},
        // A future is on none of the markets the request values.
        {"C1", "TQBR:SBER,FUTS:RIZ6", -2005, "{27} Parameter 'szSecList' invalid value - instrument 'FUTS:RIZ6'."},
        {"C1", "SBER", -2005, "{27} Parameter 'szSecList' invalid value - instrument 'SBER'."},
        {"C1", "TQBR:NONE", -2005, "{27} Parameter 'szSecList' invalid value - instrument 'TQBR:NONE'."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(t, c.list, c.client), c.code) << c.list;
        EXPECT_EQ(error, c.text) << c.list;
    }
    t.Client().Owner().abortEvent.Set();
    EXPECT_EQ(Call(t, "TQBR:SBER"), -2009);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(t.Sent(RQ_MARGIN_POS_EX).empty());
    EXPECT_TRUE(t.Client().IsSessionEstablished());
    t.Client().Owner().abortEvent.Reset();
}

// More ids than one request holds (three bytes of client and flag, then two
// bytes an id, in 65520): the list is not cut short, the request is not sent
// and its failure names the list.
TEST_F(MarginPositionsExTest, AListLongerThanARequestHoldsFailsUnsent) {
    std::string list;
    for (int i = 0; i < 32761; ++i) list += i % 2 ? "TQBR:SBER," : "TQBR:BOND,";
    EXPECT_EQ(Call(t, list.c_str()), -2000);
    EXPECT_TRUE(t.Has("RQ_MARGIN_POS_EX SecList write failed"));
    EXPECT_FALSE(t.Has("RQ_MARGIN_POS_EX write failed"));
    EXPECT_TRUE(t.Sent(RQ_MARGIN_POS_EX).empty());
    EXPECT_FALSE(t.Client().IsSessionEstablished());
    EXPECT_TRUE(result.rows.empty());
}
