// The service commands: registered as needing a ready connection; get_server_id and
// get_servtime_difference answer from the session record and the cache; server_status
// and get_markets post their request to the WorkUp thread, and fail with a text when
// the request cannot be queued.
#include <gtest/gtest.h>

#include <string>

#include "api/CommandRegistry.h"
#include "cache/stores/TSCache.h"
#include "commands/ServiceCommands.h"
#include "dispatcher/PostedCommands.h"
#include "dispatcher/SrvDsp.h"
#include "platform/ThreadMessageQueue.h"

using namespace qxa;

namespace {

struct Rig {
    xclog::Logger logger;
    CSrvDsp dsp{logger};
    TiXmlElement command{"command"};
    std::string output;
};

TEST(ServiceCommands, AreRefusedBeforeTheConnectionIsReady) {
    Rig rig;
    CommandRegistry registry(rig.dsp);
    RegisterCommands(registry, rig.dsp);
    ASSERT_FALSE(rig.dsp.IsReady());
    for (const char* id : {"server_status", "get_markets", "get_server_id", "get_servtime_difference"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(registry.Find(id).flags, kNeedsReady);
        rig.command.SetAttribute("id", id);
        std::string result;
        EXPECT_FALSE(registry.Dispatch(id, rig.command, result));
        EXPECT_EQ(result,
                  std::string("<result success=\"false\"><message>") + kNeedsConnectionText + "</message></result>");
    }
    ClientMessage m;
    EXPECT_FALSE(rig.dsp.Queue().Pop(m));
}

TEST(GetServerId, SendsTheServerIdTheStatusCarries) {
    for (const uint8_t id : {uint8_t{0}, uint8_t{3}, uint8_t{255}}) {
        Rig rig;
        rig.dsp.SessionRecord().serverId = id;
        EXPECT_TRUE(GetServerIdCommand(rig.dsp, rig.command, rig.output));
        EXPECT_EQ(rig.output, "");
        ClientMessage m;
        ASSERT_TRUE(rig.dsp.Queue().Pop(m));
        EXPECT_EQ(m.text, "<current_server id=\"" + std::to_string(unsigned{id}) + "\"/>");
        EXPECT_EQ(m.kind, 0);
    }
}

// Without a session the time request is not made; the answer is the difference
// measured last, in whole seconds rounded half away from zero.
TEST(GetServerTimeDifference, AnswersTheLastDifferenceInWholeSeconds) {
    struct Row {
        bool sampled;
        int32_t tenths;
        const char* output;
    };
    for (const Row& r :
         {Row{false, 0, "diff=\"0\""}, Row{true, 0, "diff=\"0\""}, Row{true, 24, "diff=\"2\""},
          Row{true, 25, "diff=\"3\""}, Row{true, -25, "diff=\"-3\""}, Row{true, -36001, "diff=\"-3600\""}}) {
        Rig rig;
        if (r.sampled) rig.dsp.Cache().Write([&](CacheStores& s) { return s.session.SetServerTimeDiff(r.tenths); });
        EXPECT_TRUE(GetServerTimeDifferenceCommand(rig.dsp, rig.command, rig.output));
        EXPECT_EQ(rig.output, r.output) << r.tenths;
    }
}

TEST(PostingCommands, QueueTheirRequestForTheWorkUpThread) {
    struct Row {
        CommandHandler handler;
        uint32_t id;
    };
    for (const Row& r : {Row{&ServerStatusCommand, MYMSG_SERVSTATUS}, Row{&GetMarketsCommand, GETMARKETS}}) {
        Rig rig;
        platform::ThreadMessageQueue queue;  // this thread's, standing in for the WorkUp thread's
        rig.dsp.Posted().SetTargetThread(queue.OwnerThreadId());
        EXPECT_TRUE(r.handler(rig.dsp, rig.command, rig.output));
        EXPECT_EQ(rig.output, "");
        platform::ThreadMessage m;
        ASSERT_TRUE(queue.Take(m));
        EXPECT_EQ(m.id, r.id);
        EXPECT_EQ(m.lParam, 0);
        EXPECT_FALSE(queue.Take(m));
    }
}

// The answer would never come: the command says so instead of succeeding.
TEST(PostingCommands, FailWithATextWhenTheRequestCannotBeQueued) {
    for (const CommandHandler handler : {&ServerStatusCommand, &GetMarketsCommand}) {
        Rig rig;
        ASSERT_EQ(rig.dsp.Posted().TargetThread(), 0u);
        EXPECT_FALSE(handler(rig.dsp, rig.command, rig.output));
        EXPECT_EQ(rig.output, kRequestNotQueuedText);
    }
}

}  // namespace
