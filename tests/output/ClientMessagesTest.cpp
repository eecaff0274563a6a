// The `client` and `union` messages of the batch output: their texts, the union
// counts that announce a union with its first client and withdraw it with its
// last, what happens before and at the end of the first snapshot, the pushes the
// announcements start, and the clients that cannot be shown.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "cache/events/MainData.h"
#include "cache/ops/ClientOps.h"
#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"
#include "output/BatchOutput.h"
#include "output/ClientMessages.h"
#include "output/HostileTexts.h"
#include "output/Support.h"
#include "support/AccountRecords.h"

using namespace qxa;
using namespace qxa::test;

namespace {

// A host that keeps the union counts and records what the accounts ask of it.
class AccountsHost : public RecordingHost, public IAccountBook {
public:
    IAccountBook& Accounts() override { return *this; }
    IdRefCounter* UnionCounts() override { return &counts; }
    uint64_t GetUnitedLimitsPushPeriod() const override { return limitsPeriod; }
    uint64_t GetPositionsPushPeriod() const override { return positionsPeriod; }
    void ReportPositions(uint32_t clientId) override { reports.insert(clientId); }
    std::set<uint32_t> TouchedUnions() const override { return touched; }
    void ClearTouchedUnions() override { ++touchedClears; }
    void PostUnitedPositions(uint32_t unionId) override { pushes.push_back("united " + std::to_string(unionId)); }
    void ScheduleUnitedLimits(uint32_t unionId) override { pushes.push_back("limits " + std::to_string(unionId)); }
    void ScheduleClientPositions(const CClient& client) override {
        pushes.push_back("positions " + std::string(client.Code()));
    }

    // The texts pushed since the last call, with their kinds checked.
    std::vector<std::string> Take() {
        std::vector<std::string> texts;
        for (const ClientMessage& m : messages) {
            const bool isUnion = m.text.rfind("<union", 0) == 0;
            const bool isClient = m.text.rfind("<client", 0) == 0;
            if (isUnion) {
                EXPECT_EQ(m.kind, kUnionMessageKind) << m.text;
            }
            if (isClient) {
                EXPECT_EQ(m.kind, kClientMessageKind) << m.text;
            }
            texts.push_back(m.text);
        }
        messages.clear();
        return texts;
    }

    IdRefCounter counts;
    uint64_t limitsPeriod = 0;
    uint64_t positionsPeriod = 0;
    std::set<uint32_t> reports;
    std::set<uint32_t> touched;
    int touchedClears = 0;
    std::vector<std::string> pushes;
};

using accounttest::Client;

CUnionRecord Union(const std::string& code) {
    CUnionRecord u;
    SetFixedChars(u.code, code);
    return u;
}

std::string Announced(const std::string& code) { return "<union id=\"" + code + "\" remove=\"false\"/>"; }
std::string Withdrawn(const std::string& code) { return "<union id=\"" + code + "\" remove=\"true\"/>"; }
std::string Removed(const std::string& code) { return "<client id=\"" + code + "\" remove=\"true\"/>"; }
std::string Shown(const std::string& code, const std::string& unionCode = "") {
    return "<client id=\"" + code + "\" remove=\"false\"><market>1</market><currency>RUB</currency><type>spot</type>" +
           (unionCode.empty() ? "" : "<union>" + unionCode + "</union>") + "</client>";
}

// One connection: the cache and the batch change as the event readers change
// them, and each Run writes the batch and starts the next one.
struct Session {
    Session() {
        cache.Write([](CacheStores& s) {
            PutUnion(s, 3, Union("U3"));
            PutUnion(s, 7, Union("U7"));
            PutUnion(s, 9, Union("U9"));
        });
    }
    void Add(const CClient& client) {
        cache.Write([&](CacheStores& s) { PutClient(s, client); });
        batch.m_NewClientIds.push_back(client.m_id);
        batch.MarkClient(client.m_id, kClientNew);
    }
    void Move(uint32_t clientId, uint32_t unionId) {
        CUnionChange change;
        cache.Read([&](const CacheStores& s) {
            change.oldUnion = s.clients.GetClient(clientId)->m_unionId;
            SetFixedChars(change.oldUnionCode, GetClientUnion(s, clientId, false).value_or(""));
        });
        change.newUnion = unionId;
        batch.m_UnionChanges.emplace(clientId, change);
        CClientUpdate update;
        update.client.m_id = clientId;
        update.client.m_unionId = unionId;
        update.mask = kClientUnion;
        cache.Write([&](CacheStores& s) { UpdateClient(s, update); });
        batch.MarkClient(clientId, kClientChanged);
    }
    // As the reader does: the code is kept in the batch, the client leaves the cache.
    void Remove(uint32_t clientId) {
        CDeletedClient deleted;
        deleted.id = clientId;
        cache.Read([&](const CacheStores& s) {
            if (const CClient* c = s.clients.Find(clientId)) SetFixedChars(deleted.code, c->Code());
        });
        batch.m_DeletedClients.push_back(deleted);
        batch.m_DeletedClientIds.push_back(clientId);
        batch.MarkClient(clientId, kClientDeleted);
        cache.Write([&](CacheStores& s) { DelClient(s, clientId); });
    }
    std::vector<std::string> Run(uint32_t snapshotCompleted = 0) {
        output.OnCallbackAtom(batch, snapshotCompleted);
        batch = CMainData();
        EXPECT_TRUE(host.logged.empty()) << host.logged.front();
        return host.Take();
    }
    // The first snapshot: the clients arrive, then the batch that ends it.
    void Snapshot(const std::vector<CClient>& clients) {
        for (const CClient& c : clients) Add(c);
        Run();
        host.ready = true;
        Run(1);
        host.pushes.clear();
    }

