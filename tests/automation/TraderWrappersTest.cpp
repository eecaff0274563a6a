// The trader, message, report and subscription requests of an automation
// host against the test server, with bodies and replies written out by hand;
// the password requests keep their secrets out of the log.
#include <gtest/gtest.h>

#include "automation/AccountGetters.h"
#include "automation/Scripted.h"
#include "automation/TraderWrappers.h"
#include "cache/ops/SecurityOps.h"
#include "cache/ops/ClientOps.h"
#include "cache/ops/SubscriptionOps.h"
#include "support/AccountRecords.h"
#include "tradeclient/transactions/TransactionOps.h"

using namespace autotest;
using namespace qxa::automation;

namespace {

// SHA-1 of "abc", the first 20 bytes of its password key.
const Bytes kAbcDigest = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                          0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};

CTraderPassword Text(const char* text) {
    CTraderPassword p;
    p.isText = true;
    p.text = text;
    p.extra = {1, 2, 3, 4, 5, 6, 7, 8};
    return p;
}

// One client record as event 2 carries it, in a block of a 2-byte length.
Bytes ClientBlock(uint32_t id, const char* code) {
    const Bytes body = J({P(id), Z(code), Z("Second"), {1, 1, 2}, Z("DA1"), {3, 2}, W(150), {0}, P(0)});
    return J({W(static_cast<uint16_t>(body.size())), body});
}

}  // namespace

TEST(TraderWrappers, ValidateTrader) {
    Session t;
    t.Reply(RQ_VALIDATE_TRADER, {J({{0}, Z("fine"), P(2), {7, 8, 9}}), J({{3}, Z("locked")}), J({{0}, Z("")})});
    CValidateTrader asked;
    std::snprintf(asked.trader.data(), asked.trader.size(), "T1");
    asked.password = Text("abc");
    std::string error;
    const auto ok = ValidateTrader(t.Client(), asked, error);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->result, 0);
    EXPECT_EQ(ok->text, "fine");
    EXPECT_EQ(ok->seconds, 2u * 86400u);
    EXPECT_EQ(ok->bytes, (std::array<uint8_t, 3>{7, 8, 9}));
    EXPECT_TRUE(error.empty());
    const auto refused = ValidateTrader(t.Client(), asked, error);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->result, 3);
    EXPECT_EQ(error, "locked");
    EXPECT_EQ(t.Sent(RQ_VALIDATE_TRADER).front(), J({Z("T1"), kAbcDigest, {1, 2, 3, 4, 5, 6, 7, 8}}));
    // Raw bytes go as given; a cut reply leaves no trace of them in the log.
    asked.password.isText = false;
    asked.password.bytes.fill(0x5A);
    EXPECT_FALSE(ValidateTrader(t.Client(), asked, error));
    EXPECT_EQ(t.Sent(RQ_VALIDATE_TRADER).back(), J({Z("T1"), Bytes(20, 0x5A), {1, 2, 3, 4, 5, 6, 7, 8}}));
    EXPECT_TRUE(t.Has("RQ_VALIDATE_TRADER incorrect buffer 2 "));
    EXPECT_FALSE(t.Has("\nRQ: 131"));
    EXPECT_FALSE(t.Client().IsSessionEstablished());
}

TEST(TraderWrappers, ChangeTraderPassword) {
    Session t;
    t.Reply(RQ_CHANGE_TRADER_PWD, {J({{2}, Z("too short")}), {1}, {2}});
    CChangeTraderPwd r;
    std::snprintf(r.trader.data(), r.trader.size(), "T1");
    r.oldPassword = Text("abc");
    r.newPassword.bytes.fill(0x11);
    EXPECT_EQ(ChangeTraderPassword(t.Client(), r), 2);
    EXPECT_EQ(r.answer, "too short");
    EXPECT_TRUE(r.oldPassword.text.empty());  // wiped once sent
    EXPECT_EQ(t.Sent(RQ_CHANGE_TRADER_PWD).front(),
              J({Z("T1"), kAbcDigest, {1, 2, 3, 4, 5, 6, 7, 8}, Bytes(20, 0x11), Bytes(8, 0)}));
    EXPECT_EQ(ChangeTraderPassword(t.Client(), r), 1);
    EXPECT_EQ(ChangeTraderPassword(t.Client(), r), -1);  // result 2 without its text
    EXPECT_TRUE(t.Has("RQ_CHANGE_TRADER_PWD incorrect buffer 2"));
    EXPECT_FALSE(t.Has("\nRQ: 133"));
    Session closed(false);
    EXPECT_EQ(ChangeTraderPassword(closed.Client(), r), -1);
    EXPECT_TRUE(closed.Sent(RQ_CHANGE_TRADER_PWD).empty());
}

