// The client, union, category, template and double-leg events (2, 18, 19, 98,
// 102 to 105): each read alone and inside a wrapper, cut short, and what they
// leave in the cache, the batch and the poll's flags.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cache/ops/ClientOps.h"
#include "model/FixedChars.h"
#include "support/AccountRecords.h"
#include "testserver/AccountEvents.h"
#include "tradeclient/MarketEventBytes.h"
#include "tradeclient/events/ClientEvents.h"

using namespace qxa;
using namespace mdtest;

namespace {

using evtest::EventRun;

// Fields 1 to 12 of a client record: id, code, second code, flags, kind,
// market, derivatives account, account type, money id, margin percent,
// category, union.
Bytes ClientHead(uint32_t id, const char* code, uint8_t flags = 1, uint8_t category = 0, uint32_t unionId = 0) {
    return J({P(id), Z(code), Z("Second"), {flags, 1, 2}, Z("DA1"), {3, 2}, W(150), {category}, P(unionId)});
}
Bytes ClientEvent(const Bytes& body) { return Sized(2, body); }
Bytes FullClient(uint32_t id, const char* code, const char* classFilter, uint8_t routing) {
    return ClientEvent(J({ClientHead(id, code), Z(classFilter), {routing}}));
}

CClient Client(uint32_t id, const char* code, uint32_t unionId = 0, uint8_t category = 0) {
    CClient c;
    c.m_id = id;
    SetFixedChars(c.m_code, code);
    c.m_unionId = unionId;
    c.m_category = category;
    c.m_market = 1;
    return c;
}

using accounttest::Union;

// Unions 7 ("U7") and 9 ("U9", category 4, which has a template), client 7
// ("C7") in union 7 and client 8 ("C8") without one.
void Accounts(CacheStores& s) {
    PutUnionCategory(s, 4, 40);
    PutUnion(s, 7, Union("U7"));
    PutUnion(s, 9, Union("U9", 4));
    PutClient(s, Client(7, "C7", 7));
    PutClient(s, Client(8, "C8"));
}

std::unique_ptr<EventRun> RunWithAccounts(const Bytes& body) {
    return evtest::RunEvents(body, [](EventRun& r) { r.host.cache.Write([](CacheStores& s) { Accounts(s); }); });
}

std::optional<CClient> Held(const EventRun& r, uint32_t id) {
    return r.host.cache.Read([&](const CacheStores& s) { return s.clients.GetClient(id); });
}

std::string Text(std::string_view v) { return std::string(v); }

// How often `text` stands in the log, and where first.
size_t Count(const std::string& log, const std::string& text) {
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

struct LayoutCase {
    const char* name;
    Bytes event;
    std::function<void(const EventRun&)> check;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

const LayoutCase kLayouts[] = {
    {"WholeClient", FullClient(5, "C5", "\"(AB\"", 9),
     [](const EventRun& r) {
         const auto c = Held(r, 5);
         ASSERT_TRUE(c);
         EXPECT_EQ(Text(c->Code()), "C5");
         EXPECT_EQ(Text(c->Name()), "Second");
         EXPECT_EQ(c->m_tradingFlag, 1);
         EXPECT_EQ(c->m_secondFlag, 0);
         EXPECT_EQ(c->m_kind, 1);
         EXPECT_EQ(c->m_market, 2);
         EXPECT_EQ(Text(FixedCharsView(c->m_derivativesAccount)), "DA1");
         EXPECT_EQ(c->m_accountType, 3);
         EXPECT_EQ(c->m_moneyId, 2);
         EXPECT_EQ(c->m_marginPercent, 150);
         EXPECT_EQ(c->m_category, 0);
         EXPECT_EQ(c->m_unionId, 0u);
         EXPECT_EQ(Text(c->ClassFilter()), "(AB");
         EXPECT_EQ(c->m_routingScheme, 9);
         EXPECT_EQ(r.batch.m_NewClientIds, std::vector<uint32_t>{5});
         EXPECT_EQ(r.batch.m_ClientMarks.at(5), kClientNew);
         EXPECT_EQ(r.batch.m_nClientChanges, 1u);
         EXPECT_EQ(r.batch.m_ClientMarkets.at(5), CMainData::kAllMarkets);
         // No category came into use.
         EXPECT_FALSE(r.flags.templateA);
         EXPECT_FALSE(r.flags.templateB);
     }},
    // An older server's record ends after the union id, or after the class filter.
    {"ClientCutAfterTheUnion", ClientEvent(ClientHead(5, "C5")),
     [](const EventRun& r) {
         const auto c = Held(r, 5);
         ASSERT_TRUE(c);
         EXPECT_EQ(Text(c->ClassFilter()), "");
         EXPECT_EQ(c->m_routingScheme, 0);
     }},
    {"ClientCutAfterTheClassFilter", ClientEvent(J({ClientHead(5, "C5"), Z("EQ")})),
     [](const EventRun& r) {
         const auto c = Held(r, 5);
         ASSERT_TRUE(c);
         EXPECT_EQ(Text(c->ClassFilter()), "EQ");
         EXPECT_EQ(c->m_routingScheme, 0);
     }},
    {"ClientWithACategory", ClientEvent(ClientHead(5, "C5", 1, 3)),
     [](const EventRun& r) {
         EXPECT_TRUE(r.flags.templateA);
         EXPECT_FALSE(r.flags.templateB);
     }},
    {"ClientOfAUnionWithACategory", ClientEvent(ClientHead(5, "C5", 1, 0, 9)),
     [](const EventRun& r) {
         EXPECT_FALSE(r.flags.templateA);
         EXPECT_TRUE(r.flags.templateB);
         EXPECT_EQ(r.host.cache.Read([](const CacheStores& s) { return GetClientWithUnion(s, 5); }), 9u);
     }},
    {"UpdateOfEveryField", J({{18}, P(8), P(0xF01F), Z("New second"), {6, 5}, Z("FX"), P(9), {2, 3}, W(80), {4}}),
     [](const EventRun& r) {
         const auto c = Held(r, 8);
         ASSERT_TRUE(c);
         EXPECT_EQ(Text(c->Name()), "New second");
         EXPECT_EQ(c->m_tradingFlag, 0);
         EXPECT_EQ(c->m_secondFlag, 2);
         EXPECT_EQ(c->m_market, 5);
         EXPECT_EQ(Text(FixedCharsView(c->m_derivativesAccount)), "FX");
         EXPECT_EQ(c->m_unionId, 9u);
         EXPECT_EQ(c->m_kind, 2);
         EXPECT_EQ(c->m_moneyId, 3);
         EXPECT_EQ(c->m_marginPercent, 80);
         EXPECT_EQ(c->m_category, 4);
         EXPECT_EQ(Text(c->Code()), "C8");  // not carried by an update
         EXPECT_EQ(r.batch.m_ClientMarks.at(8), kClientChanged);
         EXPECT_EQ(r.batch.m_nClientChanges, 1u);
         EXPECT_EQ(r.batch.m_ClientMarkets.at(8), CMainData::kAllMarkets);
         EXPECT_TRUE(r.batch.m_NewClientIds.empty());
         // From no union to union 9: the union it left has no code.
         ASSERT_EQ(r.batch.m_UnionChanges.count(8), 1u);
         const CUnionChange& change = r.batch.m_UnionChanges.at(8);
         EXPECT_EQ(change.oldUnion, 0u);
         EXPECT_EQ(Text(FixedCharsView(change.oldUnionCode)), "");
         EXPECT_EQ(change.newUnion, 9u);
         // Union 9's category 4 is new to the client; client category 4 has no entry.
         EXPECT_TRUE(r.flags.templateB);
         EXPECT_TRUE(r.flags.templateA);
     }},
    {"UnionChange", J({{18}, P(7), P(0x10), P(9)}),
     [](const EventRun& r) {
         ASSERT_EQ(r.batch.m_UnionChanges.size(), 1u);
         const CUnionChange& change = r.batch.m_UnionChanges.at(7);
         EXPECT_EQ(change.oldUnion, 7u);
         EXPECT_EQ(Text(FixedCharsView(change.oldUnionCode)), "U7");
         EXPECT_EQ(change.newUnion, 9u);
         EXPECT_EQ(Held(r, 7)->m_unionId, 9u);
         EXPECT_EQ(r.batch.m_ClientMarks.at(7), kClientChanged);
         EXPECT_TRUE(r.flags.templateB);  // union 9's category differs from union 7's
         EXPECT_FALSE(r.flags.templateA);
     }},
    {"UpdateWithoutBits", J({{18}, P(7), P(0)}),
     [](const EventRun& r) {
         EXPECT_TRUE(r.batch.m_ClientMarks.empty());
         EXPECT_EQ(r.batch.m_nClientChanges, 0u);
         EXPECT_TRUE(r.batch.m_ClientMarkets.empty());
         EXPECT_EQ(Held(r, 7)->m_unionId, 7u);
     }},
    // A bit without a field reads nothing and still marks the client changed.
    {"UpdateOfABitWithoutField", J({{18}, P(7), P(0x20)}),
     [](const EventRun& r) {
         EXPECT_EQ(r.batch.m_ClientMarks.at(7), kClientChanged);
         EXPECT_EQ(r.batch.m_nClientChanges, 1u);
         EXPECT_TRUE(r.batch.m_UnionChanges.empty());
         const auto c = Held(r, 7);
         EXPECT_EQ(c->m_unionId, 7u);
         EXPECT_EQ(Text(c->Code()), "C7");
     }},
    {"UpdateOfAClientNotHeld", J({{18}, P(42), P(0x10), P(9)}),
     [](const EventRun& r) {
         EXPECT_FALSE(Held(r, 42));
         EXPECT_TRUE(r.batch.m_UnionChanges.empty());
         EXPECT_EQ(r.batch.m_ClientMarks.at(42), kClientChanged);
     }},
    {"Withdrawal", J({{19}, P(7)}),
     [](const EventRun& r) {
         EXPECT_FALSE(Held(r, 7));
         ASSERT_EQ(r.batch.m_DeletedClients.size(), 1u);
         EXPECT_EQ(r.batch.m_DeletedClients[0].id, 7u);
         EXPECT_EQ(Text(FixedCharsView(r.batch.m_DeletedClients[0].code)), "C7");
         EXPECT_EQ(r.batch.m_DeletedClientIds, std::vector<uint32_t>{7});
         EXPECT_EQ(r.batch.m_ClientMarks.at(7), kClientDeleted);
         EXPECT_EQ(r.batch.m_nClientChanges, 1u);
         EXPECT_EQ(r.batch.m_ClientMarkets.at(7), CMainData::kAllMarkets);
         // Union 7 went with its last member.
         EXPECT_FALSE(r.host.cache.Read([](const CacheStores& s) { return s.unions.table.Find(7) != nullptr; }));
     }},
    {"WithdrawalOfAClientNotHeld", J({{19}, P(42)}),
     [](const EventRun& r) {
         ASSERT_EQ(r.batch.m_DeletedClients.size(), 1u);
         EXPECT_EQ(r.batch.m_DeletedClients[0].id, 42u);
         EXPECT_EQ(Text(FixedCharsView(r.batch.m_DeletedClients[0].code)), "");
         EXPECT_EQ(r.batch.m_DeletedClientIds, std::vector<uint32_t>{42});
         EXPECT_EQ(r.batch.m_ClientMarks.at(42), kClientDeleted);
         EXPECT_TRUE(Held(r, 7));
     }},
    {"ClientCategory", J({{98, 6, 60}}),
     [](const EventRun& r) {
         const CCategoryEntry entry =
             r.host.cache.Read([](const CacheStores& s) { return s.categories.clients.at(6); });
         EXPECT_EQ(entry.templateId, 60);
         EXPECT_EQ(entry.count, 0u);
         EXPECT_TRUE(r.flags.templateA);
         EXPECT_TRUE(r.flags.categoryRefresh);
     }},
    {"UnionCategory", J({{103, 4, 41}}),
     [](const EventRun& r) {
         const CCategoryEntry entry = r.host.cache.Read([](const CacheStores& s) { return s.categories.unions.at(4); });
         EXPECT_EQ(entry.templateId, 41);
         EXPECT_EQ(entry.count, 1u);  // union 9 kept
         EXPECT_TRUE(r.flags.templateB);
         EXPECT_FALSE(r.flags.templateA);
         EXPECT_TRUE(r.flags.categoryRefresh);
     }},
    {"Union", J({{104}, P(11), Z("U11"), Z("Eleven"), {4}}),
     [](const EventRun& r) {
         const auto u = r.host.cache.Read([](const CacheStores& s) { return s.unions.GetUnionCategory(11); });
         ASSERT_TRUE(u);
         EXPECT_EQ(Text(u->Code()), "U11");
         EXPECT_EQ(Text(u->Name()), "Eleven");
         EXPECT_EQ(u->category, 4);
         EXPECT_EQ(r.host.cache.Read([](const CacheStores& s) { return GetMapInt(s.categories.unions, 4); }), 2u);
         EXPECT_EQ(r.batch.m_bUnionChanged, 1);
         EXPECT_TRUE(r.flags.templateB);
         EXPECT_FALSE(r.flags.categoryRefresh);
     }},
    {"TemplateUpdate", J({{105, 4, 9, 255}}),
     [](const EventRun& r) {
         EXPECT_EQ(Count(r.Log(), "URTUpdate:"), 3u) << r.Log();
         EXPECT_NE(r.Log().find("URTUpdate:4\nURTUpdate:9\nURTUpdate:255"), std::string::npos) << r.Log();
         r.host.cache.Read([](const CacheStores& s) {
             EXPECT_TRUE(s.templateMarks.IsStale(4));
             EXPECT_TRUE(s.templateMarks.IsStale(9));
             EXPECT_FALSE(s.templateMarks.IsStale(5));
         });
         EXPECT_EQ(r.flags.templateIds, (std::vector<uint8_t>{4, 9}));
         EXPECT_TRUE(r.flags.templateB);
         EXPECT_TRUE(r.flags.categoryRefresh);
     }},
    {"TemplateUpdateOfAll", J({{105, 255}}),
     [](const EventRun& r) {
         EXPECT_EQ(Count(r.Log(), "URTUpdate:"), 1u) << r.Log();
         EXPECT_TRUE(r.Logged("URTUpdate:255")) << r.Log();
         r.host.cache.Read([](const CacheStores& s) {
             for (unsigned id = 0; id < 256; ++id) EXPECT_TRUE(s.templateMarks.IsStale(uint8_t(id))) << id;
         });
         EXPECT_TRUE(r.flags.templateIds.empty());
         EXPECT_TRUE(r.flags.templateB);
     }},
    {"DoubleLeg", Sized(102, J({{0xAB}, W(30), W(1), W(31), W(2), W(32), W(3)})),
     [](const EventRun& r) {
         r.host.cache.Read([](const CacheStores& s) {
             const CLegInstrument composite{30, 1, kLegComposite}, first{31, 2, kLegFirst}, second{32, 3, kLegSecond};
             using Pair = std::array<CLegInstrument, 2>;
             EXPECT_EQ(s.doubleLegs.FindOthers(30, 1, kLegComposite), (Pair{first, second}));
             EXPECT_EQ(s.doubleLegs.FindOthers(31, 2, kLegFirst), (Pair{composite, second}));
             EXPECT_EQ(s.doubleLegs.FindOthers(32, 3, kLegSecond), (Pair{composite, first}));
             EXPECT_EQ(s.doubleLegs.Count(), 3u);
         });
         EXPECT_FALSE(r.flags.templateA || r.flags.templateB);
     }},
};

class AccountLayouts : public ::testing::TestWithParam<std::tuple<LayoutCase, bool>> {};

TEST_P(AccountLayouts, AreReadAndStored) {
    const LayoutCase& c = std::get<0>(GetParam());
    const bool wrapped = std::get<1>(GetParam());
    // The marker after the event shows that the event's bytes were all read.
    const auto r = RunWithAccounts(J({wrapped ? Wrapped(c.event) : c.event, {17}}));
    ASSERT_EQ(r->thrown, "") << r->Log();
    EXPECT_EQ(r->batch.m_Notices.size(), 1u);
    EXPECT_EQ(r->unread, 0u);
    c.check(*r);
}

INSTANTIATE_TEST_SUITE_P(ClientEvents, AccountLayouts,
                         ::testing::Combine(::testing::ValuesIn(kLayouts), ::testing::Bool()), [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param) ? "InAWrapper" : "Alone");
                         });

// The class filter as the client record brings it, and as it is kept: between
// the first and the last of two or more double quotes, else as it stands.
TEST(ClientEvent, ClassFilterIsUnquoted) {
    const struct {
        const char* wire;
        const char* kept;
    } cases[] = {
        {"\"(AB\"", "(AB"}, {"\"X\"", "X"},
        {"\"\"", ""},       {"\"", "\""},
        {"AB\"", "AB\""},   {"EQ", "EQ"},
        {"a\"BC\"d", "BC"}, {"\"A\"B\"", "A\"B"},
        {"", ""},           {"\"15-chars-max\"", "15-chars-max"},
    };
    for (const auto& c : cases) {
        const auto r = evtest::RunEvents(FullClient(5, "C5", c.wire, 0));
        ASSERT_EQ(r->thrown, "") << c.wire;
        const auto held = Held(*r, 5);
        ASSERT_TRUE(held);
        EXPECT_EQ(Text(held->ClassFilter()), c.kept) << c.wire;
    }
}

TEST(ClientEvent, FlagsByteIsSplit) {
    const struct {
        uint8_t flags;
        uint8_t trading;
        uint8_t second;
    } cases[] = {{3, 1, 2}, {6, 0, 2}, {1, 1, 0}, {0, 0, 0}, {0xFD, 1, 0}};
    for (const auto& c : cases) {
        const auto r =
            evtest::RunEvents(J({ClientEvent(ClientHead(5, "C5", c.flags)), {18}, P(5), P(kClientFlags), {c.flags}}));
        ASSERT_EQ(r->thrown, "") << r->Log();
        // Once from the record, and once more from an update of the flags alone.
        const auto held = Held(*r, 5);
        EXPECT_EQ(held->m_tradingFlag, c.trading) << int{c.flags};
        EXPECT_EQ(held->m_secondFlag, c.second) << int{c.flags};
    }
}

// The client-list reply has no block per record: the reader stops after the
// union id, and the next record's bytes are never taken for a tail.
TEST(ClientReader, WithoutABlockReadsNoTailAndChangesNoBatch) {
    const Bytes reply = J({ClientHead(5, "C5", 1, 3), ClientHead(6, "C6")});
    CSocketStream stream;
    ASSERT_TRUE(stream.SetExternalData(reply.data(), static_cast<uint32_t>(reply.size())));
    CTSCache cache(nullptr);
    EXPECT_EQ(ReadClient(stream, cache, nullptr, nullptr), 5u);
    EXPECT_EQ(ReadClient(stream, cache, nullptr, nullptr), 6u);
    EXPECT_EQ(stream.GetCursor(), stream.GetDataEnd());
    const auto held = cache.Read([](const CacheStores& s) { return s.clients.GetClient(5); });
    ASSERT_TRUE(held);
    EXPECT_EQ(Text(held->ClassFilter()), "");
    EXPECT_EQ(held->m_category, 3);
    EXPECT_EQ(cache.Read([](const CacheStores& s) { return s.clients.GetClientCount(); }), 2u);
}

TEST(ClientEvent, AClientAnnouncedAgainReplacesItsRecord) {
    const auto r = RunWithAccounts(J({FullClient(7, "C7NEW", "", 0), FullClient(7, "C7LAST", "", 1)}));
    ASSERT_EQ(r->thrown, "") << r->Log();
    EXPECT_EQ(Text(Held(*r, 7)->Code()), "C7LAST");
    EXPECT_EQ(r->host.cache.Read([](const CacheStores& s) { return s.clients.GetClientCount(); }), 2u);
    EXPECT_EQ(r->batch.m_NewClientIds, (std::vector<uint32_t>{7, 7}));
    EXPECT_EQ(r->batch.m_nClientChanges, 2u);
}

// Two union changes of one client in one poll: the first tells where it came from.
TEST(ClientUpdate, TheFirstUnionChangeOfThePollStays) {
    const auto r = RunWithAccounts(J({{18}, P(7), P(0x10), P(9), {18}, P(7), P(0x10), P(7)}));
    ASSERT_EQ(r->thrown, "") << r->Log();
    ASSERT_EQ(r->batch.m_UnionChanges.size(), 1u);
    const CUnionChange& change = r->batch.m_UnionChanges.at(7);
    EXPECT_EQ(change.oldUnion, 7u);
    EXPECT_EQ(Text(FixedCharsView(change.oldUnionCode)), "U7");
    EXPECT_EQ(change.newUnion, 9u);
    EXPECT_EQ(Held(*r, 7)->m_unionId, 7u);
    EXPECT_EQ(r->batch.m_nClientChanges, 2u);
}

// A client category comes into use with its first client, or when it has no
// template entry yet; a category already in use asks for nothing.
TEST(ClientUpdate, ACategoryComingIntoUseAsksForTemplates) {
    const struct {
        const char* name;
        bool mapped;     // category 6 has its template entry
        bool otherUser;  // client 9 already has category 6
        bool askForTemplate;
    } cases[] = {
        {"first client", true, false, true},
        {"no entry", false, false, true},
        {"in use", true, true, false},
    };
    for (const auto& c : cases) {
        const auto r = evtest::RunEvents(J({{18}, P(8), P(kClientCategory), {6}}), [&](EventRun& run) {
            run.host.cache.Write([&](CacheStores& s) {
                Accounts(s);
                if (c.mapped) PutClientCategory(s, 6, 60);
                if (c.otherUser) PutClient(s, Client(9, "C9", 0, 6));
            });
        });
        ASSERT_EQ(r->thrown, "") << r->Log();
        EXPECT_EQ(Held(*r, 8)->m_category, 6) << c.name;
        EXPECT_EQ(r->flags.templateA, c.askForTemplate) << c.name;
        EXPECT_FALSE(r->flags.templateB) << c.name;
    }
}

TEST(CategoryEvents, ARemappedCategoryKeepsItsCount) {
    const auto r = evtest::RunEvents(J({{98, 3, 7}}), [](EventRun& run) {
        run.host.cache.Write([](CacheStores& s) {
            PutClientCategory(s, 3, 5);
            for (uint32_t id : {1u, 2u, 3u}) PutClient(s, Client(id, ("C" + std::to_string(id)).c_str(), 0, 3));
        });
    });
    ASSERT_EQ(r->thrown, "") << r->Log();
    const CCategoryEntry entry = r->host.cache.Read([](const CacheStores& s) { return s.categories.clients.at(3); });
    EXPECT_EQ(entry.templateId, 7);
    EXPECT_EQ(entry.count, 3u);
}

TEST(CategoryEvents, AUnionAnnouncedAgainMovesItsCategoryCount) {
    const auto r = RunWithAccounts(J({{103, 5, 50}, {104}, P(9), Z("U9"), Z("Nine"), {5}}));
    ASSERT_EQ(r->thrown, "") << r->Log();
    r->host.cache.Read([](const CacheStores& s) {
        EXPECT_EQ(GetMapInt(s.categories.unions, 4), 0u);
        EXPECT_EQ(GetMapInt(s.categories.unions, 5), 1u);
    });
}

TEST(CategoryEvents, UnionCategoriesReachOnlyTheirSubscribers) {
    const auto none = RunWithAccounts(J({{103, 4, 41}}));
    EXPECT_EQ(none->host.cache.Read([](const CacheStores& s) { return s.events.GetQueuedEventCount(); }), 0u);
    const auto r = evtest::RunEvents(J({{103, 4, 41}}), [](EventRun& run) {
        run.host.cache.Write([](CacheStores& s) { s.events.SubscribeEvents({kAllClients, 8192, 3}, 77); });
    });
    ASSERT_EQ(r->thrown, "") << r->Log();
    r->host.cache.Read([](const CacheStores& s) {
        ASSERT_EQ(s.events.GetQueuedEventCount(), 1u);
        const CCacheEvent& event = s.events.GetQueuedEvents()[0];
        EXPECT_EQ(event.kind, kEventUnionCategory);
        EXPECT_EQ(event.key, 77u);
        EXPECT_EQ(event.subscriber, 3);
        EXPECT_EQ(event.Body<CCategoryTemplateBody>()->category, 4);
        EXPECT_EQ(event.Body<CCategoryTemplateBody>()->templateId, 41);
    });
}

// The poll's list keeps every id it was told of: a later update marks them
// again, and one without ids does not mark all once an id was named.
TEST(CategoryEvents, TemplateUpdatesOfOnePollShareTheirList) {
    const auto r = evtest::RunEvents(J({{105, 4, 255, 105, 255}}));
    ASSERT_EQ(r->thrown, "") << r->Log();
    EXPECT_EQ(r->flags.templateIds, std::vector<uint8_t>{4});
    r->host.cache.Read([](const CacheStores& s) {
        EXPECT_TRUE(s.templateMarks.IsStale(4));
        EXPECT_FALSE(s.templateMarks.IsStale(5));
    });
}

// An event cut after `keep` bytes: alone the reply ends there; in a wrapper
// the wrapper ends there and the rest follows it, out of the reader's reach.
struct CutCase {
    const char* name;
    Bytes event;
    size_t keep;
    std::vector<const char*> texts;  // logged in this order; the last is thrown
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

const Bytes kUpdate = J({{18}, P(7), P(0x8011), Z("Second"), P(9), {6}});
const Bytes kUnion = J({{104}, P(11), Z("U11"), Z("Eleven"), {4}});

const CutCase kCuts[] = {
    {"UpdateId", kUpdate, 1, {"UpdateClient: incorrect buffer"}},
    {"UpdateMask", kUpdate, 2, {"UpdateClient: incorrect buffer"}},
    {"UpdateSecondCode", kUpdate, 8, {"UpdateClient: incorrect buffer"}},
    {"UpdateUnion", kUpdate, 12, {"UpdateClient: incorrect buffer"}},
    {"UpdateCategory", kUpdate, kUpdate.size() - 1, {"UpdateClient: incorrect buffer"}},
    {"WithdrawalId", J({{19}, P(0x1234)}), 2, {"DelClient: return incorrect buffer"}},
    {"ClientCategory", J({{98, 6, 60}}), 2, {"ReadMarCat: incorrect buffer", "ReadMarCat failed"}},
    {"UnionCategory", J({{103, 4, 41}}), 2, {"ReadUnicat: incorrect buffer", "ReadUnicat failed"}},
    {"UnionId", kUnion, 1, {"ReadUnion: incorrect buffer", "ReadUnion failed"}},
    {"UnionName", kUnion, 8, {"ReadUnion: incorrect buffer", "ReadUnion failed"}},
    {"UnionCategoryByte", kUnion, kUnion.size() - 1, {"ReadUnion: incorrect buffer", "ReadUnion failed"}},
    {"TemplateList", J({{105, 4, 9, 255}}), 3, {"ReadURTUpdate: incorrect buffer", "ReadURTUpdate failed"}},
};

class AccountCuts : public ::testing::TestWithParam<std::tuple<CutCase, bool>> {};

TEST_P(AccountCuts, FailThePollAndStoreNothing) {
    const CutCase& c = std::get<0>(GetParam());
    const bool wrapped = std::get<1>(GetParam());
    const Bytes head(c.event.begin(), c.event.begin() + static_cast<std::ptrdiff_t>(c.keep));
    const Bytes tail(c.event.begin() + static_cast<std::ptrdiff_t>(c.keep), c.event.end());
    const auto r = RunWithAccounts(wrapped ? J({Wrapped(head), tail}) : head);
    EXPECT_EQ(r->thrown, c.texts.back());
    // Each text once, with the trace, in order.
    size_t at = 0;
    for (const char* text : c.texts) {
        const size_t found = r->Log().find(std::string(text) + "\n<trace>", at);
        ASSERT_NE(found, std::string::npos) << text << " in " << r->Log();
        EXPECT_EQ(Count(r->Log(), text), 1u) << r->Log();
        at = found + 1;
    }
    EXPECT_EQ(r->batch.m_nClientChanges, 0u);
    EXPECT_TRUE(r->batch.m_ClientMarks.empty());
    EXPECT_TRUE(r->batch.m_UnionChanges.empty());
    EXPECT_TRUE(r->batch.m_DeletedClients.empty());
    EXPECT_EQ(r->batch.m_bUnionChanged, 0);
    r->host.cache.Read([](const CacheStores& s) {
        const CClient* c7 = s.clients.Find(7);
        ASSERT_NE(c7, nullptr);
        EXPECT_EQ(c7->m_unionId, 7u);
        EXPECT_EQ(c7->Name(), "");
        EXPECT_EQ(s.clients.GetClientCount(), 2u);
        EXPECT_EQ(s.categories.clients.count(6), 0u);
        EXPECT_EQ(GetMapByte(s.categories.unions, 4), 40);
        EXPECT_EQ(s.unions.FindRecord(11), nullptr);
        EXPECT_FALSE(s.templateMarks.IsStale(4));
    });
}

INSTANTIATE_TEST_SUITE_P(ClientEvents, AccountCuts, ::testing::Combine(::testing::ValuesIn(kCuts), ::testing::Bool()),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param) ? "InAWrapper" : "Alone");
                         });