    CTSCache cache{nullptr};
    AccountsHost host;
    CBatchOutput output{host, cache};
    CMainData batch;
};

using Texts = std::vector<std::string>;

struct ClientTextCase {
    const char* what;
    uint8_t kind;
    uint8_t moneyId;
    uint8_t market;
    const char* forts;
    bool withUnion;
    const char* expected;
};

TEST(ClientMessages, ClientTexts) {
    const ClientTextCase cases[] = {
        {"spot", 0, 1, 1, "", false,
         "<client id=\"C1\" remove=\"false\"><market>1</market><currency>RUB</currency><type>spot</type></client>"},
        {"risk, euro, market 7", 1, 2, 7, "", false,
         "<client id=\"C1\" remove=\"false\"><market>7</market><currency>EUR</currency><type>risk</type></client>"},
        {"leverage, market 5 shown as 4", 2, 3, 5, "", false,
         "<client id=\"C1\" remove=\"false\"><market>4</market><currency>USD</currency><type>leverage</type></client>"},
        {"margin level, no currency", 3, 0, 4, "", false,
         "<client id=\"C1\" remove=\"false\"><market>4</market><currency></currency><type>margin_level</type>"
         "</client>"},
        {"mct with union and account", 4, 8, 14, "7601ABC", true,
         "<client id=\"C1\" remove=\"false\"><market>14</market><currency>MET</currency><type>mct</type>"
         "<union>U7</union><forts_acc>7601ABC</forts_acc></client>"},
    };
    for (const ClientTextCase& c : cases) {
        SCOPED_TRACE(c.what);
        CClient client = Client(1, "C1", 7);
        client.m_kind = c.kind;
        client.m_moneyId = c.moneyId;
        client.m_market = c.market;
        SetFixedChars(client.m_derivativesAccount, c.forts);
        EXPECT_EQ(WriteClientXml(client, c.withUnion ? std::optional<std::string>("U7") : std::nullopt), c.expected);
    }
    EXPECT_EQ(ClientRemovedXml("C1"), Removed("C1"));
    EXPECT_EQ(UnionXml("U7", false), Announced("U7"));
    EXPECT_EQ(UnionXml("U7", true), Withdrawn("U7"));
}

TEST(ClientMessages, NewAndChangedClientsInIdOrderOneMessageEach) {
    Session session;
    session.Add(Client(20, "C20", 7));
    session.Add(Client(10, "C10"));
    session.batch.MarkClient(20, kClientChanged);  // new and changed in one batch
    EXPECT_EQ(session.Run(), (Texts{Shown("C10"), Shown("C20", "U7")}));
    EXPECT_EQ(session.host.reports, (std::set<uint32_t>{10, 20}));

    // A changed client shows its new fields; a mark of removal alone shows nothing.
    session.cache.Write([](CacheStores& s) {
        CClientUpdate update;
        update.client.m_id = 10;
        update.client.m_kind = 1;
        update.mask = kClientKind;
        UpdateClient(s, update);
    });
    session.batch.MarkClient(10, kClientChanged);
    session.batch.MarkClient(30, kClientDeleted);
    EXPECT_EQ(session.Run(),
              Texts{"<client id=\"C10\" remove=\"false\"><market>1</market><currency>RUB</currency><type>risk</type>"
                    "</client>"});
}

// A change of a client the cache does not hold has no code to show: no message,
// never one with an empty id.
TEST(ClientMessages, UnknownChangedClientGivesNoMessage) {
    Session session;
    session.Add(Client(1, "C1"));
    session.batch.MarkClient(5, kClientChanged);
    session.batch.MarkClient(6, kClientNew);
    session.batch.m_NewClientIds.push_back(6);
    EXPECT_EQ(session.Run(), Texts{Shown("C1")});
    EXPECT_EQ(session.host.reports, std::set<uint32_t>{1});
}

// A client the tables cannot show is logged and passed over: the other clients,
// the removals, the unions and the later blocks of the same batch still go out.
TEST(ClientMessages, ClientThatCannotBeShownIsSkippedWithItsLogLine) {
    struct FailureCase {
        uint8_t moneyId;
        uint8_t kind;
        const char* text;
    };
    const FailureCase cases[] = {{9, 0, "Wrong currency in client callback"}, {1, 5, "Wrong client kind"}};
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.text);
        Session session;
        session.Snapshot({Client(1, "C1", 3)});
        CClient bad = Client(2, "BAD", 7);
        bad.m_moneyId = c.moneyId;
        bad.m_kind = c.kind;
        session.Add(bad);
        session.Add(Client(4, "C4"));
        session.Remove(1);
        CTickRecord tick;
        tick.secid = 77;  // a security the cache does not hold: an error and an empty ticks message
        session.batch.m_Ticks = {tick};
        session.output.OnCallbackAtom(session.batch, 0);
        EXPECT_EQ(session.host.Take(), (Texts{Shown("C4"), Announced("U7"), Removed("C1"), Withdrawn("U3"),
                                              "<error>Cannot find security (secid=77)</error>", "<ticks></ticks>"}));
        ASSERT_EQ(session.host.logged.size(), 1u);
        EXPECT_EQ(session.host.logged[0].rfind(
                      "Exception: Clients callback; err: " + std::string(c.text) + "; file: SrvDsp:", 0),
                  0u)
            << session.host.logged[0];
        EXPECT_EQ(session.host.reports.count(2), 0u);
    }
}

