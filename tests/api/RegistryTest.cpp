/*
 * Checks the exact text a command gets back for each way it can end. The small handlers below
 * succeed, refuse or throw; the fixture registers them in an initialised application object, sends
 * commands through SendCommand and, for the table of outcomes, reads the traffic log after each
 * call. The CommandRegistryTable tests build a registry over a bare dispatcher instead, so
 * registration, lookup and refusal are seen without Initialize. The ParseCommandText tests call
 * the parser alone, whose refusals are exceptions and not answers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "Support.h"
#include "api/QXmlAccessDLLApp.h"
#include "common/TextBoundary.h"
#include "support/TakeText.h"

using namespace qxa;

using namespace apitest;

namespace {

std::string Take(char* answer) { return support::TakeText(answer, FreeClientString); }

// On success the text is placed inside the result tag as it stands, so a handler writes finished
// attributes, quotes included: this one gives <result success="true" transactionid="7"/>.
bool SucceedWithAttribute(CommandContext&, TiXmlElement&, std::string& out) {
    out = "transactionid=\"7\"";
    return true;
}
bool SucceedEmpty(CommandContext&, TiXmlElement&, std::string&) { return true; }
// On failure the text becomes the message element and is escaped on the way, so a handler writes
// it raw: "<" arrives as "&lt;" and "&" as "&amp;".
bool FailWithText(CommandContext&, TiXmlElement&, std::string& out) {
    out = "price < step & more";
    return false;
}
bool FailEmpty(CommandContext&, TiXmlElement&, std::string&) { return false; }
// A runtime_error is answered like a plain refusal, with its text as the message; an empty text
// leaves the message element out.
bool ThrowRuntime(CommandContext&, TiXmlElement&, std::string&) { throw std::runtime_error("lost \"it\""); }
bool ThrowRuntimeEmpty(CommandContext&, TiXmlElement&, std::string&) { throw std::runtime_error(""); }
// std::invalid_argument derives from std::logic_error, so it has to be told apart before the more
// general type. It is answered with its bare text, while the logic_error below gets the "Exception
// in SendCommand: " prefix.
bool ThrowInvalid(CommandContext&, TiXmlElement&, std::string&) { throw std::invalid_argument("bad <arg>"); }
bool ThrowLogic(CommandContext&, TiXmlElement&, std::string&) { throw std::logic_error("boom"); }
// An int matches no handler for std::exception, so this answer can come only from a catch of
// everything.
bool ThrowOther(CommandContext&, TiXmlElement&, std::string&) { throw 42; }
// Echoes what it was given, to show the element and the context arrive.
CommandContext* g_seenContext = nullptr;
// The command needs an id attribute, and a client element, if there is one, needs text: both are
// read as C strings, and a null pointer must not be joined to a std::string.
bool Echo(CommandContext& context, TiXmlElement& command, std::string& out) {
    g_seenContext = &context;
    const TiXmlElement* child = command.FirstChildElement("client");
    out = std::string("id=\"") + command.Attribute("id") + "\" client=\"" + (child ? child->GetText() : "") + "\"";
    return true;
}

// One row: the command to register and the answer expected. resultSeverity is the tag the traffic
// log puts before that answer, "res" for a result and "error" for a bare error.
struct DispatchCase {
    const char* id;
    CommandHandler handler;
    uint32_t flags;
    std::string answer;
    const char* resultSeverity;
};

// Each test gets its own application and directory. UnInitialize runs in TearDown, before either
// member is destroyed; dir is declared last and so would go first.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        app.InitInstance();
        ASSERT_EQ(Take(app.Initialize(dir.str().c_str(), 1)), "<null>");
    }
    void TearDown() override { Take(app.UnInitialize()); }
    CQXmlAccessDLLApp app;
    TempDir dir;
};

TEST_F(Registry, HandlerOutcomesBecomeResultTexts) {
    // The last row pairs a handler that succeeds with kNeedsReady. Nothing has connected, so its
    // refusal comes from the flag and not from the handler.
    const DispatchCase cases[] = {
        {"t_attr", &SucceedWithAttribute, 0, "<result success=\"true\" transactionid=\"7\"/>", "res"},
        {"t_empty", &SucceedEmpty, 0, "<result success=\"true\"/>", "res"},
        {"t_false", &FailWithText, 0,
         "<result success=\"false\"><message>price &lt; step &amp; more</message></result>", "res"},
        {"t_false_empty", &FailEmpty, 0, "<result success=\"false\"/>", "res"},
        {"t_runtime", &ThrowRuntime, 0, "<result success=\"false\"><message>lost &quot;it&quot;</message></result>",
         "res"},
        {"t_runtime_empty", &ThrowRuntimeEmpty, 0, "<result success=\"false\"/>", "res"},
        {"t_invalid", &ThrowInvalid, 0, "<error>bad &lt;arg&gt;</error>", "error"},
        {"t_logic", &ThrowLogic, 0, "<error>Exception in SendCommand: boom</error>", "error"},
        {"t_other", &ThrowOther, 0, "<error>Exception in SendCommand: non-standard exception</error>", "error"},
        {"t_ready", &SucceedEmpty, kNeedsReady,
         "<result success=\"false\"><message>Cannot process this command without connection.</message></result>",
         "res"},
    };
    for (const DispatchCase& c : cases)
        ASSERT_TRUE(app.Registry().Register(c.id, app.Dispatcher(), c.handler, c.flags)) << c.id;
    for (const DispatchCase& c : cases) {
        const std::string command = std::string("<command id=\"") + c.id + "\"/>";
        EXPECT_EQ(Take(app.SendCommand(command.c_str())), c.answer) << c.id;
        const auto xdf = Tails(XdfLog(dir.path()));
        // With fewer than two lines the unsigned size() - 2 below would wrap round to a huge
        // index, hence an ASSERT and not an EXPECT.
        ASSERT_GE(xdf.size(), 2u);
        // The command is logged before its answer, so after each call the last two lines belong to
        // that call.
        EXPECT_EQ(xdf[xdf.size() - 2], "<cmd> [I] " + command) << c.id;
        EXPECT_EQ(xdf.back(), std::string("<") + c.resultSeverity + "> [R] " + c.answer) << c.id;
    }
}

TEST_F(Registry, HandlerGetsTheDispatchersContextAndTheElement) {
    ASSERT_TRUE(app.Registry().Register("echo", app.Dispatcher(), &Echo, 0));
    EXPECT_EQ(Take(app.SendCommand("<command id=\"echo\"><client>Клиент</client></command>")),
              "<result success=\"true\" id=\"echo\" client=\"Клиент\"/>");
    // Echo kept the address it was given. The cast makes both sides pointers to the same base
    // class, so the comparison shows the handler works on the dispatcher itself and not on a copy.
    EXPECT_EQ(g_seenContext, static_cast<CommandContext*>(&app.Dispatcher()));
}

TEST(CommandRegistryTable, RegisterUnregisterFind) {
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    CommandRegistry registry(dsp);
    // A null handler is refused and does not take the id: the next call can still register "a".
    EXPECT_FALSE(registry.Register("a", dsp, nullptr, 0));
    EXPECT_TRUE(registry.Register("a", dsp, &SucceedEmpty, 0));
    // A second registration of a taken id changes nothing. The lookups below still find
    // SucceedEmpty with flags 0, not FailEmpty with 1.
    EXPECT_FALSE(registry.Register("a", dsp, &FailEmpty, 1));
    EXPECT_EQ(registry.Find("a").handler, &SucceedEmpty);
    EXPECT_EQ(registry.Find("a").flags, 0u);
    // Find reports an unknown id by throwing, so reaching the line after it is the failure.
    try {
        registry.Find("A");
        ADD_FAILURE() << "ids are compared exactly";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unknown command.");
    }
    EXPECT_TRUE(registry.Unregister("a"));
    EXPECT_FALSE(registry.Unregister("a"));
    EXPECT_EQ(registry.Size(), 0u);
}

TEST(CommandRegistryTable, NoCommandIsRegisteredWithoutItsHandler) {
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    CommandRegistry registry(dsp);
    RegisterCommands(registry, dsp);
    std::string result;
    TiXmlElement element("command");
    // Dispatch goes by the id it is passed: the element here has no id attribute at all.
    EXPECT_FALSE(registry.Dispatch("ping", element, result));
    EXPECT_EQ(result, "<result success=\"false\"><message>Unknown command.</message></result>");
    // These commands have their handlers: without a connection they are
    // refused as not ready, not as unknown.
    for (const char* id : {"get_mc_portfolio", "get_max_buy_sell_tplus", "get_united_equity", "get_united_go",
                           "get_portfolio_mct", "change_pass"}) {
        result.clear();
        EXPECT_FALSE(registry.Dispatch(id, element, result)) << id;
        EXPECT_EQ(result.find("Unknown command."), std::string::npos) << id << ": " << result;
    }
}

TEST(ParseCommandText, KeepsTheParsedDocument) {
    // The element points into the parsed document, so the result has to keep that document alive
    // after ParseCommand returns; the reads below depend on it.
    ParsedCommand parsed = ParseCommand("<command id=\"neworder\"><price>1.5</price></command>");
    EXPECT_EQ(parsed.id, "neworder");
    ASSERT_NE(parsed.element, nullptr);
    EXPECT_EQ(parsed.element->ValueStr(), "command");
    ASSERT_NE(parsed.element->FirstChildElement("price"), nullptr);
    EXPECT_STREQ(parsed.element->FirstChildElement("price")->GetText(), "1.5");
}

TEST(ParseCommandText, RefusalsAreInvalidArguments) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "Error document empty."},
        {"<!-- only a comment -->", "Only <command> tags could be passed to SendCommand function"},
        {"<Command id=\"x\"/>", "Only <command> tags could be passed to SendCommand function"},
        {"<command ID=\"x\"/>", "Id attribute not found"},
    };
    // Each text must throw. Only invalid_argument is caught here, so another exception type would
    // fail the test too.
    for (const auto& [text, message] : cases) {
        try {
            ParseCommand(text);
            ADD_FAILURE() << text;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), message) << text;
        }
    }
}

}  // namespace
