// The change-batch output: the blocks that exist send in their order, an empty
// batch sends nothing, and a failing block or record is logged and passed over
// while the rest of the batch still reaches the client.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"
#include "cache/events/MainData.h"
#include "output/BatchOutput.h"
#include "output/GuardedRun.h"
#include "output/Support.h"

using namespace qxa;
using qxa::test::RecordingHost;
using qxa::test::SetText;

namespace {

// Fields not named here keep their defaults, which is where the type 0 in the expected board text
// comes from.
CBoard Board(uint16_t id, uint8_t market, const char* code, const char* name) {
    CBoard b;
    b.id = id;
    b.market = market;
    SetText(b.code, code);
    SetText(b.name, name);
    return b;
}

const char* const kTqbr =
    "<boards><board id=\"TQBR\"><name>Shares</name><market>1</market><type>0</type></board></boards>";

// An empty expected list means that the batch must send no message at all.
struct OvernightCase {
    std::vector<CEventKindPair> notices;
    uint8_t overnightFlag;
    std::vector<std::string> expected;
};

// The notice only triggers the message; the status itself comes from the session flag in the
// cache. Both numbers of the pair must match, so {24, 1} sends nothing, and two matching notices
// in one batch still give one message.
TEST(BatchOutput, OvernightOnlyForEventTwentyFourWithValueZero) {
    const OvernightCase cases[] = {
        {{{24, 0}}, 1, {"<overnight status=\"true\"/>"}},
        {{{24, 0}}, 0, {"<overnight status=\"false\"/>"}},
        {{{5, 0}, {24, 0}, {24, 0}}, 1, {"<overnight status=\"true\"/>"}},
        {{{24, 1}}, 1, {}},
        {{{5, 0}}, 1, {}},
        {{}, 1, {}},
    };
    for (const OvernightCase& c : cases) {
        SCOPED_TRACE(c.notices.size());
        // Each case gets a new cache and host, so no flag or message carries over from the case
        // before.
        CTSCache cache(nullptr);
        cache.Write([&](CacheStores& s) { s.session.loginFlag3 = c.overnightFlag; });
        RecordingHost host;
        CBatchOutput output(host, cache);
        CMainData batch;
        batch.m_Notices = c.notices;
        output.OnCallbackAtom(batch, 0);
        EXPECT_EQ(host.Texts(), c.expected);
        for (const ClientMessage& m : host.messages) EXPECT_EQ(m.kind, 0u);
        EXPECT_TRUE(host.logged.empty());
    }
}

TEST(BatchOutput, BlocksInTheirOrder) {
    CTSCache cache(nullptr);
    RecordingHost host;
    CBatchOutput output(host, cache);
    CMainData batch;
    // The default board after TQBR adds nothing to the boards message.
    batch.m_Boards = {Board(1, 1, "TQBR", "Shares"), CBoard{}};
    batch.m_Notices = {{24, 0}};
    output.OnCallbackAtom(batch, 1);
    // The overnight text comes first although the boards were put into the batch first: the order
    // belongs to the output, not to the way the batch was filled.
    EXPECT_EQ(host.Texts(), (std::vector<std::string>{"<overnight status=\"false\"/>", kTqbr}));
}

TEST(BatchOutput, EmptyBatchSendsNothing) {
    CTSCache cache(nullptr);
    RecordingHost host;
    CBatchOutput output(host, cache);
    CMainData batch;
    // A batch holding just a default board counts as empty, so no bare boards element is sent,
    // with or without the snapshot mark.
    batch.m_Boards = {CBoard{}};
    output.OnCallbackAtom(batch, 0);
    output.OnCallbackAtom(batch, 1);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.logged.empty());
}

// The overnight block fails; the boards of the same batch still reach the client.
TEST(BatchOutput, FailedBlockIsLoggedAndTheNextOneRuns) {
    CTSCache cache(nullptr);
    RecordingHost host;
    // The host refuses its first push, which is the overnight message. The second push, with the
    // boards, goes through.
    host.failPush = 0;
    CBatchOutput output(host, cache);
    CMainData batch;
    batch.m_Notices = {{24, 0}};
    batch.m_Boards = {Board(1, 1, "TQBR", "Shares")};
    output.OnCallbackAtom(batch, 0);
    EXPECT_EQ(host.Texts(), std::vector<std::string>{kTqbr});
    ASSERT_EQ(host.logged.size(), 1u);
    // The comparison stops after "SrvDsp:" because a source line number follows, and it would
    // change with edits to the output code.
    EXPECT_EQ(host.logged[0].rfind("Exception: Intraday status callback; err: queue refused; file: SrvDsp:", 0), 0u)
        << host.logged[0];
}