// Before the snapshot is accepted the clients are counted but no union is
// announced; the batch that completes it announces each counted union once, in
// id order, and only changes follow.
TEST(ClientMessages, UnionsAreAnnouncedWhenTheSnapshotCompletes) {
    Session session;
    session.Add(Client(1, "C1", 9));
    session.Add(Client(2, "C2", 3));
    session.Add(Client(3, "C3", 9));
    session.Add(Client(4, "C4"));
    EXPECT_EQ(session.Run(), (Texts{Shown("C1", "U9"), Shown("C2", "U3"), Shown("C3", "U9"), Shown("C4")}));
    EXPECT_EQ(session.host.counts.GetIds(), (std::vector<uint32_t>{3, 9}));

    session.host.ready = true;  // the snapshot's end is read before the output runs
    session.Add(Client(5, "C5", 7));
    EXPECT_EQ(session.Run(1), (Texts{Shown("C5", "U7"), Announced("U3"), Announced("U7"), Announced("U9")}));

    session.Add(Client(6, "C6", 9));  // a union already announced
    EXPECT_EQ(session.Run(), Texts{Shown("C6", "U9")});
    EXPECT_EQ(session.Run(), Texts{});
    EXPECT_EQ(session.Run(1), (Texts{Announced("U3"), Announced("U7"), Announced("U9")}));
}

