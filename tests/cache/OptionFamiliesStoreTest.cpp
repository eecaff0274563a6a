// The option families are the session's: a new connection starts without them.
#include <gtest/gtest.h>

#include "cache/stores/CacheStores.h"

using namespace qxa;

namespace {

TEST(OptionFamiliesStore, ClearedWithTheSession) {
    CacheStores c;
    CFamilyRecord record;
    record.code = {'R', 'I'};
    c.families.PutRecord(5, record);
    c.families.SetComplete(6, "done");
    c.Clear();
    COptionFamily family;
    EXPECT_FALSE(c.families.Get(5, family));
    EXPECT_FALSE(c.families.Get(6, family));
}

}  // namespace
