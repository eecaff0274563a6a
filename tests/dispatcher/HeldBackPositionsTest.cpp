// Positions held back until the first snapshot: kept before it, then one
// message per client in client order, an empty one dropped, the store emptied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatcher/HeldBackPositions.h"

using namespace qxa;

TEST(HeldBackPositions, GoOutOncePerClientAfterTheSnapshot) {
    HeldBackPositions held;
    held.Hold(7, "<sec_position>b</sec_position>");
    held.Hold(3, "<money_position>a</money_position>");
    held.Hold(7, "<money_position>c</money_position>");
    held.Hold(9, "");
    std::vector<ClientMessage> pushed;
    const auto push = [&](const ClientMessage& m) { pushed.push_back(m); };
    EXPECT_EQ(held.SendPending(false, push), 0u);
    EXPECT_EQ(held.Size(), 3u);
    EXPECT_EQ(held.SendPending(true, push), 2u);
    ASSERT_EQ(pushed.size(), 2u);
    EXPECT_EQ(pushed[0].text, "<positions><money_position>a</money_position></positions>");
    EXPECT_EQ(pushed[1].text,
              "<positions><sec_position>b</sec_position><money_position>c</money_position></positions>");
    EXPECT_EQ(pushed[0].kind, 5);
    EXPECT_EQ(held.Size(), 0u);
    EXPECT_EQ(held.SendPending(true, push), 0u);
}