// Events framed by their size: a block too short for a field fails the
// reader; a block longer than the bytes that came fails a tail field.
TEST(ClientEvent, ShortRecordsFailWithTheirTexts) {
    const Bytes head = ClientHead(5, "C5");
    const struct {
        Bytes reply;
        std::vector<const char*> texts;
    } cases[] = {
        {Sized(2, Bytes(head.begin(), head.end() - 1)), {"ReadClient: incorrect buffer"}},
        {Sized(2, J({head, {'E', 'Q'}})), {"ReadClient: incorrect buffer 1"}},
        // The size says more than the reply holds: the tail seems to be there.
        {J({{2}, W(static_cast<uint16_t>(head.size() + 9)), head}), {"ReadClient: incorrect buffer 1"}},
        {J({{2}, W(static_cast<uint16_t>(head.size() + 9)), head, Z("EQ")}), {"ReadClient: incorrect Routing Scheme"}},
        {Sized(102, J({{0}, W(30), W(1), W(31), W(2), W(32)})),
         {"ReadDoubleleg: incorrect buffer", "ReadDoubleleg failed"}},
    };
    for (const auto& c : cases) {
        const auto r = evtest::RunEvents(J({c.reply}));
        EXPECT_EQ(r->thrown, c.texts.back()) << r->Log();
        size_t at = 0;
        for (const char* text : c.texts) {
            const size_t found = r->Log().find(std::string(text) + "\n<trace>", at);
            EXPECT_NE(found, std::string::npos) << text << " in " << r->Log();
            at = found == std::string::npos ? at : found + 1;
        }
        EXPECT_TRUE(r->batch.m_NewClientIds.empty());
        r->host.cache.Read([](const CacheStores& s) {
            EXPECT_EQ(s.clients.GetClientCount(), 0u);
            EXPECT_EQ(s.doubleLegs.Count(), 0u);
        });
    }
}

