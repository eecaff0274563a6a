// The account requests of an automation host against the test server: their
// bodies and replies written out by hand, the end of each list, a cut reply
// and the gate.
#include <gtest/gtest.h>

#include "automation/AccountWrappers.h"
#include "automation/Scripted.h"

using namespace autotest;
using namespace qxa::automation;

namespace {

// callerValue and callerByte belong to the caller: they are not in the bodies sent, and come back
// only in the result's copy of the request.
CAccountRequest Client(uint32_t id, uint8_t kind = 0, uint16_t security = 65535) {
    CAccountRequest r;
    r.kind = kind;
    r.clientId = id;
    r.callerValue = 9;
    r.callerByte = 5;
    r.securityId = security;
    return r;
}

// snprintf cuts a text that is too long for its field and still ends it with a zero.
CPositionsRequest Account(const char* a, const char* b, const char* c) {
    CPositionsRequest r;
    std::snprintf(r.first.data(), r.first.size(), "%s", a);
    std::snprintf(r.second.data(), r.second.size(), "%s", b);
    std::snprintf(r.third.data(), r.third.size(), "%s", c);
    return r;
}

}  // namespace

TEST(AccountWrappers, RequestBodies) {
    Session t;
    ASSERT_TRUE(GetMoneyPos(t.Client(), Client(300, 2)));
    ASSERT_TRUE(GetDepoPos(t.Client(), Client(300, 1, 2)));
    ASSERT_TRUE(GetDepoPos(t.Client(), Client(7, 0, 2)));
    ASSERT_TRUE(GetPositions(t.Client(), Account("", "", "")));
    ASSERT_TRUE(GetPositions(t.Client(), Account("L01", "ab", "ACC1")));
    ASSERT_TRUE(GetFortsFirmMoney(t.Client()));
    ASSERT_TRUE(GetIndexValues(t.Client(), "RTSI"));
    // 300 is 0x12C; with a 1 appended as the low hex digit it is 0x12C1, sent low byte first as C1
    // 12. In the same way 7 is sent as 70.
    EXPECT_EQ(t.Sent(RQ_MONEY_POS), (std::vector<Bytes>{{0x02, 0xC1, 0x12}}));
    // The first byte is not the kind as given: kind 1 is sent as 04 and kind 0 as 05. The security
    // id 2 follows the client with its high byte first.
    EXPECT_EQ(t.Sent(RQ_DEPO_POS), (std::vector<Bytes>{{0x04, 0xC1, 0x12, 0x00, 0x02}, {0x05, 0x70, 0x00, 0x02}}));
    // Three empty texts shrink to a single zero byte. Otherwise the first two fill four bytes
    // each, padded with zeros, and the third follows with one closing zero.
    EXPECT_EQ(t.Sent(RQ_POSITIONS),
              (std::vector<Bytes>{{0x00}, {'L', '0', '1', 0, 'a', 'b', 0, 0, 'A', 'C', 'C', '1', 0}}));
    // One request with an empty body was sent, which is not the same as no request.
    EXPECT_EQ(t.Sent(RQ_FORTS_FIRM_MONEY), (std::vector<Bytes>{{}}));
    EXPECT_EQ(t.Sent(RQ_INDEX_RTS), (std::vector<Bytes>{{'R', 'T', 'S', 'I', 0}}));
}