TEST(ClientMessages, RemovedClientsAndTheirUnions) {
    Session session;
    session.Snapshot({Client(1, "C1", 7), Client(2, "C2", 7), Client(3, "C3", 3), Client(4, "C4")});

    session.Remove(1);  // its union keeps a client
    EXPECT_EQ(session.Run(), Texts{Removed("C1")});
    session.Remove(2);  // the last client of its union, already gone from the cache
    EXPECT_EQ(session.Run(), (Texts{Removed("C2"), Withdrawn("U7")}));
    session.Remove(4);  // no union
    session.Remove(3);
    EXPECT_EQ(session.Run(), (Texts{Removed("C4"), Removed("C3"), Withdrawn("U3")}));
    EXPECT_TRUE(session.host.counts.GetIds().empty());

    // A union withdrawn comes back with its next client.
    session.Add(Client(5, "C5", 7));
    EXPECT_EQ(session.Run(), (Texts{Shown("C5", "U7"), Announced("U7")}));
}

TEST(ClientMessages, ClientMovedBetweenUnions) {
    Session session;
    session.Snapshot({Client(1, "C1", 3), Client(2, "C2", 7), Client(3, "C3", 7)});

    session.Move(1, 9);  // from union 3, its only client, to union 9, new
    EXPECT_EQ(session.Run(), (Texts{Shown("C1", "U9"), Withdrawn("U3"), Announced("U9")}));
    session.Move(2, 9);  // union 7 keeps a client, union 9 is known already
    EXPECT_EQ(session.Run(), Texts{Shown("C2", "U9")});
    session.Move(3, 0);  // out of every union
    EXPECT_EQ(session.Run(), (Texts{"<client id=\"C3\" remove=\"false\"><market>1</market><currency>RUB</currency>"
                                    "<type>spot</type></client>",
                                    Withdrawn("U7")}));
    EXPECT_EQ(session.host.counts.GetIds(), std::vector<uint32_t>{9});
    session.Remove(1);
    session.Remove(2);
    EXPECT_EQ(session.Run(), (Texts{Removed("C1"), Removed("C2"), Withdrawn("U9")}));
}

// A client announced twice is counted once: its one removal still withdraws the union.
TEST(ClientMessages, ClientAnnouncedAgainIsCountedOnce) {
    Session session;
    session.Snapshot({Client(1, "C1", 7)});
    session.Add(Client(1, "C1", 7));
    EXPECT_EQ(session.Run(), Texts{Shown("C1", "U7")});
    session.Add(Client(1, "C1", 3));  // announced again in another union
    EXPECT_EQ(session.Run(), (Texts{Shown("C1", "U3"), Withdrawn("U7"), Announced("U3")}));
    session.Remove(1);
    EXPECT_EQ(session.Run(), (Texts{Removed("C1"), Withdrawn("U3")}));
}

