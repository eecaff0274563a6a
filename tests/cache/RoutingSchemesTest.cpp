// Routing schemes by group: replaced as a whole, texts and ids, the automatic scheme.
#include <gtest/gtest.h>

#include <cstring>

#include "cache/stores/CacheStores.h"

using namespace qxa;

namespace {

// At most size() - 1 characters are copied, and strncpy adds no terminator for a text that long,
// so the last byte keeps what the new record had there.
CRoutingScheme Scheme(uint8_t id, const char* text) {
    CRoutingScheme s;
    s.id = id;
    std::strncpy(s.text.data(), text, s.text.size() - 1);
    return s;
}

TEST(RoutingSchemes, TextsAndIdsWithinAGroup) {
    CacheStores c;
    EXPECT_TRUE(c.routing.PutRoutingScheme(3, {Scheme(1, "DMA"), Scheme(2, "CARE")}));
    std::array<char, 13> text{};
    ASSERT_TRUE(c.routing.GetGroupRoutingText(3, 2, text));
    EXPECT_STREQ(text.data(), "CARE");
    // Overwrites "CARE" so that the check after the two misses, id 9 in group 3 and the absent
    // group 4, can tell a write from leftover text.
    text.fill('z');
    EXPECT_FALSE(c.routing.GetGroupRoutingText(3, 9, text));
    EXPECT_FALSE(c.routing.GetGroupRoutingText(4, 1, text));
    EXPECT_EQ(text[0], 'z');  // untouched on a miss
    EXPECT_EQ(c.routing.GetGroupRoutingId(3, "DMA"), 1);
    // Texts are compared with case, and 0 is the answer both for an unknown text and for an
    // unknown group.
    EXPECT_EQ(c.routing.GetGroupRoutingId(3, "dma"), 0);
    EXPECT_EQ(c.routing.GetGroupRoutingId(4, "DMA"), 0);

    // Merging would leave three schemes; the list has one afterwards.
    c.routing.PutRoutingScheme(3, {Scheme(7, "NEW")});  // the group's list is replaced
    EXPECT_EQ(c.routing.GetGroupRoutingId(3, "DMA"), 0);
    CRoutingSchemeList list;
    ASSERT_TRUE(c.routing.GetRoutingSchemes(3, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, 7);
    c.routing.Clear();
    EXPECT_FALSE(c.routing.GetRoutingSchemes(3, list));
}

TEST(RoutingSchemes, TheAutomaticScheme) {
    CacheStores c;
    std::array<char, 13> text{};
    ASSERT_TRUE(c.routing.GetGroupRoutingText(99, CRoutingSchemes::kAutoRouting, text));  // no group needed
    EXPECT_STREQ(text.data(), "AUTO");
    // The two directions spell the scheme differently: the id gives "AUTO", but the id is found by
    // "Auto".
    EXPECT_EQ(c.routing.GetGroupRoutingId(99, "Auto"), CRoutingSchemes::kAutoRouting);
    EXPECT_EQ(c.routing.GetGroupRoutingId(99, "AUTO"), 0);
}

}  // namespace
