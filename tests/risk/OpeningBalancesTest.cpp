// The opening balances of one security across clients, by client, by union
// and for everyone else.
#include <gtest/gtest.h>

#include <set>

#include "risk/OpeningBalances.h"
#include "risk/SummaryFixtures.h"

using namespace qxa;
using namespace summarytest;

// Of kShare: the spot client 8 at 9.50, member 3 5 at 9.00; member 4's price
// is fixed and the mct client has no opening balance, so neither counts.
TEST(OpeningBalances, ByModeAndUnion) {
    CTSCache cache(nullptr);
    cache.Write([](CacheStores& s) { FillSummaries(s); });
    struct Case {
        const char* name;
        uint32_t id;
        uint8_t mode;
        bool byUnion;
        std::set<uint32_t> clients;
    };
    const Case cases[] = {
        {"the client", kSpot, kOpeningSetOnly, false, {kSpot}},
        {"everyone", kSpot, kOpeningAllClients, false, {kSpot, kMember3}},
        {"all but the client", kSpot, kOpeningAllButSet, false, {kMember3}},
        {"the union", kUnion, kOpeningSetOnly, true, {kMember3}},
        {"all but the union", kUnion, kOpeningAllButSet, true, {kSpot}},
        {"a union not held", 51, kOpeningAllClients, true, {}},
        {"a client without one", kMctClient, kOpeningSetOnly, false, {}},
        {"a client not held", 77, kOpeningSetOnly, false, {}},
        {"another mode", kSpot, 3, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<uint32_t, COpeningBalance> out;
        EXPECT_EQ(GetSecurityOpeningBalances(cache, c.id, c.mode, kShare, out, c.byUnion), !c.clients.empty());
        std::set<uint32_t> got;
        for (const auto& [id, balance] : out) got.insert(id);
        EXPECT_EQ(got, c.clients);
    }
    std::map<uint32_t, COpeningBalance> out;
    ASSERT_TRUE(GetSecurityOpeningBalances(cache, 0, kOpeningAllClients, kShare, out, false));
    EXPECT_EQ(out.at(kSpot), (COpeningBalance{9.5, 8}));
    EXPECT_EQ(out.at(kMember3), (COpeningBalance{9.0, 5}));
    // No position of the security anywhere.
    out.clear();
    EXPECT_FALSE(GetSecurityOpeningBalances(cache, 0, kOpeningAllClients, kMct, out, false));
}
