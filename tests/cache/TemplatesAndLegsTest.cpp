// The marks of changed risk templates and the double-leg instruments.
#include <gtest/gtest.h>

#include "cache/ops/ClientOps.h"
#include "cache/stores/CacheStores.h"

using namespace qxa;

namespace {

TEST(TemplateMarks, MarkOneOrAll) {
    CTemplateMarks marks;
    // The counter is unsigned rather than uint8_t, because a uint8_t wraps from 255 to 0 and the
    // loop would never end.
    for (unsigned id = 0; id < 256; ++id) EXPECT_FALSE(marks.IsStale(uint8_t(id)));
    marks.RemoveTemplate(4);
    // Marking 4 a second time must not toggle it back: the loop below expects exactly 4 and 9 to
    // be stale.
    marks.RemoveTemplate(4);
    marks.RemoveTemplate(9);
    for (unsigned id = 0; id < 256; ++id) EXPECT_EQ(marks.IsStale(uint8_t(id)), id == 4 || id == 9) << id;
    marks.RemoveAllTemplates();
    for (unsigned id = 0; id < 256; ++id) EXPECT_TRUE(marks.IsStale(uint8_t(id))) << id;
    marks.Clear();
    EXPECT_FALSE(marks.IsStale(4));
}

using Others = std::array<CLegInstrument, 2>;

TEST(DoubleLegs, EachOfTheThreeFindsTheOtherTwoInItsPlace) {
    CDoubleLegs legs;
    // The arguments are pairs of instrument and board, in the order composite, first leg, second
    // leg.
    legs.PutDoubleleg(30, 1, 31, 2, 32, 3);
    const CLegInstrument composite{30, 1, kLegComposite}, first{31, 2, kLegFirst}, second{32, 3, kLegSecond};
    // The result keeps the order composite, first, second and leaves out the one asked for, so 31
    // yields 30 and then 32.
    EXPECT_EQ(legs.FindOthers(30, 1, kLegComposite), (Others{first, second}));
    EXPECT_EQ(legs.FindOthers(31, 2, kLegFirst), (Others{composite, second}));
    EXPECT_EQ(legs.FindOthers(32, 3, kLegSecond), (Others{composite, first}));
    // A leg is found in its own place only, and on its own board only.
    EXPECT_EQ(legs.FindOthers(31, 2, kLegComposite), std::nullopt);
    EXPECT_EQ(legs.FindOthers(30, 1, kLegFirst), std::nullopt);
    EXPECT_EQ(legs.FindOthers(30, 2, kLegComposite), std::nullopt);
    // Entries are counted per instrument, not per group: one group makes three.
    EXPECT_EQ(legs.Count(), 3u);
}

TEST(DoubleLegs, AGroupAnnouncedAgainReplacesTheEntriesOfItsInstruments) {
    CDoubleLegs legs;
    legs.PutDoubleleg(30, 1, 31, 2, 32, 3);
    // The same composite with another second leg; the first leg is in both.
    legs.PutDoubleleg(30, 1, 31, 2, 33, 3);
    const CLegInstrument composite{30, 1, kLegComposite}, first{31, 2, kLegFirst};
    EXPECT_EQ(legs.FindOthers(30, 1, kLegComposite), (Others{first, CLegInstrument{33, 3, kLegSecond}}));
    EXPECT_EQ(legs.FindOthers(31, 2, kLegFirst), (Others{composite, CLegInstrument{33, 3, kLegSecond}}));
    // The old second leg still names its group as it was told.
    EXPECT_EQ(legs.FindOthers(32, 3, kLegSecond), (Others{composite, first}));
    // The second call overwrites 30 and 31 and adds 33, while 32 stays: 3 + 1 = 4.
    EXPECT_EQ(legs.Count(), 4u);
}

TEST(CacheStores, ClearEmptiesTemplateMarksAndDoubleLegs) {
    CacheStores s;
    s.templateMarks.RemoveAllTemplates();
    s.doubleLegs.PutDoubleleg(30, 1, 31, 2, 32, 3);
    s.Clear();
    // Id 1 was stale only through RemoveAllTemplates, so the mark of all templates must go as
    // well.
    EXPECT_FALSE(s.templateMarks.IsStale(1));
    EXPECT_EQ(s.doubleLegs.Count(), 0u);
}

TEST(UnionCategoryEvent, IsQueuedForEachSubscriberOnly) {
    CacheStores s;
    PutUnionCategoryEvent(s, 4, 41);
    EXPECT_EQ(s.events.GetQueuedEventCount(), 0u);
    // The braces end with the event kind and the subscriber; the second argument, 20, comes back
    // as the key of the queued event.
    s.events.SubscribeEvents({kAllClients, static_cast<int32_t>(kEventUnionCategory), 2}, 20);
    s.events.SubscribeEvents({kAllClients, static_cast<int32_t>(kEventUnionCategory), 5}, 50);
    // Subscriber 6 asks for another kind, so the same call queues two events, not three.
    s.events.SubscribeEvents({kAllClients, static_cast<int32_t>(kEventUnion), 6}, 60);
    PutUnionCategoryEvent(s, 4, 41);
    const auto& queued = s.events.GetQueuedEvents();
    // ASSERT stops the test here on a wrong size, since queued[0] and queued[1] are read next.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].subscriber, 2);
    EXPECT_EQ(queued[0].key, 20u);
    EXPECT_EQ(queued[1].subscriber, 5);
    for (const CCacheEvent& event : queued) {
        EXPECT_EQ(event.kind, kEventUnionCategory);
        EXPECT_EQ(event.Body<CCategoryTemplateBody>()->category, 4);
        EXPECT_EQ(event.Body<CCategoryTemplateBody>()->templateId, 41);
    }
}

}  // namespace