// A list in two replies: the second asks after the last id; the clients are
// read into the cache and handed out as client-info records.
TEST(TraderWrappers, ClientListInPages) {
    Session t;
    t.Reply(RQ_CLIENT_LIST,
            {J({{0}, Z(""), ClientBlock(5, "C5"), ClientBlock(6, "C6")}), J({{0}, Z(""), ClientBlock(7, "C7"), W(0)})});
    CClientListRequest r;
    std::snprintf(r.badge.data(), r.badge.size(), "B1");
    EXPECT_EQ(GetClientList(t.Client(), r), 1u);
    ASSERT_EQ(r.clients.size(), 3u);
    EXPECT_EQ(std::string(r.clients[2].code.data()), "C7");
    EXPECT_EQ(t.Sent(RQ_CLIENT_LIST), (std::vector<Bytes>{J({Z("B1"), {1}, P(-1)}), J({Z("B1"), {1}, P(6)})}));
}

TEST(TraderWrappers, ClientListRefusedAndModeM) {
    Session t;
    t.Client().GetCache().Write([](CacheStores& s) {
        s.session.SetServerMode('m', 0);
        PutClient(s, accounttest::Client(5, "C5"));
    });
    t.Reply(RQ_CLIENT_LIST,
            {J({{0}, Z(""), P(5), P(99), {0x18}}), J({{1}, Z("")}), J({{4}, Z("")}), J({{4}, Z("busy")})});
    CClientListRequest r;
    EXPECT_EQ(GetClientList(t.Client(), r), 1u);
    ASSERT_EQ(r.clients.size(), 1u);  // the unknown id 99 is passed over
    EXPECT_EQ(t.Sent(RQ_CLIENT_LIST).front(), J({Z(""), {0}, P(-1)}));
    EXPECT_EQ(GetClientList(t.Client(), r), 0u);
    EXPECT_NE(r.error.find("szBadge"), std::string::npos);
    EXPECT_EQ(GetClientList(t.Client(), r), 0u);
    EXPECT_EQ(r.error, ClientResultText(-2000));
    EXPECT_EQ(GetClientList(t.Client(), r), 0u);
    EXPECT_EQ(r.error, "busy");
    // A block that cannot be read ends the session.
    t.s.server.Automation().SetReplies(RQ_CLIENT_LIST, {J({{0}, Z("")})});
    t.Client().GetCache().Write([](CacheStores& s) { s.session.SetServerMode(0, 0); });
    t.Reply(RQ_CLIENT_LIST, {J({{0}, Z(""), W(9), {1, 2}})});
    EXPECT_EQ(GetClientList(t.Client(), r), 0u);
    EXPECT_FALSE(t.Client().IsSessionEstablished());
}

// A client record cut inside its block: the reader's text is in the log and the session ends.
TEST(TraderWrappers, ClientListWithACutRecord) {
    Session t;
    t.Reply(RQ_CLIENT_LIST, {J({{0}, Z(""), W(3), P(5), Z("C")})});
    CClientListRequest r;
    EXPECT_EQ(GetClientList(t.Client(), r), 0u);
    EXPECT_TRUE(t.Has("ReadClient: incorrect buffer"));
    EXPECT_FALSE(t.Client().IsSessionEstablished());
    EXPECT_TRUE(r.clients.empty());
}

