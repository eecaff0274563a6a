// A client's code by its id, appended to a text.
#include "commands/ClientCodeText.h"

#include <gtest/gtest.h>

#include "cache/stores/TSCache.h"
#include "model/ConnectionData.h"
#include "model/FixedChars.h"

using namespace qxa;

namespace {

// AppendClientCode looks the id up in the cache and adds the code behind the text already there.
// For client 42 it returns true; for 43, which is not held, it returns false and leaves the text
// as it was.
TEST(ClientCodeText, TheCodeOfAKnownClientIsAppended) {
    CConnectionData record;
    CTSCache cache{&record};
    cache.Write([](CacheStores& s) {
        CClient client;
        client.m_id = 42;
        SetFixedChars(client.m_code, "C042");
        s.clients.Put(client);
        return 0;
    });
    std::string text = "client ";
    EXPECT_TRUE(AppendClientCode(cache, 42, text));
    EXPECT_EQ(text, "client C042");
    EXPECT_FALSE(AppendClientCode(cache, 43, text));
    EXPECT_EQ(text, "client C042");
}

}  // namespace
