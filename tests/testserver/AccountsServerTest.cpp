// The accounts on the wire, through a raw client: the snapshot carries them
// after the securities when the market file asks for it and not otherwise;
// clients added, changed and withdrawn later go one event per poll, and a
// later session's snapshot shows the accounts as they are then.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/RequestCodes.h"
#include "testserver/AccountEvents.h"
#include "testserver/MainService.h"
#include "testserver/MarketFile.h"
#include "testserver/RawClient.h"
#include "testserver/SecurityEvents.h"
#include "testserver/TestServer.h"

using namespace qxa;
using namespace qxa::testserver;

namespace {

using rawclient::Bytes;
using rawclient::Client;

std::string Market(const char* send) {
    return std::string(R"(<test-market>
  <markets><market id="1" code="M"/></markets>
  <board-types><board-type id="1" code="T"/></board-types>
  <boards><board id="1" market="1" code="B1" type="1"/></boards>
  <security-types><security-type id="0" code="S"/></security-types>
  <securities><security id="1" code="A" type="0" boards="1"/></securities>
  <accounts)") +
           send + R"(>
    <venue id="1" code="V" name="Venue"/>
    <routing-scheme id="1"><route id="1" code="R" name="Route"/></routing-scheme>
    <family id="1" text="F"><member code="F1" first="1" second="2"/></family>
    <client-category id="1" template="1"/>
    <union-category id="1" template="2"/>
    <union id="10" code="U10" category="1"/>
    <union id="20" code="U20"/>
  </accounts>
  <clients>
    <client id="1" code="C1" market="1" category="1" union="10" routing="1"/>
    <client id="2" code="C2" union="10"/>
    <client id="3" code="C3" union="20"/>
  </clients>
</test-market>)";
}

class AccountsServer : public ::testing::Test {
protected:
    void Serve(const char* send) {
        std::string error;
        ASSERT_TRUE(ParseMarket(Market(send), m_model, error)) << error;
        m_server.SetMarket(m_model);
        ASSERT_TRUE(m_server.Start());
        ASSERT_TRUE(m_server.AddUser("alice", "secret"));
        ASSERT_TRUE(m_server.AddUser("bob", "secret"));
    }

    Bytes Poll(Client& c) {
        EXPECT_GE(c.Empty(RQ_MAIN), 0);
        EXPECT_EQ(c.Code(), RQ_MAIN);
        return c.Body();
    }

    // The securities' events, then the given ones, then the snapshot's end.
    Bytes Snapshot(const std::vector<EventBytes>& accounts) const {
        Bytes out;
        for (const auto& e : SecNewEvents(m_model, kServerSystemVersion)) out.insert(out.end(), e.begin(), e.end());
        for (const auto& e : accounts) out.insert(out.end(), e.begin(), e.end());
        out.push_back(5);
        return out;
    }

    MarketModel m_model;
    TestServer m_server;
};

TEST_F(AccountsServer, SnapshotCarriesTheAccountsAfterTheSecuritiesWhenAsked) {
    Serve(" send=\"1\"");
    Client c(m_server.Port());
    ASSERT_EQ(rawclient::LogIn(c, "alice", "secret").result, 0);
    const Bytes snapshot = Poll(c);
    EXPECT_EQ(snapshot, Snapshot(AccountSnapshotEvents(m_model.accounts, m_model.clients)));
    // Unions before the clients that name them; the last client just before the end.
    const EventBytes last = EncodeClient(m_model.clients[2]);
    ASSERT_GT(snapshot.size(), last.size());
    EXPECT_EQ(Bytes(snapshot.end() - 1 - static_cast<long>(last.size()), snapshot.end() - 1), last);
    EXPECT_TRUE(Poll(c).empty());
}

TEST_F(AccountsServer, SnapshotLeavesTheAccountsOutByDefault) {
    for (const char* send : {"", " send=\"0\""}) {
        MarketModel model;
        std::string error;
        ASSERT_TRUE(ParseMarket(Market(send), model, error)) << error;
        EXPECT_FALSE(model.accounts.send) << send;
    }
    Serve("");
    Client c(m_server.Port());
    ASSERT_EQ(rawclient::LogIn(c, "alice", "secret").result, 0);
    EXPECT_EQ(Poll(c), Snapshot({}));
    // The changes a test makes are sent all the same.
    m_server.Accounts().WithdrawClient(3);
    EXPECT_EQ(Poll(c), EncodeClientWithdrawal(3));
}