// The b figures come as b4, b2, b1, b3; the end record is kept; the caller's fields are copied.
TEST(AccountWrappers, MoneyAndDepositoryLists) {
    Session t;
    t.Reply(RQ_MONEY_POS, {J({P(300), P(1), P(2), P(3), P(4), W(5), W(6), W(7), P(44), P(22), P(11), P(33), {0x18}})});
    t.Reply(RQ_DEPO_POS, {J({P(300), W(2), P(-3), P(1), P(2), P(3), P(4), P(5), P(6), P(7), P(8)})});
    const auto money = GetMoneyPos(t.Client(), Client(300));
    ASSERT_TRUE(money);
    EXPECT_EQ(money->request, Client(300));
    ASSERT_EQ(money->records.size(), 2u);
    const CMoneyPosRecord& m = money->records[0];
    EXPECT_EQ(m.clientId, 300u);
    EXPECT_EQ(m.a, (std::array<int64_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(m.w, (std::array<uint16_t, 3>{5, 6, 7}));
    EXPECT_EQ(m.b, (std::array<int64_t, 4>{11, 22, 33, 44}));
    // The end record carries nothing but its client id; the other fields keep their defaults.
    EXPECT_EQ(money->records[1], CMoneyPosRecord{kAccountListEnd});
    // The end of the data ends the list without an end record.
    const auto depo = GetDepoPos(t.Client(), Client(300, 0, 2));
    ASSERT_TRUE(depo);
    ASSERT_EQ(depo->records.size(), 1u);
    EXPECT_EQ(depo->records[0].securityId, 2);
    EXPECT_EQ(depo->records[0].first, -3);
    EXPECT_EQ(depo->records[0].values, (std::array<int64_t, 7>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(depo->records[0].last, 8);
}

TEST(AccountWrappers, PositionsFirmMoneyAndIndexes) {
    Session t;
    const Bytes sixZeros(6, 0);
    // One full record, then one of zeros: the kind, seven bytes for the two fixed codes of three
    // and four, two empty texts and six numbers of one byte each.
    t.Reply(RQ_POSITIONS, {J({{'T'},
                              {'a', 'b', 'c'},
                              {'w', 'x', 'y', 'z'},
                              Z("ACC"),
                              Z("Name"),
                              P(1),
                              P(2),
                              P(3),
                              P(4),
                              P(5),
                              P(6),
                              {0},
                              Bytes(7, 0),
                              Z(""),
                              Z(""),
                              sixZeros})});
    Bytes firm = Z("MON");
    for (int v = 1; v <= 16; ++v) firm = J({firm, P(v)});
    t.Reply(RQ_FORTS_FIRM_MONEY, {firm});
    const Bytes index = J({Z("RTSI"), P(1), P(2), P(3), P(-4), P(5), P(6), P(7), P(8), P(9), {0x2A}});
    // Two replies for two calls, used in order. The 11 zeros are a whole record with an empty
    // code: one byte for the text, nine for the numbers and one for the last field.
    t.Reply(RQ_INDEX_RTS, {J({index, Bytes(11, 0)}), index});
    const auto positions = GetPositions(t.Client(), Account("", "", ""));
    ASSERT_TRUE(positions);
    ASSERT_EQ(positions->records.size(), 2u);
    // The code comes without a closing zero, so reading it as a C string relies on the record
    // having one after it.
    EXPECT_EQ(std::string(positions->records[0].a.data()), "abc");
    EXPECT_EQ(std::string(positions->records[0].b.data()), "wxyz");
    EXPECT_EQ(std::string(positions->records[0].d.data()), "Name");
    EXPECT_EQ(positions->records[0].values[5], 6);
    // The record of zeros is kept in this list, as the end record is in the money list.
    EXPECT_EQ(positions->records[1].kind, 0);
    const auto money = GetFortsFirmMoney(t.Client());
    ASSERT_TRUE(money);
    ASSERT_EQ(money->records.size(), 1u);
    EXPECT_EQ(money->records[0].values[15], 16);
    const auto complete = GetIndexValues(t.Client(), "");
    ASSERT_TRUE(complete);
    EXPECT_TRUE(complete->complete);
    // Here the closing record is dropped: it only sets the complete flag.
    ASSERT_EQ(complete->records.size(), 1u);
    EXPECT_EQ(complete->records[0].wide, -4);
    EXPECT_EQ(complete->records[0].last, 0x2A);
    // Without the empty-code record the list is not complete.
    const auto partial = GetIndexValues(t.Client(), "");
    // A list that stops between two records is still a result, unlike one that breaks off inside a
    // record.
    ASSERT_TRUE(partial);
    EXPECT_FALSE(partial->complete);
    EXPECT_EQ(partial->records.size(), 1u);
}

// A record that breaks off: the label is in the log, the session ends, no result.
TEST(AccountWrappers, CutReplyEndsTheSession) {
    struct Case {
        uint8_t code;
        Bytes reply;
        const char* label;
    };
    const Case cases[] = {
        {RQ_MONEY_POS, J({P(300), P(1)}), "RQ_MONEY_POS return incorrect buffer"},
        {RQ_DEPO_POS, J({P(300), W(2)}), "RQ_DEPO_POS return incorrect buffer"},
        {RQ_POSITIONS, {'T', 'a'}, "RQ_POSITIONS return incorrect buffer"},
        {RQ_FORTS_FIRM_MONEY, J({Z("MON"), P(1)}), "RQ_FORTS_FIRM_MONEY return incorrect buffer"},
        {RQ_INDEX_RTS, J({Z("RTSI"), P(1)}), "RQ_INDEX_RTS return incorrect buffer"},
    };
    for (const Case& c : cases) {
        // A new session for each case, because the cut reply ends the one it arrives on.
        Session t;
        t.Reply(c.code, {c.reply});
        // Starting from true, the check below can pass only through a wrapper that returned no
        // result.
        bool got = true;
        switch (c.code) {
            case RQ_MONEY_POS: got = GetMoneyPos(t.Client(), Client(300)).has_value(); break;
            case RQ_DEPO_POS: got = GetDepoPos(t.Client(), Client(300)).has_value(); break;
            case RQ_POSITIONS: got = GetPositions(t.Client(), Account("", "", "")).has_value(); break;
            case RQ_FORTS_FIRM_MONEY: got = GetFortsFirmMoney(t.Client()).has_value(); break;
            // The default stands for RQ_INDEX_RTS. A row with another code needs its own case, or
            // it would send the index request instead.
            default: got = GetIndexValues(t.Client(), "").has_value(); break;
        }
        EXPECT_FALSE(got) << c.label;
        EXPECT_TRUE(t.Has(c.label)) << c.label;
        EXPECT_FALSE(t.Client().IsSessionEstablished()) << c.label;
    }
}

TEST(AccountWrappers, ClosedGateSendsNothing) {
    Session t(false);
    EXPECT_FALSE(GetMoneyPos(t.Client(), Client(300)));
    EXPECT_FALSE(GetIndexValues(t.Client(), ""));
    EXPECT_TRUE(t.Sent(RQ_MONEY_POS).empty());
    EXPECT_TRUE(t.Sent(RQ_INDEX_RTS).empty());
    // A request refused at the gate is not a failure of the session, which stays up.
    EXPECT_TRUE(t.Client().IsSessionEstablished());
}
