// The hook told of changed client categories does nothing of its own: the
// template refresh of the same poll does the work.
#include <gtest/gtest.h>

#include <vector>

#include "model/ConnectionData.h"
#include "tradeclient/events/CategoryEvents.h"
#include "tradeclient/session/TSClient.h"

using namespace qxa;

TEST(CategoryUpdate, TheHookReportsNothingDone) {
    CConnectionData record;
    CTSClient client{&record};
    const std::vector<uint8_t> categories{1, 2};
    EXPECT_FALSE(OnMarCatUpdate(client, nullptr));
    EXPECT_FALSE(OnMarCatUpdate(client, &categories));
}