TEST_F(AccountsServer, ChangesGoOnePerPollAndALaterSessionSeesThem) {
    Serve(" send=\"1\"");
    Client alice(m_server.Port());
    ASSERT_EQ(rawclient::LogIn(alice, "alice", "secret").result, 0);
    ASSERT_EQ(Poll(alice).back(), 5);

    const UnionRecord u30{30, "U30", "Union thirty", 0};
    ClientRecord c4;
    c4.id = 4;
    c4.code = "C4";
    c4.unionId = 30;
    ClientChange change;
    change.id = 1;
    change.unionId = 20;
    change.marginPercent = 50;
    ClientChange unknown;
    unknown.id = 99;
    unknown.kind = 2;
    m_server.Accounts().AddUnion(u30);
    m_server.Accounts().AddClient(c4);
    m_server.Accounts().ChangeClient(change);
    m_server.Accounts().ChangeClient(unknown);  // sent though no such client is kept
    m_server.Accounts().WithdrawClient(2);
    for (const EventBytes& expected : {EncodeUnion(u30), EncodeClient(c4), EncodeClientUpdate(change),
                                       EncodeClientUpdate(unknown), EncodeClientWithdrawal(2)})
        EXPECT_EQ(Poll(alice), expected);
    EXPECT_TRUE(Poll(alice).empty());

    // Client 1 moved with its new margin, client 2 gone, client 4 and union 30 added.
    std::vector<ClientRecord> clients = m_model.clients;
    clients[0].unionId = 20;
    clients[0].marginPercent = 50;
    clients.erase(clients.begin() + 1);
    clients.push_back(c4);
    AccountsModel accounts = m_model.accounts;
    accounts.unions.push_back(u30);
    Client bob(m_server.Port());
    ASSERT_EQ(rawclient::LogIn(bob, "bob", "secret").result, 0);
    EXPECT_EQ(Poll(bob), Snapshot(AccountSnapshotEvents(accounts, clients)));
    ASSERT_EQ(m_server.Accounts().Clients().size(), 3u);
    EXPECT_EQ(m_server.Accounts().Clients()[0].marginPercent, 50);
}

// Accounts too many for one reply go in replies filled to make the client poll
// again; a client added meanwhile is not slipped into the snapshot under way
// but follows it as its own event.
TEST_F(AccountsServer, ASessionKeepsTheSnapshotItBegan) {
    MarketModel model;
    model.accounts.send = true;
    for (uint32_t id = 1; id <= 4000; ++id) {
        ClientRecord c;
        c.id = id;
        c.code = "C" + std::to_string(id);
        model.clients.push_back(c);
    }
    m_server.SetMarket(model);
    ASSERT_TRUE(m_server.Start());
    ASSERT_TRUE(m_server.AddUser("alice", "secret"));
    Client c(m_server.Port());
    ASSERT_EQ(rawclient::LogIn(c, "alice", "secret").result, 0);

    Bytes events;
    size_t firstPart = 0;
    for (const EventBytes& e : AccountSnapshotEvents(model.accounts, model.clients)) {
        if (events.size() + e.size() <= kSnapshotPortion && firstPart == events.size()) firstPart += e.size();
        events.insert(events.end(), e.begin(), e.end());
    }
    ASSERT_LT(firstPart, events.size());
    const Bytes first = Poll(c);
    ASSERT_EQ(first.size(), kSnapshotFill);
    EXPECT_EQ(Bytes(first.begin(), first.begin() + static_cast<long>(firstPart)),
              Bytes(events.begin(), events.begin() + static_cast<long>(firstPart)));

    ClientRecord added;
    added.id = 5000;
    added.code = "NEW";
    m_server.Accounts().AddClient(added);
    Bytes rest(events.begin() + static_cast<long>(firstPart), events.end());
    rest.push_back(5);
    EXPECT_EQ(Poll(c), rest);
    EXPECT_EQ(Poll(c), EncodeClient(added));
}

// A client added again under its id replaces the kept one; so does a union.
TEST_F(AccountsServer, AddingAKnownIdReplacesIt) {
    Serve(" send=\"1\"");
    ClientRecord again = m_model.clients[0];
    again.code = "C1NEW";
    m_server.Accounts().AddClient(again);
    m_server.Accounts().AddUnion(UnionRecord{10, "U10NEW", "", 0});
    const auto clients = m_server.Accounts().Clients();
    ASSERT_EQ(clients.size(), 3u);
    EXPECT_EQ(clients[0].code, "C1NEW");
    ASSERT_EQ(m_server.Accounts().Unions().size(), 2u);
    EXPECT_EQ(m_server.Accounts().Unions()[0].code, "U10NEW");
}

}  // namespace