TEST(TraderWrappers, SecurityInitAndVerify) {
    Session t;
    t.Reply(RQ_SEC_INIT, {Z("initialised")});
    t.Reply(RQ_SEC_VERIFY, {Bytes{}});
    CSecInitRecord r;
    r.kindChar = 'K';
    std::snprintf(r.code1.data(), r.code1.size(), "C1");
    std::snprintf(r.code2.data(), r.code2.size(), "TEXT");
    r.requestKind = RQ_SEC_INIT;
    const auto init = SecInitVerify(t.Client(), r, 42);
    ASSERT_TRUE(init);
    EXPECT_EQ(std::string(init->longText.data()), "initialised");
    EXPECT_EQ(init->owner, 42u);
    EXPECT_EQ(t.Sent(RQ_SEC_INIT).front(), J({{'K'}, Z("C1"), Z("TEXT")}));
    r.requestKind = RQ_SEC_VERIFY;
    const auto verify = SecInitVerify(t.Client(), r, 43);
    ASSERT_TRUE(verify);
    EXPECT_EQ(verify->longText[0], 0);
    t.Reply(RQ_SEC_VERIFY, {Bytes{'x'}});
    EXPECT_FALSE(SecInitVerify(t.Client(), r, 43));
    EXPECT_TRUE(t.Has("RQ_SEC_VERIFY invalid buffer"));
}

TEST(TraderWrappers, TextMessageAndReports) {
    Session t;
    t.h.record.sessionDate = 1234;
    t.Reply(RQ_SEND_MESSAGE, {J({{1}, P(3600)}), {0}});
    CServerMessage m;
    m.flags = 1;
    m.time = 0x1FF;
    std::snprintf(m.from.data(), m.from.size(), "me");
    m.text = "hello";
    EXPECT_EQ(SendTextMessage(t.Client(), m), 1);
    EXPECT_EQ(m.time, 3600);
    EXPECT_EQ(m.date, 1234);
    EXPECT_EQ(t.Client().GetCache().Read([](const CacheStores& s) { return s.messages.GetMessageCount(); }), 1u);
    EXPECT_EQ(SendTextMessage(t.Client(), m), 0);
    EXPECT_EQ(t.Sent(RQ_SEND_MESSAGE).front(), J({{1, 0xFF}, Z("me"), Z("hello")}));
    // Taken without the server's time, and no status at all: each ends its session.
    for (const auto& [reply, label] : {std::pair<Bytes, const char*>{{1}, "RQ_SEND_MESSAGE incorrect server buffer 2"},
                                       std::pair<Bytes, const char*>{{}, "RQ_SEND_MESSAGE incorrect server buffer"}}) {
        Session cut;
        cut.Reply(RQ_SEND_MESSAGE, {reply});
        EXPECT_EQ(SendTextMessage(cut.Client(), m), 0) << label;
        EXPECT_TRUE(cut.Has(label)) << label;
        EXPECT_FALSE(cut.Client().IsSessionEstablished()) << label;
        EXPECT_EQ(cut.Client().GetCache().Read([](const CacheStores& s) { return s.messages.GetMessageCount(); }), 0u);
    }
    t.Reply(RQ_REPORT_INFO, {J({{0}, {1}, Z("Daily"), Z("Trades of the day"), {5}, {2}, Z("W"), Z(""), {6}, {255}}),
                             {3},
                             J({{0}, {1}, Z("Cut")})});
    CReportInfo info;
    info.id = 300;
    EXPECT_EQ(GetReportInfo(t.Client(), info), 0);
    ASSERT_EQ(info.entries.size(), 2u);
    EXPECT_EQ(info.entries[0], (CReportEntry{1, "Daily", "Trades of the day", 5}));
    EXPECT_EQ(GetReportInfo(t.Client(), info), 3);
    EXPECT_EQ(GetReportInfo(t.Client(), info), 0);
    EXPECT_TRUE(t.Has("RQ_REPORT_INFO incorrect server response 3"));
    EXPECT_EQ(info.entries.size(), 2u);
    EXPECT_EQ(t.Sent(RQ_REPORT_INFO).front(), (Bytes{0xC1, 0x12}));
    Session again;
    again.Reply(RQ_GET_REPORT, {{4}, Bytes{}});
    EXPECT_EQ(GetReport(again.Client(), {300, 2}), 4);
    EXPECT_EQ(again.Sent(RQ_GET_REPORT).front(), (Bytes{0xC1, 0x12, 0x02}));
    EXPECT_EQ(GetReport(again.Client(), {300, 2}), 0);
    EXPECT_TRUE(again.Has("RQ_GET_REPORT incorrect server response"));
}

