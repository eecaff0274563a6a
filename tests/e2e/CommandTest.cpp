// SendCommand through the exported functions: every refusal's text and its log lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Support.h"

using namespace e2e;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Sends commands with no server connection and compares both the returned answer and the lines
// left in the log. The fixture initialises the library in a fresh directory and shuts it down
// after each test, while the test that needs an uninitialised library does without the fixture.
// Most checks read the command log, where an accepted text gives an input line marked [I] followed
// by a result line marked [R]. The last test shuts the library down itself before it reads the
// logs, and TearDown then repeats the call without checking its answer.
class Commands : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Take(Initialize(dir.str().c_str(), 1)), "<null>"); }
    void TearDown() override { Take(UnInitialize()); }
    TempDir dir;
};

struct CommandCase {
    const char* command;
    std::string answer;
    std::string inLine;  // the "I" line, after its time, process and thread
    // The word in angle brackets at the start of the [R] line: "error" for a text refused as a
    // document, "res" for a command that was recognised as one and then answered with a result.
    std::string resultSeverity;
};

TEST(CommandsBeforeInit, AreRefusedWithTheirText) {
    EXPECT_EQ(Take(SendCommand("<command id=\"get_connector_version\"/>")),
              "<error>Библиотека не инициализована. Необходимо выполнить функцию Initialize()</error>");
    // An empty or null text is reported as an empty document even here, so that check comes before
    // the one for initialisation.
    EXPECT_EQ(Take(SendCommand("")), "<error>Error document empty.</error>");
    EXPECT_EQ(Take(SendCommand(nullptr)), "<error>Error document empty.</error>");
}

TEST_F(Commands, EveryRefusalAnswersItsTextAndLogsItsLines) {
    // The rows run from texts that are no usable command to ones that are. Without a <command>
    // root and an id the input is logged as bad_cmd with an <error> answer; with both it is logged
    // as cmd with a <result> answer, even if the id is unknown, as with ping.
    const CommandCase cases[] = {
        {"", "<error>Error document empty.</error>", "<bad_cmd> [I] ", "error"},
        {"<command id=\"x\"", "<error>Error parsing Element.</error>", "<bad_cmd> [I] <command id=\"x\"", "error"},
        {"<commands id=\"connect\"/>",
         "<error>Only &lt;command&gt; tags could be passed to SendCommand function</error>",
         "<bad_cmd> [I] <commands id=\"connect\"/>", "error"},
        {"<?xml version=\"1.0\"?>", "<error>Only &lt;command&gt; tags could be passed to SendCommand function</error>",
         "<bad_cmd> [I] <?xml version=\"1.0\"?>", "error"},
        {"<command name=\"connect\"/>", "<error>Id attribute not found</error>",
         "<bad_cmd> [I] <command name=\"connect\"/>", "error"},
        {"<command id=\"ping\"/>", "<result success=\"false\"><message>Unknown command.</message></result>",
         "<cmd> [I] <command id=\"ping\"/>", "res"},
        // A known command that needs a connection is refused without one.
        {"<command id=\"change_pass\" oldpass=\"a\" newpass=\"b\"/>",
         "<result success=\"false\"><message>Cannot process this command without connection.</message></result>",
         "<cmd> [I] <command id=\"change_pass\" oldpass=\"*\" newpass=\"*\"/>", "res"},
    };
    for (const CommandCase& c : cases) {
        // The log grows through the loop, so each case is checked relative to its length so far.
        // With 3 lines before the call there must be 5 after it, the input at index 3 and the
        // answer at index 4.
        const size_t before = Lines(XdfLog(dir.path())).size();
        EXPECT_EQ(Take(SendCommand(c.command)), c.answer) << c.command;
        const auto xdf = TailsOnce(XdfLog(dir.path()), before + 2);
        ASSERT_EQ(xdf.size(), before + 2) << c.command;
        EXPECT_EQ(xdf[before], c.inLine) << c.command;
        // The logged answer is the very text the caller received, with the same escaping.
        EXPECT_EQ(xdf[before + 1], "<" + c.resultSeverity + "> [R] " + c.answer) << c.command;
    }
}

TEST_F(Commands, CyrillicTextTravelsInUtf8) {
    // The command is logged in Windows-1251 and read back here as UTF-8.
    EXPECT_EQ(Take(SendCommand("<command id=\"ping\" note=\"заявка\"/>")),
              "<result success=\"false\"><message>Unknown command.</message></result>");
    EXPECT_THAT(TailsHaving(XdfLog(dir.path()), "note=\"заявка\""),
                Contains("<cmd> [I] <command id=\"ping\" note=\"заявка\"/>"));
    // A Cyrillic element name gets through the parser: the answer is about the wrong tag, not a
    // parsing error.
    EXPECT_EQ(Take(SendCommand("<команда id=\"1\"/>")),
              "<error>Only &lt;command&gt; tags could be passed to SendCommand function</error>");
}

