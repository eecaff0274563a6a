// The marks of the poll hold: held from a high mark of messages or of bytes on, and
// polling again only once both are at their low marks.
#include <gtest/gtest.h>

#include "Support.h"
#include "dispatcher/PollHold.h"

using namespace qxa;

namespace {

struct Step {
    size_t messages;
    uint64_t bytes;
    bool held;
};

TEST(PollHold, HeldBetweenTheHighAndTheLowMarks) {
    dsptest::OpenLogs logs;
    const PollMarks marks{100, 1000, 20, 200};
    const Step steps[] = {
        {0, 0, false},    {99, 999, false},  {100, 0, true},  {50, 100, true}, {21, 100, true},
        {20, 200, false}, {50, 500, false},  {0, 1000, true}, {20, 201, true}, {19, 200, false},
        {99, 999, false}, {100, 1000, true}, {0, 0, false},
    };
    PollHold hold(marks);
    for (const Step& s : steps) {
        EXPECT_EQ(hold.Hold(s.messages, s.bytes), s.held) << s.messages << " " << s.bytes;
        EXPECT_EQ(hold.Held(), s.held);
    }
    const auto dsp = logs.Dsp();
    EXPECT_TRUE(dsptest::Contains(dsp, "Polling held: 100 messages (0 bytes) wait for the callback"));
    EXPECT_TRUE(dsptest::Contains(dsp, "Polling resumed: 20 messages (200 bytes) wait for the callback"));
}

}  // namespace
