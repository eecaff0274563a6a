// The event loop of a main data reply on bytes written out by hand: framing by
// size and by wrapper, stepping over what has no reader, the markers the loop
// decodes itself, and where the reading of a reply has to end.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/FakeEventHost.h"
#include "tradeclient/events/EventDispatch.h"
#include "transport/NetStat.h"
#include "transport/SocketStream.h"

using namespace qxa;

namespace {

using FakeHost = testsupport::FakeEventHost;

struct Outcome {
    std::string thrown;
    std::vector<CEventKindPair> notices;
    CycleFlags flags;
    EventPosition position;
    std::string log;
    uint32_t unread = 0;  // bytes the loop left unread
    int snapshots = 0;
};

Outcome RunLoop(const std::vector<uint8_t>& body) {
    CSocketStream stream;
    EXPECT_TRUE(stream.SetExternalData(body.data(), static_cast<uint32_t>(body.size())));
    FakeHost host(stream);
    CRQStat stat;
    CMainData batch;
    CEventLoop loop(stream, host, stat, batch);
    Outcome out;
    try {
        loop.Run();
    } catch (const std::exception& e) {
        out.thrown = e.what();
    }
    out.notices = batch.m_Notices;
    out.flags = loop.Flags();
    out.position = loop.Position();
    out.log = host.Log();
    out.unread = stream.GetDataEnd() - stream.GetCursor();
    out.snapshots = host.snapshots;
    return out;
}

const CEventKindPair kMarker17{17, 0};

struct FramingCase {
    const char* name;
    std::vector<uint8_t> body;
    std::vector<CEventKindPair> notices;  // what was read
    uint32_t counter;
    const char* logged;  // a text the log holds, or empty
};
void PrintTo(const FramingCase& c, std::ostream* os) { *os << c.name; }

class Framing : public ::testing::TestWithParam<FramingCase> {};

TEST_P(Framing, ReadsOnWhereTheFramingAllows) {
    const FramingCase& c = GetParam();
    const Outcome out = RunLoop(c.body);
    EXPECT_EQ(out.thrown, "");
    EXPECT_EQ(out.notices, c.notices);
    EXPECT_EQ(out.position.counter, c.counter);
    if (*c.logged) {
        EXPECT_NE(out.log.find(c.logged), std::string::npos) << out.log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EventLoop, Framing,
    ::testing::Values(
        FramingCase{"EmptyBody", {}, {}, 0, ""},
        // The wrapper bounds the unknown event; the loop resumes after its 3 bytes.
        FramingCase{"UnknownInsideWrapper",
                    {95, 0, 3, 96, 1, 2, 17},
                    {kMarker17},
                    2,
                    "Unknown event skipped: #0: 96, previous: 0."},
        // An empty wrapper is closed and the events after it are read.
        FramingCase{"EmptyWrapper", {17, 95, 0, 0, 17}, {kMarker17, kMarker17}, 2, ""},
        FramingCase{
            "TwoWrappersInARow", {95, 0, 6, 95, 0, 3, 96, 1, 2, 17}, {kMarker17}, 2, "Unknown event skipped: #0: 96"},
        // What a size-framed event's reader leaves of its size is stepped over
        // (a client asset of a client not held: no register, header mask 0).
        FramingCase{"SizedEventReadShort", {59, 0, 7, 0x70, 0xFF, 0xFF, 7, 0, 0xAA, 0xBB, 17}, {kMarker17}, 2, ""},
        // Its size claims more than the wrapper holds: the wrapper's end is the limit.
        FramingCase{"SizeBeyondTheWrapper", {95, 0, 8, 59, 0, 20, 0x70, 0xFF, 0xFF, 7, 0, 17}, {kMarker17}, 2, ""},
        // Derivatives money with mask 0 reads two fields of its three bytes.
        FramingCase{"OwnSizeReadShort", {109, 3, 0x70, 0, 0xAA, 17}, {kMarker17}, 2, ""},
        // An unsized event inside a wrapper is read by its reader (a file block: kind 1, no bytes).
        FramingCase{"UnsizedEventInsideWrapper", {95, 0, 3, 97, 0x10, 0x00, 17}, {kMarker17}, 2, ""},
        // A cut size prefix: logged, the handler is not run, the loop ends at the next read.
        FramingCase{"CutSizeAtTheEnd", {17, 2}, {kMarker17}, 2, "R_CLN_NEW: incorrect event size"},
        FramingCase{"CutSizeInsideWrapper", {95, 0, 1, 4, 17}, {kMarker17}, 2, "R_TRD: incorrect event size"},
        FramingCase{"IgnoredEvent", {62, 17}, {kMarker17}, 2, ""}),
    [](const auto& row) { return std::string(row.param.name); });

struct EndCase {
    const char* name;
    std::vector<uint8_t> body;
    const char* logged;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndsTheReply : public ::testing::TestWithParam<EndCase> {};

// These end the reply's reading without a reader running unbounded; the
// marker after them is never read, and nothing is thrown.
TEST_P(EndsTheReply, WithoutReadingOn) {
    const Outcome out = RunLoop(GetParam().body);
    EXPECT_EQ(out.thrown, "");
    EXPECT_TRUE(out.notices.empty());
    EXPECT_GT(out.unread, 0u);
    EXPECT_NE(out.log.find(GetParam().logged), std::string::npos) << out.log;
}

INSTANTIATE_TEST_SUITE_P(
    EventLoop, EndsTheReply,
    ::testing::Values(
        EndCase{"WrapperSizeUnreadable", {95, 0}, "R_WRAPPER: incorrect event size"},
        EndCase{"WrapperSizeUnreadableInsideWrapper", {95, 0, 2, 95, 0, 17}, "R_WRAPPER: incorrect event size"},
        EndCase{"ClientAssetSizeUnreadable", {95, 0, 1, 59, 17}, "R_CLIENT_ASSET: incorrect event size"}),
    [](const auto& row) { return std::string(row.param.name); });

struct FatalCase {
    const char* name;
    std::vector<uint8_t> body;
    uint32_t counter;
    uint8_t current, previous;
};
void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.name; }

class EndsTheSession : public ::testing::TestWithParam<FatalCase> {};

// A code that cannot be stepped over fails the poll with the invalid-event text.
TEST_P(EndsTheSession, WithTheInvalidEventText) {
    const FatalCase& c = GetParam();
    const Outcome out = RunLoop(c.body);
    EXPECT_EQ(out.thrown, "RQ_MAIN Invalid Event ID");
    EXPECT_NE(out.log.find("RQ_MAIN Invalid Event ID\n<trace>"), std::string::npos) << out.log;
    EXPECT_EQ(out.position.counter, c.counter);
    EXPECT_EQ(out.position.current, c.current);
    EXPECT_EQ(out.position.previous, c.previous);
}

INSTANTIATE_TEST_SUITE_P(EventLoop, EndsTheSession,
                         ::testing::Values(FatalCase{"UnknownOutsideWrapper", {96, 1, 2}, 0, 96, 0},
                                           FatalCase{"UnknownAfterAMarker", {17, 96}, 1, 96, 17},
                                           // The wrapper holds nothing after the code: no block bytes to skip.
                                           FatalCase{"UnknownAtTheWrapperEnd", {95, 0, 1, 96, 17}, 0, 96, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(EventLoop, TheMarkersSetTheirFlagsAndNotices) {
    const Outcome out = RunLoop({5, 20, 21, 17});
    EXPECT_EQ(out.thrown, "");
    EXPECT_TRUE(out.flags.snapshotEnd);
    EXPECT_TRUE(out.flags.serverGoingDown);
    EXPECT_TRUE(out.flags.connectionClosed);
    EXPECT_EQ(out.snapshots, 1);
    EXPECT_EQ(out.notices, (std::vector<CEventKindPair>{{5, 0}, {20, 0}, {21, 0}, {17, 0}}));
    EXPECT_EQ(out.position.counter, 4u);
}

TEST(EventLoop, Event99AsksForTheCategoriesWithoutClearingTheTemplateFlag) {
    const Outcome out = RunLoop({99, 17});
    EXPECT_TRUE(out.flags.categoryRefresh);
    EXPECT_FALSE(out.flags.templateA);
    EXPECT_EQ(out.notices, std::vector<CEventKindPair>{kMarker17});
}

TEST(EventLoop, CountsEachCodeInTheStatistics) {
    std::vector<uint8_t> body{17, 95, 0, 1, 17, 62};
    CSocketStream stream;
    ASSERT_TRUE(stream.SetExternalData(body.data(), static_cast<uint32_t>(body.size())));
    FakeHost host(stream);
    CRQStat stat;
    stat.Start();
    CMainData batch;
    CEventLoop(stream, host, stat, batch).Run();
    EXPECT_EQ(stat.CodeCounts().at(17).count, 2u);
    EXPECT_EQ(stat.CodeCounts().at(95).count, 1u);
    EXPECT_EQ(stat.CodeCounts().at(62).count, 1u);
}

}  // namespace