// The batch that completes the snapshot sends every counted union's limits and
// starts its push and the pushes of every union client; later, a new union
// client starts its own pushes only, and a new union its push.
TEST(ClientMessages, PushesStartWithTheSnapshotAndWithEachNewUnionClient) {
    Session session;
    session.host.limitsPeriod = 30;
    session.host.positionsPeriod = 60;
    session.Add(Client(1, "C1", 9));
    session.Add(Client(2, "C2", 3));
    session.Add(Client(3, "C3"));
    session.Run();
    EXPECT_TRUE(session.host.pushes.empty());
    session.host.ready = true;
    session.Run(1);
    EXPECT_EQ(session.host.pushes,
              (Texts{"united 3", "limits 3", "united 9", "limits 9", "positions C1", "positions C2"}));
    session.host.pushes.clear();

    session.Add(Client(4, "C4", 9));
    session.Run();
    EXPECT_EQ(session.host.pushes, Texts{"positions C4"});
    session.host.pushes.clear();
    session.Add(Client(5, "C5", 7));
    session.Add(Client(6, "C6"));
    session.Run();
    EXPECT_EQ(session.host.pushes, (Texts{"limits 7", "positions C5"}));
    session.host.pushes.clear();

    // The unions the batch touched get their limits at its end.
    session.host.touched = {3, 7};
    const int clears = session.host.touchedClears;
    session.Run();
    EXPECT_EQ(session.host.touchedClears, clears + 1);
    EXPECT_EQ(session.host.pushes, (Texts{"united 3", "united 7"}));
}

TEST(ClientMessages, NoPushWithoutPeriodOrBeforeTheSnapshot) {
    Session session;
    session.host.touched = {3};
    session.Add(Client(1, "C1", 9));
    session.Run();
    session.host.ready = true;
    session.Run(1);
    session.Add(Client(2, "C2", 7));
    session.Run();
    EXPECT_TRUE(session.host.pushes.empty());
}

// Codes and account texts from the server in the client and union messages:
// every message parses, holds no byte XML forbids, and reads back as sent.
TEST(ClientMessages, HostileCodesReadBack) {
    for (const std::string& text : HostileTexts()) {
        SCOPED_TRACE(text);
        const std::string code = text.substr(0, kClientCodeMax);
        const std::string unionCode = text.substr(0, kUnionCodeMax);
        const std::string forts = text.substr(0, 7);
        Session session;
        session.cache.Write([&](CacheStores& s) { PutUnion(s, 5, Union(unionCode)); });
        session.host.ready = true;
        session.Run(1);
        CClient client = Client(1, code, 5);
        SetFixedChars(client.m_derivativesAccount, forts);
        session.Add(client);
        const Texts added = session.Run();
        session.Remove(1);
        const Texts removed = session.Run();
        ASSERT_EQ(added.size(), 2u);
        ASSERT_EQ(removed.size(), 2u);
        // A parser folds white space in an attribute value; that it parses is what counts.
        const bool folds = text.find_first_of("\t\n") != std::string::npos;
        struct Expected {
            const std::string& xml;
            const char* name;
            std::string id;
            const char* remove;
        };
        const Expected expected[] = {{added[0], "client", code, "false"},
                                     {added[1], "union", unionCode, "false"},
                                     {removed[0], "client", code, "true"},
                                     {removed[1], "union", unionCode, "true"}};
        for (const Expected& e : expected) {
            std::string error;
            TiXmlDocument doc;
            EXPECT_FALSE(HasForbiddenControl(e.xml)) << e.xml;
            const TiXmlElement* root = ParseMessage(doc, e.xml, error);
            ASSERT_NE(root, nullptr) << error << ": " << e.xml;
            EXPECT_EQ(std::string(root->Value()), e.name);
            ASSERT_NE(root->Attribute("id"), nullptr) << e.xml;
            if (!folds) {
                EXPECT_EQ(std::string(root->Attribute("id")), ReadBack(e.id)) << e.xml;
            }
            EXPECT_EQ(std::string(root->Attribute("remove") ? root->Attribute("remove") : ""), e.remove) << e.xml;
        }
        TiXmlDocument doc;
        std::string error;
        const TiXmlElement* root = ParseMessage(doc, added[0], error);
        ASSERT_NE(root, nullptr);
        if (text.find_first_not_of(" \t\n") == std::string::npos)
            continue;  // a parser drops a text of white space only
        EXPECT_EQ(TextOf(root->FirstChildElement("union")), ReadBack(unionCode));
        if (!forts.empty() && forts.find_first_not_of(" \t\n") != std::string::npos) {
            EXPECT_EQ(TextOf(root->FirstChildElement("forts_acc")), ReadBack(forts));
        }
    }
}

}  // namespace