// What the test server sends is read as it meant it.
TEST(AccountEvents, TheTestServersEventsAreReadAsSent) {
    namespace ts = testserver;
    ts::ClientRecord client;
    client.id = 21;
    client.code = "CL21";
    client.secondCode = "Second 21";
    client.flags = 3;
    client.kind = 4;
    client.market = 1;
    client.derivativesAccount = "SPBFUT1";
    client.accountType = 2;
    client.currency = 3;
    client.marginPercent = 120;
    client.category = 6;
    client.unionId = 31;
    client.classFilter = "\"(AB\"";
    client.routingScheme = 240;
    ts::ClientChange change;
    change.id = 21;
    change.marginPercent = 90;
    change.bitsWithoutField = 0x20;
    const Bytes reply = J({ts::EncodeClientCategory({6, 60}), ts::EncodeUnionCategory({7, 70}),
                           ts::EncodeUnion({31, "UN31", "Union 31", 7}), ts::EncodeClient(client),
                           ts::EncodeClientUpdate(change), ts::EncodeTemplateUpdate({60, 70}),
                           ts::EncodeDoubleLeg({1, 40, 1, 41, 2, 42, 3}), ts::EncodeClientWithdrawal(99)});
    const auto r = evtest::RunEvents(reply);
    ASSERT_EQ(r->thrown, "") << r->Log();
    EXPECT_EQ(r->unread, 0u);
    const auto c = Held(*r, 21);
    ASSERT_TRUE(c);
    EXPECT_EQ(Text(c->Code()), "CL21");
    EXPECT_EQ(Text(c->Name()), "Second 21");
    EXPECT_EQ(c->m_tradingFlag, 1);
    EXPECT_EQ(c->m_secondFlag, 2);
    EXPECT_EQ(c->m_kind, 4);
    EXPECT_EQ(c->m_market, 1);
    EXPECT_EQ(Text(FixedCharsView(c->m_derivativesAccount)), "SPBFUT1");
    EXPECT_EQ(c->m_accountType, 2);
    EXPECT_EQ(c->m_moneyId, 3);
    EXPECT_EQ(c->m_marginPercent, 90);
    EXPECT_EQ(c->m_category, 6);
    EXPECT_EQ(c->m_unionId, 31u);
    EXPECT_EQ(Text(c->ClassFilter()), "(AB");
    EXPECT_EQ(c->m_routingScheme, 240);
    r->host.cache.Read([](const CacheStores& s) {
        EXPECT_EQ(GetClientTemplateId(s, 21, kTemplateOwn), 60);
        EXPECT_EQ(GetClientTemplateId(s, 21, kTemplateUnion), 70);
        EXPECT_EQ(GetMapInt(s.categories.clients, 6), 1u);
        EXPECT_EQ(GetMapInt(s.categories.unions, 7), 1u);
        EXPECT_TRUE(s.templateMarks.IsStale(60) && s.templateMarks.IsStale(70));
        EXPECT_FALSE(s.templateMarks.IsStale(6));
        EXPECT_TRUE(s.doubleLegs.FindOthers(40, 1, kLegComposite));
    });
    EXPECT_EQ(r->batch.m_ClientMarks.at(21), kClientNew | kClientChanged);
    EXPECT_EQ(r->batch.m_DeletedClientIds, std::vector<uint32_t>{99});
    EXPECT_TRUE(r->flags.templateA && r->flags.templateB);
}

}  // namespace