TEST_F(Commands, AnXmlDeclarationOfUtf8KeepsCyrillicTextReadable) {
    // The text reaches the parser in Windows-1251, whatever the declaration says.
    EXPECT_EQ(Take(SendCommand(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><command id=\"ping\" note=\"ж\"><n>ж</n></command>")),
              "<result success=\"false\"><message>Unknown command.</message></result>");
    // Here the id itself is Cyrillic; it is read as an ordinary id and simply matches no command.
    EXPECT_EQ(Take(SendCommand("<?xml version=\"1.0\"?><command id=\"пинг\"/>")),
              "<result success=\"false\"><message>Unknown command.</message></result>");
    EXPECT_THAT(TailsHaving(XdfLog(dir.path()), "пинг"),
                Contains("<cmd> [I] <?xml version=\"1.0\"?><command id=\"пинг\"/>"));
}

TEST_F(Commands, NestingTooDeepForTheParserIsRefused) {
    std::string deep = "<command id=\"ping\">";
    // None of these tags is closed, yet the expected answer is about depth, so the limit must stop
    // the parser before it reaches the end of the text and misses the closing tags.
    for (int i = 0; i < 200000; ++i) deep += "<a>";
    EXPECT_EQ(Take(SendCommand(deep.c_str())), "<error>Error document too deeply nested.</error>");
    const auto xdf = TailsHaving(XdfLog(dir.path()), "too deeply nested");
    // The next check subtracts 2 from an unsigned size, which would wrap round to a huge index if
    // fewer lines were there, so the test has to stop here.
    ASSERT_GE(xdf.size(), 2u);
    // The refused text is logged whole, not cut: 19 characters of the opening tag and 200000 times
    // 3 more, 600019 in all.
    EXPECT_EQ(xdf[xdf.size() - 2], "<bad_cmd> [I] " + deep);
    EXPECT_EQ(xdf.back(), "<error> [R] <error>Error document too deeply nested.</error>");
}

// Commands that carry secrets in every form a client may send them; none of the
// secret texts may reach either log file.
TEST_F(Commands, NoSecretReachesALogFile) {
    // Every secret starts with SECRET, so one search covers them all, and the suffix tells which
    // form leaked. The forms go past plain elements: repeated elements, CDATA, entities, either
    // quote, no quotes, and texts that break off inside the secret. In the CDATA row with C3 and
    // C4, masking that stopped at the first </password> would leave SECRET-C4 in the log.
    const char* const commands[] = {
        ("<command id=\"connect\"><login>u</login><password>SECRET-A1</password><host>h</host>"
         "<proxy type=\"SOCKS5\" addr=\"p\" port=\"1\" login=\"pl\" password=\"SECRET-A2\"/></command>"),
        "<command id=\"connect\"><password>SECRET-B1</password><password>SECRET-B2</password></command>",
        "<command id=\"connect\"><password><![CDATA[SECRET-C1]]></password></command>",
        "<command id=\"connect\"><password>SECRET-C2 &amp; more</password></command>",
        "<command id=\"connect\"><password><![CDATA[SECRET-C3</password>SECRET-C4]]></password></command>",
        "<command id=\"change_pass\" oldpass=\"SECRET-D1\" newpass='SECRET-D2'/>",
        "<command id=\"authenticate\" pin=\"SECRET-E1\"/>",
        "<command id=\"authenticate\"><pin_holder pin = \"SECRET-E2\"/></command>",
        "<command id=\"set_csp\" password=\"SECRET-F1\"/>",
        "<command id=\"set_csp\"><csp><password>SECRET-F2</password></csp></command>",
        // Refused before they run.
        "<command><password>SECRET-G1</password></command>",
        "<commands id=\"connect\"><password>SECRET-G2</password></commands>",
        "<command id=\"connect\"><password>SECRET-G3</password>",
        "<command id=\"connect\"><password>SECRET-G4",
        "<command id=\"change_pass\" oldpass=\"SECRET-G5\" newpass=\"SECRET-G6",
        "<command id=\"authenticate\" pin=SECRET-G7/>",
        "<command id=\"connect\"><password a=\"1\">SECRET-G8</password></command>",
    };
    // Answers are dropped, as only the logs matter here. Each call must leave two lines, so these
    // 17 commands and one further line make the 35 expected below.
    for (const char* c : commands) Take(SendCommand(c));
    // Shutting down first means that nothing is still being written when the files are read.
    Take(UnInitialize());
    const std::string logs = ReadRaw(XdfLog(dir.path())) + ReadRaw(DspLog(dir.path()));
    EXPECT_THAT(logs, Not(HasSubstr("SECRET"))) << logs;
    // The commands themselves are all logged.
    EXPECT_EQ(Lines(XdfLog(dir.path())).size(), 1 + 2 * std::size(commands));
    // Only the values are replaced; each attribute keeps the kind of quote the client used.
    EXPECT_THAT(Tails(XdfLog(dir.path())),
                Contains("<cmd> [I] <command id=\"change_pass\" oldpass=\"*\" newpass='*'/>"));
    // Masking is limited to the two passwords: the logins, host, address and port stay readable in
    // the same line.
    EXPECT_THAT(Tails(XdfLog(dir.path())),
                Contains("<cmd> [I] <command id=\"connect\"><login>u</login><password>*</password><host>h</host>"
                         "<proxy type=\"SOCKS5\" addr=\"p\" port=\"1\" login=\"pl\" password=\"*\"/></command>"));
}

}  // namespace
