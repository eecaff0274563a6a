// What the periodic position push sends: a client's security positions with
// their equity, nothing (and the push ends) once it has none, nothing while
// position reports are off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cache/ops/ClientOps.h"
#include "cache/stores/TSCache.h"
#include "dispatcher/PositionPushContent.h"
#include "support/AccountRecords.h"

using namespace qxa;

namespace {

// Stores one client and one security position in a cache, then pushes three times: with reports
// off, with reports on, and after the position is erased. The returned flag says whether anything
// was sent, and the recorded messages confirm it.
TEST(PositionPushContent, SendsTheClientsSecurityLinesWhileItHasAny) {
    CTSCache cache{nullptr};
    const CClient client = accounttest::Client(7, "C1");
    cache.Write([&](CacheStores& s) { PutClient(s, client); });
    PositionSettings settings;
    std::vector<ClientMessage> pushed;
    // The cache and the settings are reached through callables that capture by reference, so the
    // later changes to both are seen without building the object again. The captured variables
    // must outlive it.
    PositionPushContent content([&]() -> CTSCache& { return cache; }, [&] { return settings; },
                                [&](const ClientMessage& m) { pushed.push_back(m); });

    CAsset held;
    CAssetFigures figures;
    figures[kFigBalance] = 3;
    held.SetFigures(1, figures);
    cache.Write([&](CacheStores& s) { s.assets.Store(7, CAssetId::Security(99), held); });
    // The position is already stored, so only the disabled setting can cause this refusal.
    EXPECT_FALSE(content.PushClientPositions(client, true));  // reports are off
    settings.enabled = true;
    ASSERT_TRUE(content.PushClientPositions(client, true));
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].kind, 5);
    EXPECT_EQ(pushed[0].text.rfind("<positions><sec_position><client>C1</client>", 0), 0u) << pushed[0].text;
    EXPECT_NE(pushed[0].text.find("<saldo>3</saldo><ordbuy>0</ordbuy><ordsell>0</ordsell><amount>0.00</amount>"),
              std::string::npos)
        << pushed[0].text;

    // This was the client's only position; the count below stays at one because no empty message
    // is sent.
    cache.Write([&](CacheStores& s) { s.assets.Erase(7, CAssetId::Security(99)); });
    EXPECT_FALSE(content.PushClientPositions(client, true));
    EXPECT_EQ(pushed.size(), 1u);
}

}  // namespace
