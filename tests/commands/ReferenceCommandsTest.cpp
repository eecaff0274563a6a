/*
 * Checks that get_connector_version can be dispatched while the dispatcher is not ready, because
 * it is registered with no flags. The direct result only reports success; the version itself
 * arrives as a separate client message of kind 0, and it must be the only one queued.
 */
#include <gtest/gtest.h>

#include "api/CommandRegistry.h"
#include "commands/ReferenceCommands.h"
#include "dispatcher/SrvDsp.h"

using namespace qxa;

namespace {

TEST(GetConnectorVersion, IsAllowedWithoutAConnectionAndQueuesTheVersion) {
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    CommandRegistry registry(dsp);
    RegisterCommands(registry, dsp);
    ASSERT_FALSE(dsp.IsReady());
    EXPECT_EQ(registry.Find("get_connector_version").flags, 0u);

    TiXmlElement element("command");
    element.SetAttribute("id", "get_connector_version");
    std::string result;
    EXPECT_TRUE(registry.Dispatch("get_connector_version", element, result));
    EXPECT_EQ(result, "<result success=\"true\"/>");

    ClientMessage m;
    ASSERT_TRUE(dsp.Queue().Pop(m));
    EXPECT_EQ(m.text, "<connector_version>6.19.2.21.8</connector_version>");
    EXPECT_EQ(m.kind, 0);
    EXPECT_TRUE(dsp.Queue().IsEmpty());
}

}  // namespace