// Removals unsubscribe quotations, additions subscribe them; securities the
// cache does not hold are passed over; both lists are emptied.
TEST(TraderWrappers, UpdateSubscriptions) {
    Session t;
    t.Client().GetCache().Write([](CacheStores& s) { mdtest::FillMarket(s); });
    std::vector<CSecBoard> removals{{mdtest::kShare, 1}, {mdtest::kUnknown, 1}};
    std::vector<CSecBoard> additions{{mdtest::kFuture, 4}};
    EXPECT_EQ(UpdateSubscriptions(t.Client(), removals, additions), 1);
    EXPECT_TRUE(removals.empty() && additions.empty());
    const auto pending =
        t.Client().GetCache().Read([](const CacheStores& s) { return s.pendingSubscriptions.Entries(); });
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].secId, mdtest::kShare);
    EXPECT_EQ(pending[0].quotations, -1);
    EXPECT_EQ(pending[1].secId, mdtest::kFuture);
    EXPECT_EQ(pending[1].quotations, 1);
}

// A closed gate sends nothing and gives each wrapper's failure value, the
// session untouched; while the abort event is set the trader requests send
// nothing either.
TEST(TraderWrappers, ClosedGatesAndAbortSendNothing) {
    Session t(false);
    CTSClient& c = t.Client();
    std::string error;
    CClientListRequest list;
    CServerMessage message;
    CReportInfo info;
    EXPECT_FALSE(ValidateTrader(c, {}, error));
    EXPECT_EQ(GetClientList(c, list), 0u);
    EXPECT_FALSE(SecInitVerify(c, {}, 1));
    EXPECT_EQ(SendTextMessage(c, message), 0);
    for (const uint8_t code : {RQ_VALIDATE_TRADER, RQ_CLIENT_LIST, RQ_SEC_INIT, RQ_SEC_VERIFY, RQ_SEND_MESSAGE})
        EXPECT_TRUE(t.Sent(code).empty()) << int(code);
    EXPECT_TRUE(c.IsSessionEstablished());
    tstest::Harness idle;
    EXPECT_EQ(GetReportInfo(*idle.client, info), 0);
    EXPECT_EQ(GetReport(*idle.client, {}), 0);
    Session aborting;
    aborting.h.record.abortEvent.Set();
    CChangeTraderPwd pwd;
    EXPECT_FALSE(ValidateTrader(aborting.Client(), {}, error));
    EXPECT_EQ(ChangeTraderPassword(aborting.Client(), pwd), -1);
    EXPECT_EQ(GetClientList(aborting.Client(), list), 0u);
    EXPECT_FALSE(SecInitVerify(aborting.Client(), {}, 1));
    for (const uint8_t code : {RQ_VALIDATE_TRADER, RQ_CHANGE_TRADER_PWD, RQ_CLIENT_LIST, RQ_SEC_INIT, RQ_SEC_VERIFY})
        EXPECT_TRUE(aborting.Sent(code).empty()) << int(code);
}

TEST(AccountGetters, ClientsFromTheCache) {
    Session t;
    t.Client().GetCache().Write([](CacheStores& s) {
        PutClient(s, accounttest::Client(5, "C5"));
        PutClient(s, accounttest::Client(6, "C6"));
    });
    std::vector<CClientInfoShort> list;
    EXPECT_EQ(GetClientInfoList(t.Client(), list), 2);
    CClientInfo info;
    std::string error;
    EXPECT_EQ(GetClientInfo(t.Client(), "C6", info, error), 0);
    EXPECT_EQ(std::string(info.code.data()), "C6");
    EXPECT_EQ(GetClientInfo(t.Client(), "C9", info, error), -2005);
    EXPECT_NE(error.find("szClient"), std::string::npos);
    Session closed(false);
    EXPECT_EQ(GetClientInfoList(closed.Client(), list), -1);
    EXPECT_EQ(GetClientInfo(closed.Client(), "C6", info, error), -2000);
}

