// get_forts_positions and get_client_limits: the clients they refuse, what they
// queue for the WorkUp thread, and that they need a ready connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/CommandRegistry.h"
#include "cache/ops/ClientOps.h"
#include "cache/stores/TSCache.h"
#include "commands/PositionCommands.h"
#include "commands/ServiceCommands.h"
#include "dispatcher/SrvDsp.h"
#include "support/AccountRecords.h"
#include "FakeContext.h"

using namespace qxa;

namespace {

// The cache holds a single client, id 42 under the code C42, and the fake context borrows a
// pointer to it, so both must live as long as the handlers run. The constructor body fills the
// cache after every member has been built.
struct Rig {
    Rig() {
        cache.Write([](CacheStores& s) { PutClient(s, accounttest::Client(42, "C42")); });
        context.cache = &cache;
    }
    // A null client leaves the attribute out altogether, which the handlers tell apart from an
    // empty one. The output is cleared before each run so that an earlier text cannot satisfy a
    // later check, while the calls recorded in the context pile up over the runs.
    bool Run(bool (*handler)(CommandContext&, TiXmlElement&, std::string&), const char* client) {
        TiXmlElement command("command");
        if (client) command.SetAttribute("client", client);
        output.clear();
        return handler(context, command, output);
    }
    CTSCache cache{nullptr};
    cmdtest::FakeContext context;
    std::string output;
};

TEST(PositionCommands, RefuseClientsTheCacheDoesNotHold) {
    struct Case {
        bool (*handler)(CommandContext&, TiXmlElement&, std::string&);
        const char* client;  // null: no attribute
        const char* message;
    };
    // Both commands refuse an empty code, but with different texts. A missing attribute appears
    // here for the limits only, since the positions command accepts it.
    const Case cases[] = {
        {&GetFortsPositionsCommand, "", "Unknown client specified."},
        {&GetFortsPositionsCommand, "NOPE", "Unknown client specified."},
        // A longer code names no client, not the one of its first twelve characters.
        {&GetFortsPositionsCommand, "C42456789012X", "Unknown client specified."},
        {&GetClientLimitsCommand, nullptr, "Client not specified."},
        {&GetClientLimitsCommand, "", "Client not specified."},
        {&GetClientLimitsCommand, "NOPE", "Wrong client specified"},
    };
    for (const Case& k : cases) {
        Rig rig;
        EXPECT_FALSE(rig.Run(k.handler, k.client)) << (k.client ? k.client : "(none)");
        EXPECT_EQ(rig.output, k.message);
        // A refusal has to come before the handler asks the context for anything, not only before
        // the post.
        EXPECT_TRUE(rig.context.calls.empty());
    }
}

TEST(PositionCommands, QueueTheirRequestsForTheWorkUpThread) {
    Rig rig;
    EXPECT_TRUE(rig.Run(&GetFortsPositionsCommand, "C42"));
    EXPECT_TRUE(rig.Run(&GetFortsPositionsCommand, nullptr));
    EXPECT_TRUE(rig.Run(&GetClientLimitsCommand, "C42"));
    // The positions command hands over the client's code first and then posts 1077 with 0; with no
    // client named the code is empty. The limits command makes one call and posts the client's id,
    // 42, in the message itself.
    EXPECT_EQ(rig.context.calls,
              (std::vector<std::string>{"positions C42", "post 1077 0", "positions ", "post 1077 0", "post 1078 42"}));
    // A request that cannot be queued is not reported as sent.
    rig.context.postAccepted = false;
    EXPECT_FALSE(rig.Run(&GetClientLimitsCommand, "C42"));
    EXPECT_EQ(rig.output, kRequestNotQueuedText);
    EXPECT_FALSE(rig.Run(&GetFortsPositionsCommand, nullptr));
    EXPECT_EQ(rig.output, kRequestNotQueuedText);
}

TEST(PositionCommands, AreRegisteredAndNeedAReadyConnection) {
    xclog::Logger logger;
    CSrvDsp dsp{logger};
    CommandRegistry registry(dsp);
    RegisterCommands(registry, dsp);
    for (const char* id : {"get_forts_positions", "get_client_limits"}) {
        SCOPED_TRACE(id);
        // The whole flag word is compared, so an extra flag fails as well.
        EXPECT_EQ(registry.Find(id).flags, kNeedsReady);
        EXPECT_NE(registry.Find(id).handler, nullptr);
    }
}

}  // namespace