TEST(GuardedRun, FailedRecordIsLoggedAndTheOthersAreWritten) {
    RecordingHost host;
    std::vector<int> written;
    const std::vector<int> records = {1, 2, 3, 4};
    // The guard surrounds each record rather than the loop, so a failure on 2 or 3 does not keep 4
    // from being written. The result counts the records that finished, here 4 - 2 = 2.
    const size_t count = ForEachGuarded(host, "callback ticks", 77, records, [&](int record) {
        if (record == 2) throw std::runtime_error("bad record");
        // A thrown value that is no std::exception has no text to log, so its line says "unknown".
        if (record == 3) throw 42;
        written.push_back(record);
    });
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(written, (std::vector<int>{1, 4}));
    EXPECT_EQ(host.logged, (std::vector<std::string>{"Exception: callback ticks; err: bad record; file: SrvDsp:77",
                                                     "Exception: callback ticks; err: unknown; file: SrvDsp:77"}));
}

// A log that fails itself does not let the contained failure out.
TEST(GuardedRun, FailingLogStaysContained) {
    // Here the handler itself fails: the block throws, and then the attempt to log that throws
    // again. RunGuarded must contain both and still report false.
    struct ThrowingLog : RecordingHost {
        void LogException(std::string_view, std::string_view, std::string_view, uint32_t) override {
            throw std::runtime_error("log down");
        }
    } host;
    EXPECT_FALSE(RunGuarded(host, "block", 1, [] { throw std::logic_error("x"); }));
    // A block that ends normally returns true without touching the log, so the throwing log does
    // no harm.
    EXPECT_TRUE(RunGuarded(host, "block", 1, [] {}));
}

}  // namespace

// News and server messages have their places: news after the boards, the server's
// messages after the news; a message index the cache does not hold is passed over;
// utc_time comes from the host.
TEST(BatchOutput, NewsAndServerMessagesInTheirPlaces) {
    CTSCache cache(nullptr);
    TimeZoneRecord zone{};
    // The bias is in minutes and is added to local time to get UTC, so -180 takes three hours off
    // the times shown below.
    zone.bias = -180;
    cache.Write([&](CacheStores& s) { return s.session.SetServerTimeZone(zone); });
    CServerMessage message;
    SetFixedChars(message.from, "Admin");
    // 3600 is 01:00:00, and three hours earlier is 22:00:00 of the day before. The message shows
    // the time of day alone, so the change of date is not visible.
    message.time = 3600;
    // The text holds the sequence that ends a CDATA section, so the writer has to split it over
    // two sections for the message to parse.
    message.text = "a]]>b";
    message.flags = 1;
    // Write hands back what the lambda returns, which is how the index of the stored message gets
    // out of the cache.
    const int32_t index = cache.Write([&](CacheStores& s) { return s.messages.AddMessage(message); });
    RecordingHost host;
    host.utcTime = true;
    CBatchOutput output(host, cache);
    CMainData batch;
    batch.m_Boards = {Board(1, 1, "TQBR", "Shares")};
    CNewsHeader header;
    header.newsId = 5;
    header.time = 1709629507;
    batch.m_NewsHeaders = {header};
    CNewsBody body;
    body.newsId = 5;
    body.data = {'h', 'i'};
    body.length = 2;
    body.firstFlag = 1;
    batch.m_NewsBodies = {body};
    // Just the first index is held by the cache. The other two, one of them the largest 32-bit
    // value, must add no message and no log line.
    batch.m_Messages = {static_cast<uint32_t>(index), 99, 0xFFFFFFFFu};
    output.OnCallbackAtom(batch, 0);
    EXPECT_EQ(host.Texts(),
              (std::vector<std::string>{
                  kTqbr,
                  "<news_header><id>5</id><timestamp>05.03.2024 06:05:07</timestamp><source><![CDATA[]]></source>"
                  "<title><![CDATA[]]></title></news_header>",
                  "<news_body><id>5</id><text><![CDATA[hi]]></text></news_body>",
                  "<messages><message><date>22:00:00</date><urgent>Y</urgent><from>Admin</from>"
                  "<text><![CDATA[a]]]]><![CDATA[>b]]></text></message></messages>"}));
    // The output empties the batch's news lists, and afterwards the cache holds the header. Code
    // that needs the news after this call must read it from the cache, not from the batch.
    EXPECT_TRUE(batch.m_NewsHeaders.empty());
    EXPECT_TRUE(batch.m_NewsBodies.empty());
    EXPECT_TRUE(cache.Read([](const CacheStores& s) { return s.news.HasHeader(5); }));
    EXPECT_TRUE(host.logged.empty());
}
