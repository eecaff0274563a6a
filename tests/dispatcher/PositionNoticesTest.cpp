// The dispatcher's position notices: the positions wrapper, the union removal notice
// at the last release, and when positions may be asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/CallbackQueue.h"
#include "common/Helpers.h"
#include "common/Log.h"
#include "dispatcher/PositionNotices.h"
#include "dispatcher/SrvDsp.h"
#include "Support.h"

using namespace dsptest;

using namespace qxa;

namespace {

// Checks what the position notices put on a dispatcher's callback queue, and the rule for asking
// for positions. The sending tests build a dispatcher, call one function and drain the queue,
// comparing both the returned flag and the messages with what is expected. The union notice also
// depends on a reference counter, which the test fills before the call and looks at again
// afterwards.
TEST(SendClientPositions, WrapsTheBodyAndSendsNothingForAClientWithoutPositions) {
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    EXPECT_FALSE(SendClientPositions(dsp, ""));
    EXPECT_TRUE(DrainQueue(dsp).empty());
    EXPECT_TRUE(SendClientPositions(dsp, "<money_position/>"));
    const auto sent = DrainQueue(dsp);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, "<positions><money_position/></positions>");
    EXPECT_EQ(sent[0].kind, 5);
}

// The last field is the expected return value and also tells whether a message must be in the
// queue.
struct RemovalCase {
    const char* name;
    int references;  // how often the union was announced
    uint32_t unionId;
    bool loggedIn;
    bool suppress;
    bool notice;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class UnionRemoval : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(UnionRemoval, GoesOutWhenTheLastClientOfTheUnionIsReleased) {
    const RemovalCase& c = GetParam();
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    IdRefCounter unions;
    for (int i = 0; i < c.references; ++i) unions.AddRef(c.unionId);
    // The id contains angle brackets so that the expected text below shows it escaped inside the
    // attribute.
    EXPECT_EQ(SendUnionRemoval(dsp, unions, c.unionId, "U<1>", c.loggedIn, c.suppress), c.notice);
    const auto sent = DrainQueue(dsp);
    if (c.notice) {
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].text, "<union id=\"U&lt;1&gt;\" remove=\"true\"/>");
        EXPECT_EQ(sent[0].kind, 7);
    } else {
        EXPECT_TRUE(sent.empty());
    }
    // The reference is released in every case.
    EXPECT_EQ(unions.Contains(c.unionId), c.references > 1);
}

// The first row sends the notice; each later row changes one value of it, and that alone stops the
// notice. The row names become part of the test names, so they must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Releases, UnionRemoval,
                         ::testing::Values(RemovalCase{"LastReference", 1, 7, true, false, true},
                                           RemovalCase{"OthersRemain", 2, 7, true, false, false},
                                           RemovalCase{"NotLoggedIn", 1, 7, false, false, false},
                                           RemovalCase{"Suppressed", 1, 7, true, true, false},
                                           RemovalCase{"ClientWithoutUnion", 1, 0, true, false, false},
                                           RemovalCase{"NeverAnnounced", 0, 7, true, false, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(CanRequestPositions, NeedsTheSnapshotAndAPositionsRight) {
    struct Row {
        bool snapshot;
        uint32_t rights;
        bool allowed;
    };
    // Either 0x10 or 0x20 is enough. 0xFFFFFFCF has all bits except those two, so no other right
    // can stand in for them, and without the snapshot even both are refused.
    for (const Row& r : {Row{true, 0x10, true}, Row{true, 0x20, true}, Row{true, 0x30, true}, Row{true, 0x0F, false},
                         Row{true, 0, false}, Row{false, 0x30, false}, Row{true, 0xFFFFFFCFu, false}}) {
        EXPECT_EQ(CanRequestPositions(r.snapshot, r.rights), r.allowed) << r.snapshot << " " << std::hex << r.rights;
    }
}

}  // namespace
