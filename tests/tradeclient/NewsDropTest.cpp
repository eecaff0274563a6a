// A news item dropped at its bounds while one reply is read stays dropped in
// the replies after it, up to its last part; then its id starts a new item.
// Each reply's bodies are joined in the news store as the output joins them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FakeEventHost.h"
#include "testserver/EventEncoders.h"
#include "tradeclient/events/EventDispatch.h"
#include "transport/NetStat.h"
#include "transport/SocketStream.h"

using namespace qxa;

namespace {

using Bytes = std::vector<uint8_t>;

// Replies read one after the other over one cache, as one session reads them.
struct Session {
    CSocketStream stream;
    testsupport::FakeEventHost host{stream};

    // The complete bodies the reply's parts make, as text.
    std::vector<std::string> Reply(const Bytes& events) {
        EXPECT_TRUE(stream.SetExternalData(events.data(), static_cast<uint32_t>(events.size())));
        CRQStat stat;
        CMainData batch;
        CEventLoop loop(stream, host, stat, batch);
        loop.Run();
        std::vector<std::string> drops;
        host.cache.Write([&](CacheStores& s) { s.news.MergeBodies(batch.m_NewsBodies, drops); });
        std::vector<std::string> texts;
        for (const CNewsBody& body : batch.m_NewsBodies) texts.emplace_back(body.data.begin(), body.data.end());
        return texts;
    }
    size_t Pending() {
        return host.cache.Read([](const CacheStores& s) { return s.news.PendingCount(); });
    }
};

Bytes Parts(uint32_t id, uint32_t count, uint8_t byte) {
    Bytes events;
    for (uint32_t i = 0; i < count; ++i) {
        const auto part = testserver::EncodeNewsBodyPart(id, {byte}, 0);
        events.insert(events.end(), part.begin(), part.end());
    }
    return events;
}

Bytes LastPart(uint32_t id, uint8_t byte) {
    return testserver::EncodeNewsBodyPart(id, {byte}, testserver::kNewsLastPart);
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

constexpr uint32_t kPastBound = CNewsBody::kMaxParts + 3;

TEST(NewsDrop, ATailInTheNextReplyIsNoWholeItem) {
    Session session;
    // Parts kept from an earlier reply go with the item.
    EXPECT_TRUE(session.Reply(Parts(5, 2, 'a')).empty());
    EXPECT_EQ(session.Pending(), 1u);
    EXPECT_TRUE(session.Reply(Parts(5, kPastBound, 'p')).empty());
    EXPECT_EQ(session.Pending(), 0u);
    EXPECT_TRUE(session.Reply(Join({Parts(5, 3, 'q'), Parts(6, 1, 'x')})).empty());
    // Its last part ends the item: nothing of it is delivered.
    EXPECT_EQ(session.Reply(Join({LastPart(5, 'Z'), LastPart(6, 'y')})), std::vector<std::string>{"xy"});
    // The id comes again whole: a new item.
    EXPECT_EQ(session.Reply(Join({Parts(5, 1, 'N'), LastPart(5, 'w')})), std::vector<std::string>{"Nw"});
    EXPECT_EQ(session.Pending(), 0u);
}

TEST(NewsDrop, ALastPartInTheSameReplyEndsTheDropThere) {
    Session session;
    // The tail comes within the reply that dropped it; a new item of the id follows in it.
    EXPECT_EQ(session.Reply(Join({Parts(7, kPastBound, 'p'), LastPart(7, 'Z'), LastPart(7, 'n')})),
              std::vector<std::string>{"n"});
    EXPECT_EQ(session.Reply(LastPart(7, 'm')), std::vector<std::string>{"m"});
    // The part that passes the bound is the last one.
    EXPECT_EQ(session.Reply(Join({Parts(8, CNewsBody::kMaxParts, 'p'), LastPart(8, 'Z')})), std::vector<std::string>{});
    EXPECT_EQ(session.Reply(LastPart(8, 'k')), std::vector<std::string>{"k"});
}

}  // namespace