// A new selection starts the caller's counter and output afresh; a refused
// parameter names itself.
TEST(AccountGetters, WebSelections) {
    Session t;
    t.Client().GetCache().Write([](CacheStores& s) {
        mdtest::FillMarket(s);
        PutClient(s, accounttest::Client(5, "C5"));
    });
    CWebKey key;
    int32_t counter = 7;
    std::vector<tagCWebTrade> trades(3);
    std::string error;
    CWebSelection w;
    w.client = "C5";
    EXPECT_EQ(GetWebTrades(t.Client(), w, key, counter, trades, error), 0);
    EXPECT_TRUE(trades.empty());
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(key.id, 5u);
    w.client = "C9";
    EXPECT_EQ(GetWebTrades(t.Client(), w, key, counter, trades, error), -2005);
    EXPECT_NE(error.find("szClient"), std::string::npos);
    w.client = "C5";
    w.secCode = "NONE";
    std::vector<CWebOrder> orders;
    EXPECT_EQ(GetWebOrders(t.Client(), w, key, counter, orders, error), -2005);
    EXPECT_TRUE(error.find("'szSecBoard'") != std::string::npos && error.find("'szSecCode'") != std::string::npos);
    w.secCode = "";
    w.secBoard = "XXXX";
    std::vector<CWebStop> stops;
    EXPECT_EQ(GetWebStops(t.Client(), w, key, counter, stops, error), -2005);
    EXPECT_TRUE(error.find("'szSecBoard'") != std::string::npos && error.find("'szSecCode'") != std::string::npos);
    w.secBoard = "";
    w.unionMode = true;
    EXPECT_EQ(GetWebOrders(t.Client(), w, key, counter, orders, error), -2005);
    EXPECT_NE(error.find("szClUnion"), std::string::npos);
    CTemplateInstrumentList instruments;
    EXPECT_EQ(GetTemplateInstruments(t.Client(), 9, instruments), -2005);
}

// The template's instruments with base coefficients, each with its
// security's market bit and code ("?????" and 0 for one the cache does not
// hold) and the long and short totals of what is present; one without base
// coefficients is left out.
TEST(AccountGetters, TemplateInstrumentsAreThoseWithBaseCoefficients) {
    Session t;
    t.Client().GetCache().Write([](CacheStores& s) { mdtest::FillMarket(s); });
    CRiskTemplate risk;
    CRiskInstrumentEntry future;  // RIZ6, market 4
    future.m_coefficients.Set(kCoefLong, 0.2);
    future.m_coefficients.Set(kCoefRLong, 0.05);
    future.m_coefficients.Set(kCoefShort, 0.3);
    risk.m_instruments[mdtest::kFuture] = future;
    CRiskInstrumentEntry extendedOnly;  // SBER: no base coefficients
    extendedOnly.m_coefficients.Set(kCoefLongX, 0.5);
    extendedOnly.m_coefficients.Set(kCoefShortX, 0.5);
    risk.m_instruments[mdtest::kShare] = extendedOnly;
    CRiskInstrumentEntry unheld;  // a security the cache does not hold
    unheld.m_coefficients.Set(kCoefRShort, 0.02);
    risk.m_instruments[77] = unheld;
    risk.m_instruments[65535] = future;  // no security
    t.Client().Templates().Put(4, risk);

    CTemplateInstrumentList list;
    list.entries.resize(5);  // replaced, not added to
    ASSERT_EQ(GetTemplateInstruments(t.Client(), 4, list), 0);
    EXPECT_EQ(list.templateId, 4);
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].marketBit, 16u);
    EXPECT_STREQ(list.entries[0].secCode.data(), "RIZ6");
    EXPECT_DOUBLE_EQ(list.entries[0].longTotal, 0.25);
    EXPECT_DOUBLE_EQ(list.entries[0].shortTotal, 0.3);
    EXPECT_EQ(list.entries[1].marketBit, 0u);
    EXPECT_STREQ(list.entries[1].secCode.data(), "?????");
    EXPECT_DOUBLE_EQ(list.entries[1].longTotal, 0.0);
    EXPECT_DOUBLE_EQ(list.entries[1].shortTotal, 0.02);

    // A template without any such instrument gives an empty list.
    t.Client().Templates().Put(5, CRiskTemplate{});
    ASSERT_EQ(GetTemplateInstruments(t.Client(), 5, list), 0);
    EXPECT_EQ(list.templateId, 5);
    EXPECT_TRUE(list.entries.empty());
}
