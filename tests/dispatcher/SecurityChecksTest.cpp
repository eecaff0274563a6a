// The dispatcher's questions about a security: held or not (by id and by the
// id's text), and whether a client's market may trade it.
#include <gtest/gtest.h>

#include "cache/ops/ClientOps.h"
#include "cache/ops/SecurityOps.h"
#include "cache/stores/TSCache.h"
#include "dispatcher/SecurityChecks.h"
#include "model/FixedChars.h"

using namespace qxa;

namespace {

CSecurityData Share(uint16_t secid, uint8_t market) {
    CSecurityData s;
    s.m_wSymbol = secid;
    s.m_byMarket = market;
    SetFixedChars(s.m_code, "SHR" + std::to_string(secid));
    return s;
}

}  // namespace

TEST(SecurityChecks, AKnownSecurityByIdAndByText) {
    CTSCache cache(nullptr);
    cache.Write([](CacheStores& s) { return PutSecurity(s, Share(7, 1)); });
    EXPECT_TRUE(IsKnownSecurity(cache, 7));
    EXPECT_FALSE(IsKnownSecurity(cache, 8));
    struct Case {
        const char* text;
        bool known;
    };
    const Case cases[] = {{"7", true}, {"65543", true}, {"8", false}, {"x", false}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(IsKnownSecurity(cache, c.text), c.known) << c.text;
    EXPECT_FALSE(IsKnownSecurity(cache, static_cast<const char*>(nullptr)));
}

TEST(SecurityChecks, ASecurityIsAllowedForAClientOfItsMarket) {
    CTSCache cache(nullptr);
    cache.Write([](CacheStores& s) {
        for (const auto& [id, market] : {std::pair<uint32_t, uint8_t>{1, 1}, {2, 3}}) {
            CClient client;
            client.m_id = id;
            client.m_market = market;
            SetFixedChars(client.m_code, "C" + std::to_string(id));
            PutClient(s, client);
        }
        return 0;
    });
    const CSecurityData share = Share(7, 1);
    EXPECT_TRUE(IsSecurityAllowedForClient(cache, share, 1));
    EXPECT_FALSE(IsSecurityAllowedForClient(cache, share, 2));
    EXPECT_FALSE(IsSecurityAllowedForClient(cache, share, 99));  // not held
}
