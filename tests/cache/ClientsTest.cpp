// Clients and unions in the cache: the code index, union membership, category
// counts, the choice of a union's member and the account texts.
#include <gtest/gtest.h>

#include <map>

#include "Securities.h"
#include "cache/ops/ClientOps.h"
#include "cache/queries/AccountTexts.h"
#include "model/MarketBits.h"
#include "support/AccountRecords.h"

using namespace qxa;

namespace {

// The defaults give a trading client on market 1 with no union and no category, where 0 stands for
// none.
CClient Client(uint32_t id, const char* code, uint8_t market = 1, uint32_t unionId = 0, uint8_t category = 0,
               const char* derivatives = "", const char* classFilter = "") {
    CClient c;
    c.m_id = id;
    SetFixedChars(c.m_code, code);
    SetFixedChars(c.m_name, std::string("Name of ") + code);
    c.m_tradingFlag = 1;
    c.m_market = market;
    c.m_unionId = unionId;
    c.m_category = category;
    SetFixedChars(c.m_derivativesAccount, derivatives);
    SetFixedChars(c.m_classFilter, classFilter);
    return c;
}

using accounttest::Union;

// Turns a failed search into an empty optional, so that one comparison covers both "not found" and
// "found with this id".
std::optional<uint32_t> IdOfCode(const CacheStores& s, std::string_view code) {
    const auto client = s.clients.FindClientByCode(code);
    if (!client) return std::nullopt;
    return client->m_id;
}

TEST(Clients, AnnouncedAgainUnderAnotherCodeIsReKeyed) {
    CacheStores s;
    PutClient(s, Client(7, "OLD"));
    PutClient(s, Client(8, "OTHER"));
    // The id decides that this is the same client. The entry of the old code has to leave the
    // index, or "OLD" would still lead to client 7.
    PutClient(s, Client(7, "NEW"));
    EXPECT_EQ(IdOfCode(s, "NEW"), 7u);
    EXPECT_EQ(IdOfCode(s, "OLD"), std::nullopt);
    EXPECT_EQ(IdOfCode(s, "OTHER"), 8u);
    EXPECT_EQ(s.clients.GetClientCount(), 2u);  // replaced in place
    CClient idle = Client(9, "IDLE");
    // A client with trading flag 0 is held and counted, but is left out when GetClientList is
    // asked with true.
    idle.m_tradingFlag = 0;
    PutClient(s, idle);
    EXPECT_EQ(s.clients.GetClientList(false).size(), 3u);
    EXPECT_EQ(s.clients.GetClientList(true).size(), 2u);

    // After a removal the positions shift and both indexes still agree.
    ASSERT_TRUE(DelClient(s, 7));
    EXPECT_EQ(IdOfCode(s, "NEW"), std::nullopt);
    EXPECT_EQ(IdOfCode(s, "OTHER"), 8u);
    EXPECT_EQ(s.clients.GetClient(8)->Code(), "OTHER");
    // Removing the same client again reports false.
    EXPECT_FALSE(DelClient(s, 7));
}

// "ABCDEFGHIJKLM" has 13 characters and its first twelve are a held code. If the search text were
// cut to the field before comparing, it would find client 1.
TEST(Clients, ACodeIsMatchedWholeNeverByItsFirstTwelveCharacters) {
    CacheStores s;
    PutClient(s, Client(1, "ABCDEFGHIJKL"));  // 12 characters, the longest a client has
    const struct {
        const char* code;
        std::optional<uint32_t> id;
    } cases[] = {
        {"ABCDEFGHIJKL", 1u},
        {"ABCDEFGHIJKLM", std::nullopt},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", std::nullopt},
        {"ABCDEFGHIJK", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(IdOfCode(s, c.code), c.id) << c.code;

    PutUnion(s, 5, Union("UNION-CODE-TWENTY-20"));
    EXPECT_EQ(s.unions.GetUnionByCode("UNION-CODE-TWENTY-20"), 5u);
    // Here 0 means not found, so it cannot serve as the id of a union.
    EXPECT_EQ(s.unions.GetUnionByCode("UNION-CODE-TWENTY-20X"), 0u);
    EXPECT_EQ(s.unions.GetUnionByCode("unknown"), 0u);
}

// The steps run on one cache, so each row's counts build on the rows before it and their order
// matters.
TEST(Clients, CategoryCountsAfterAddChangeAndDelete) {
    CacheStores s;
    PutClientCategory(s, 1, 11);
    // Stored before category 2 is known. When the category is added, the clients already in it are
    // counted, so count2 is 1 from the first step on.
    PutClient(s, Client(100, "EARLY", 1, 0, 2));  // before its category's entry
    PutClientCategory(s, 2, 12);

    // The mask tells which fields of the update count; the remaining fields are ignored whatever
    // they hold.
    auto update = [](uint32_t id, uint32_t mask, uint8_t category) {
        CClientUpdate u;
        u.client.m_id = id;
        u.client.m_category = category;
        u.mask = mask;
        return u;
    };
    enum Op { Add, Change, Delete };
    // Moving A from 1 to 2 turns the counts 2, 1 into 1, 2, and storing A again unchanged leaves
    // them. PutClient reports the client's category each time. UpdateClient reports it when the
    // count was 0: B to 2 gives 0, as two clients were there already, while B back to 1 gives 1.
    const struct {
        const char* what;
        Op op;
        uint32_t id;
        uint8_t category;
        uint32_t mask;
        uint32_t count1, count2;
        uint8_t reported;  // the client category that came into use
    } steps[] = {
        {"add A of 1", Add, 1, 1, 0, 1, 1, 1},
        {"add B of 1", Add, 2, 1, 0, 2, 1, 1},
        {"A again, of 2", Add, 1, 2, 0, 1, 2, 2},
        {"A again, same category", Add, 1, 2, 0, 1, 2, 2},
        {"B to 2", Change, 2, 2, kClientCategory, 0, 3, 0},
        {"B to 1, its first user", Change, 2, 1, kClientCategory, 1, 2, 1},
        {"B: margin only", Change, 2, 2, kClientMargin, 1, 2, 0},
        {"category without its bit", Change, 2, 2, kClientName, 1, 2, 0},
        {"delete A", Delete, 1, 0, 0, 1, 1, 0},
        {"delete B", Delete, 2, 0, 0, 0, 1, 0},
        {"delete unknown", Delete, 3, 0, 0, 0, 1, 0},
        {"delete the early one", Delete, 100, 0, 0, 0, 0, 0},
    };
    for (const auto& step : steps) {
        // Made anew for each step, so a deletion, which fills nothing in, is compared with the
        // default of 0.
        CClientCategories out;
        if (step.op == Add) out = PutClient(s, Client(step.id, step.id == 1 ? "A" : "B", 1, 0, step.category));
        if (step.op == Change) out = UpdateClient(s, update(step.id, step.mask, step.category));
        if (step.op == Delete) DelClient(s, step.id);
        EXPECT_EQ(GetMapInt(s.categories.clients, 1), step.count1) << step.what;
        EXPECT_EQ(GetMapInt(s.categories.clients, 2), step.count2) << step.what;
        EXPECT_EQ(out.clientCategory, step.reported) << step.what;
    }
    EXPECT_EQ(GetMapByte(s.categories.clients, 2), 12);
    PutClientCategory(s, 2, 13);  // remapped: the count stays
    EXPECT_EQ(GetMapByte(s.categories.clients, 2), 13);
    // An update does not create a client: for an id that is not held it reports known as false.
    EXPECT_FALSE(UpdateClient(s, update(42, kClientCategory, 1)).known);
}

TEST(Clients, UnionCategoriesCountUnions) {
    CacheStores s;
    PutUnion(s, 1, Union("U1", 3));
    // The union came first, so adding the category must count it afterwards, as with clients.
    PutUnionCategory(s, 3, 30);
    EXPECT_EQ(GetMapInt(s.categories.unions, 3), 1u);
    PutUnion(s, 2, Union("U2", 3));
    PutUnion(s, 1, Union("U1", 3));  // again: counted once
    EXPECT_EQ(GetMapInt(s.categories.unions, 3), 2u);
    // A changed category is taken out of the old count: 3 had two unions and keeps one.
    PutUnion(s, 1, Union("U1", 4));
    EXPECT_EQ(GetMapInt(s.categories.unions, 3), 1u);

    // The client has no category of its own, so the own template is 0. The one that comes from its
    // union is 30: union 2 has category 3, which is mapped to 30.
    const CClientCategories joined = PutClient(s, Client(9, "C9", 1, 2));
    EXPECT_EQ(joined.unionCategory, 3);
    EXPECT_EQ(GetClientTemplateId(s, 9, kTemplateUnion), 30);
    EXPECT_EQ(GetClientTemplateId(s, 9, kTemplateOwn), 0);
    EXPECT_EQ(GetClientTemplateId(s, 9, kTemplateUnionOrOwn), 30);
    // A client that is not held has template 0, the same answer as one without a template.
    EXPECT_EQ(GetClientTemplateId(s, 77, kTemplateUnionOrOwn), 0);
}

// A union is in the table as long as it has members. A client that moves must leave the old union
// as it joins the new one, or it would be counted in both.
TEST(Clients, UnionMembershipFollowsTheClient) {
    CacheStores s;
    PutUnion(s, 1, Union("U1"));
    PutUnion(s, 2, Union("U2"));
    PutClient(s, Client(10, "A", 1, 1));
    CIdSet members;
    EXPECT_EQ(GetUnionMembers(s, 1, members), 1u);
    EXPECT_TRUE(IsInIdSet(members, 10));
    EXPECT_EQ(GetClientUnion(s, 10, false), "U1");
    EXPECT_EQ(GetClientUnion(s, 10, true), "Union U1");

    PutClient(s, Client(10, "A", 1, 2));  // moved: the emptied union leaves the table
    EXPECT_EQ(s.unions.table.Find(1), nullptr);
    EXPECT_EQ(GetUnionMembers(s, 2, members), 1u);

    // Union 1 is not announced again here, and still comes back with its code "U1". What is known
    // of a union therefore has to outlast its place in the table.
    CClientUpdate back;
    back.client.m_id = 10;
    back.client.m_unionId = 1;
    back.mask = kClientUnion;
    UpdateClient(s, back);  // and may join the emptied union again
    EXPECT_EQ(GetUnionMembers(s, 1, members), 1u);
    EXPECT_EQ(s.unions.table.Find(2), nullptr);
    ASSERT_EQ(ListUnions(s).size(), 1u);
    EXPECT_EQ(ListUnions(s)[0], (std::pair<std::string, uint32_t>{"U1", 1}));

    // The union goes with its last client.
    PutClient(s, Client(11, "B", 1, 1));
    DelClient(s, 10);
    EXPECT_EQ(GetUnionMembers(s, 1, members), 1u);
    DelClient(s, 11);
    EXPECT_EQ(s.unions.table.Find(1), nullptr);
    EXPECT_FALSE(GetClientUnion(s, 11, false));

    PutClient(s, Client(12, "NOUNION"));
    EXPECT_FALSE(GetClientUnion(s, 12, false));
    EXPECT_EQ(GetClientWithUnion(s, 12), 0u);

    // Two members under one code: the second is refused.
    CUnionEntry entry("X", "X");
    EXPECT_TRUE(entry.AddClient(Client(1, "SAME")));
    EXPECT_FALSE(entry.AddClient(Client(2, "SAME")));
    EXPECT_FALSE(entry.AddClient(Client(1, "OTHER")));
}

TEST(Clients, AnUpdateChangesTheMaskedFieldsOnly) {
    CacheStores s;
    // Subscribed before the first client is stored, so the count taken below already includes what
    // that caused, and later checks compare against it.
    s.events.SubscribeEvents({kAllClients, static_cast<int32_t>(kEventClient), 1}, 0xABC);
    PutUnion(s, 1, Union("U1"));
    PutClient(s, Client(3, "C", 14, 1));
    const std::size_t queued = s.events.GetQueuedEventCount();

    CClientUpdate u;
    // Differs from the held client in nearly every field, among them the code, the union and the
    // derivatives account, so a field that is copied without its mask bit shows up.
    u.client = Client(3, "IGNORED", 1, 0, 0, "FUT");
    u.client.m_marginPercent = 150;
    SetFixedChars(u.client.m_name, "New name");
    u.mask = kClientMargin;
    EXPECT_TRUE(UpdateClient(s, u).known);
    EXPECT_EQ(s.clients.GetClient(3)->m_marginPercent, 150);
    EXPECT_EQ(s.events.GetQueuedEventCount(), queued);  // nothing shown changed

    // Two fields change in one update and one event is queued for both.
    u.mask = kClientName | kClientMarket;
    UpdateClient(s, u);
    const CClient held = *s.clients.GetClient(3);
    EXPECT_EQ(held.Name(), "New name");
    EXPECT_EQ(held.m_market, 1);
    EXPECT_EQ(held.Code(), "C");  // codes are not in an update
    EXPECT_EQ(held.m_unionId, 1u);
    EXPECT_FALSE(held.HasDerivativesAccount());
    EXPECT_EQ(s.events.GetQueuedEventCount(), queued + 1);
    EXPECT_EQ(GetClientText(s, 3, false), "New name");

    // The union's member keeps the market it joined with until the union bit renews it.
    int64_t chosen = kNoChoice;
    EXPECT_TRUE(s.unions.table.FindClient(1, 14, kKindShare, chosen, 0));
    // The record was built with union 0. With kClientUnion set that field counts, so it must name
    // union 1, or the client would not stay in it.
    u.client.m_unionId = 1;
    u.mask = kClientUnion;
    UpdateClient(s, u);
    // The member has been renewed with market 1, so the search on its old market 14 no longer
    // finds it.
    EXPECT_FALSE(s.unions.table.FindClient(1, 14, kKindShare, chosen, 0));
    EXPECT_TRUE(s.unions.table.FindClient(1, 1, kKindShare, chosen, 0));
}

TEST(Clients, ARenamedUnionIsShownUnderItsNewCode) {
    CacheStores s;
    PutUnion(s, 1, Union("OLD"));
    PutClient(s, Client(3, "C", 1, 1));
    // The same id under another code. The search by code and the account texts must both follow,
    // and the member must stay.
    PutUnion(s, 1, Union("NEW"));
    EXPECT_EQ(s.unions.GetUnionByCode("NEW"), 1u);
    EXPECT_EQ(s.unions.GetUnionByCode("OLD"), 0u);
    EXPECT_EQ(GetAccountCodeById(s, 1, true, false), "NEW");
    EXPECT_EQ(GetAccountCode(s, 3, true), "NEW");
    CIdSet members;
    EXPECT_EQ(GetUnionMembers(s, 1, members), 1u);
}

// FindClient returns true when exactly one member matches, and then writes that member into
// chosen, even if another was asked for. With several matches it returns false: an id that was
// asked for and matches stays, otherwise the first match is written. With none, chosen is left
// alone.
TEST(Clients, TheMemberOfAUnionThatMayTradeASecurity) {
    CUnionEntry two("U", "U");
    two.AddClient(Client(1, "A", 1));
    two.AddClient(Client(2, "B", 1));
    two.AddClient(Client(3, "C", 4));  // derivatives only, without an account
    CUnionEntry one("V", "V");
    one.AddClient(Client(1, "A", 1));
    one.AddClient(Client(3, "C", 14));
    const struct {
        const char* what;
        const CUnionEntry& entry;
        uint8_t market;
        int64_t asked;
        bool found;
        int64_t chosen;
    } cases[] = {
        {"two match, none asked: the first", two, 1, kNoChoice, false, 1},
        {"two match, the second asked: unchanged", two, 1, 2, false, 2},
        {"none matches", two, 14, kNoChoice, false, kNoChoice},
        {"one matches", one, 14, kNoChoice, true, 3},
        {"one matches, another asked", one, 1, 3, true, 1},
    };
    for (const auto& c : cases) {
        int64_t chosen = c.asked;
        EXPECT_EQ(c.entry.FindClient(c.market, kKindShare, chosen, 0), c.found) << c.what;
        EXPECT_EQ(chosen, c.chosen) << c.what;
    }
    // CountMatching gives the number itself where FindClient only tells whether it is one: A and B
    // are on market 1, C is not.
    int64_t chosen = kNoChoice;
    EXPECT_EQ(two.CountMatching(1, kKindShare, chosen, 0), 2u);
}

// With the market check, the text depends on how many members of the union may trade the security.
// One gives the union's text, even if it is not the client asked about; several give the client's
// own. Security 20 is open to MEMBER alone, so FOREIGN gets "UNITED" there too. Without the check,
// or without such a choice, the union's text is used if the union is held.
TEST(Clients, AccountTextOfAClientAndOfAUnion) {
    CacheStores s;
    test::FillLists(s);
    ASSERT_TRUE(PutSecurity(s, test::Record(20, 1, "SBER")));
    ASSERT_TRUE(PutSecurity(s, test::Record(21, 14, "AAPL")));
    PutUnion(s, 1, Union("UNITED"));
    PutClient(s, Client(1, "ALONE", 1));
    PutClient(s, Client(2, "MEMBER", 1, 1));  // the union's only member on market 1
    PutClient(s, Client(3, "FOREIGN", 14, 1));
    PutClient(s, Client(4, "ORPHAN", 1, 9));                    // its union is not held
    ASSERT_TRUE(PutSecurity(s, test::Record(22, 255, "ANY")));  // any market: both members
    const struct {
        const char* what;
        uint32_t client;
        uint16_t secid;
        bool code, check;
        // Empty when the client or the security is not held, which is different from an empty
        // text.
        std::optional<std::string> text;
        bool isUnion;
    } cases[] = {
        {"own client", 1, 20, true, true, "ALONE", false},
        {"own client, name", 1, 20, false, true, "Name of ALONE", false},
        {"union's one member", 2, 20, true, true, "UNITED", true},
        {"union, name", 2, 20, false, true, "Union UNITED", true},
        {"union's other member", 3, 21, true, true, "UNITED", true},
        {"another member trades it", 3, 20, true, true, "UNITED", true},
        {"two members trade it", 2, 22, true, true, "MEMBER", false},
        {"no market check", 2, 22, true, false, "UNITED", true},
        {"union not held", 4, 20, true, true, "ORPHAN", false},
        {"unknown client", 9, 20, true, true, std::nullopt, false},
        {"unknown security", 1, 99, true, true, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto text = GetAccountText(s, c.secid, c.client, c.code, c.check);
        // Has to come before the values are read: reading an empty optional is undefined. Rows
        // that expect no text stop here.
        ASSERT_EQ(text.has_value(), c.text.has_value()) << c.what;
        if (!text) continue;
        EXPECT_EQ(text->text, *c.text) << c.what;
        EXPECT_EQ(text->isUnion, c.isUnion) << c.what;
    }

    EXPECT_EQ(GetAccountCode(s, 3, false), "FOREIGN");
    EXPECT_EQ(GetAccountCode(s, 3, true), "UNITED");
    EXPECT_EQ(GetAccountCode(s, 3, true, 20), "UNITED");  // no text on it: the union's code
    EXPECT_EQ(GetAccountCode(s, 4, true), "ORPHAN");
    EXPECT_EQ(GetAccountName(s, 2, true, 20), "Union UNITED");
    EXPECT_EQ(GetAccountCode(s, 9, true), "");
    EXPECT_EQ(GetAccountCodeById(s, 1, true, false), "UNITED");
    EXPECT_EQ(GetAccountCodeById(s, 1, false, false), "ALONE");
    EXPECT_EQ(GetAccountCodeById(s, 7, true, false), "");

    // The caller's default comes back when there is no union text to give, and it is not marked as
    // a union's.
    const CAccountText fallback = GetUnionText(s, 1, kKindShare, 9, "DEFAULT", true, 0, true);
    EXPECT_EQ(fallback.text, "DEFAULT");
    EXPECT_FALSE(fallback.isUnion);

    // On market 1 the union is listed once, through MEMBER, with its own code and fromClient 0.
    // ALONE has no union and ORPHAN's is not held, so they stand for themselves. FOREIGN is on
    // market 14 and is missing.
    const auto accounts = GetTradingAccounts(s, 1, kKindShare, -1, 0, true);
    // Keyed by client id, so the comparison does not depend on the order of the list.
    std::map<uint32_t, std::pair<std::string, uint8_t>> got;
    for (const CClientRef& ref : accounts) got[ref.clientId] = {ref.code.data(), ref.fromClient};
    const std::map<uint32_t, std::pair<std::string, uint8_t>> want = {
        {1, {"ALONE", 1}}, {2, {"UNITED", 0}}, {4, {"ORPHAN", 1}}};
    EXPECT_EQ(got, want);
}

TEST(Clients, ClientRecordOperations) {
    CClient c = Client(1, "X", 5);
    // A client on market 5 also counts for market 4: asking with true gives 4, and the bits hold
    // both markets.
    EXPECT_EQ(c.GetMarket(false), 5);
    EXPECT_EQ(c.GetMarket(true), 4);
    EXPECT_EQ(c.GetMarketBits(), MarketToBit(5, kSecTypeNone) | MarketToBit(4, kSecTypeNone));
    // A derivatives account adds markets 4 and 5 to the client's own market 1; the same client
    // without one has the bit of market 1 alone.
    c = Client(1, "X", 1, 0, 0, "SPBFUT");
    EXPECT_EQ(c.GetMarketBits(),
              MarketToBit(1, kSecTypeNone) | MarketToBit(4, kSecTypeNone) | MarketToBit(5, kSecTypeNone));
    EXPECT_EQ(Client(1, "X", 1).GetMarketBits(), MarketToBit(1, kSecTypeNone));

    CCategoryMap map;
    EXPECT_EQ(IncKeyCounter(map, 4, 2), 2);  // absent: the delta, nothing stored
    EXPECT_TRUE(map.empty());
    // This call creates the entry, with the value 40 and the count 2, which IncKeyCounter does not
    // do for an absent key.
    AddToPairCounter(map, 4, 40, 2);
    // Taking 3 from 2 stops at 0 and does not go to -1, so the 1 added next gives 1.
    EXPECT_EQ(DecKeyCounter(map, 4, 3), 0);  // never below 0
    EXPECT_EQ(IncKeyCounter(map, 4, 1), 1);
}

}  // namespace
