// Outside text in answers and log lines, through the exported functions: control
// characters XML forbids never reach an answer, and no text starts a log line.
#include <sys/types.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "Support.h"

using namespace e2e;
using ::testing::HasSubstr;

namespace {

// Whether every byte is one XML 1.0 allows: of the controls below 0x20 only TAB, LF and CR.
bool HasOnlyXmlCharacters(const std::string& text) {
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') return false;
    }
    return true;
}

struct ServiceInfoCase {
    const char* name;
    const char* request;
    const char* answer;
};

void PrintTo(const ServiceInfoCase& c, std::ostream* out) { *out << c.name; }

// GetServiceInfo answers once per 5 s of a process: one case per test.
class ServiceInfoControls : public ::testing::TestWithParam<ServiceInfoCase> {};

TEST_P(ServiceInfoControls, AnswerWellFormed) {
    unsigned char* answer = nullptr;
    EXPECT_EQ(GetServiceInfo(reinterpret_cast<const unsigned char*>(GetParam().request), &answer), 3);
    const std::string text = Take(reinterpret_cast<char*>(answer));
    EXPECT_EQ(text, GetParam().answer);
    EXPECT_TRUE(HasOnlyXmlCharacters(text)) << text;
}

INSTANTIATE_TEST_SUITE_P(
    SafeText, ServiceInfoControls,
    ::testing::Values(ServiceInfoCase{"raw_0x01", "<request><value>\x01</value></request>",
                                      "<error>Unknown parameter \"?\"</error>"},
                      ServiceInfoCase{"raw_escape_sequence", "<request><value>\x1b[2J\x7f</value></request>",
                                      "<error>Unknown parameter \"?[2J\x7f\"</error>"},
                      ServiceInfoCase{"character_references", "<request><value>a&#1;b&#x1F;c&#8;</value></request>",
                                      "<error>Unknown parameter \"a?b?c?\"</error>"},
                      ServiceInfoCase{"markup_and_controls", "<request><value>&lt;x&#11;/&gt;&#12;</value></request>",
                                      "<error>Unknown parameter \"&lt;x?/&gt;?\"</error>"}),
    [](const ::testing::TestParamInfo<ServiceInfoCase>& param) { return std::string(param.param.name); });

struct InitCase {
    const char* name;
    std::function<std::string(const std::string& path)> call;
};

// A log directory whose name holds control characters, where the log file cannot be
// opened: the failure names the path, which reaches the answer with '?' for them.
TEST(SafeText, AnInitializeErrorWithControlCharactersInThePathIsWellFormed) {
    const InitCase cases[] = {
        {"Initialize", [](const std::string& path) { return Take(Initialize(path.c_str(), 2)); }},
        {"InitializeEx, raw",
         [](const std::string& path) {
             return Take(InitializeEx(("<init log_path=\"" + path + "\" log_level=\"2\"/>").c_str()));
         }},
        {"InitializeEx, character references",
         [](const std::string& path) {
             std::string referenced;
             for (const char c : path) {
                 if (c == '\x01')
                     referenced += "&#1;";
                 else if (c == '\x1b')
                     referenced += "&#x1b;";
                 else
                     referenced += c;
             }
             return Take(InitializeEx(("<init log_path=\"" + referenced + "\" log_level=\"2\"/>").c_str()));
         }},
    };
    TempDir base;
    const fs::path blocked = base.path() / "log\x01\x1b[31m";
    fs::create_directories(DspLog(blocked));
    const std::string shown = (base.path() / "log??[31m").string();
    for (const InitCase& c : cases) {
        const std::string answer = c.call(blocked.string());
        EXPECT_EQ(answer, InitError("Failed to open file for writing &quot;" + DspLog(shown).string() +
                                    "&quot;: Is a directory"))
            << c.name;
        EXPECT_TRUE(HasOnlyXmlCharacters(answer)) << c.name;
    }
    EXPECT_EQ(Take(UnInitialize()), "<error>Библиотека не инициализирована</error>");
}

std::string Padded(unsigned value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04u", value);
    return buf;
}

struct ForgeCase {
    std::string command;
    std::string logged;  // how the "I" line shows it
};

// Each command carries a line break followed by a record in the library's own
// layout, with this process's and this thread's ids: were it written as it comes, it
// would be a line of its own that nothing tells from a real one.
TEST(SafeText, ALineBreakInACommandForgesNoLogLine) {
    const std::string forged = "153000.000000 [" + Padded(static_cast<unsigned>(getpid())) + "] [" +
                               Padded(static_cast<unsigned>(gettid())) + "] <cmd> [I] <command id=\"forged\"/>";
    const ForgeCase cases[] = {
        // A character reference is logged as written: no line break reaches the log.
        {"<command id=\"x\" a=\"1&#10;" + forged + "\"/>", "<command id=\"x\" a=\"1&#10;" + forged + "\"/>"},
        {"<command id=\"x\" a=\"1\n" + forged + "\"/>", "<command id=\"x\" a=\"1\\n" + forged + "\"/>"},
        {"<command id=\"x\" a=\"1\r\n" + forged + "\"/>", "<command id=\"x\" a=\"1\\r\\n" + forged + "\"/>"},
        {"<command id=\"x\" a=\"1\r" + forged + "\"/>", "<command id=\"x\" a=\"1\\r" + forged + "\"/>"},
        {"<command\n id=\"x\">\n  <n>1</n>\n</command>", "<command\\n id=\"x\">\\n  <n>1</n>\\n</command>"},
        {"<command id=\"x\"/><!--\n" + forged + "-->", "<command id=\"x\"/><!--\\n" + forged + "-->"},
        {"<command id=\"x\"/>\n" + forged, "<command id=\"x\"/>\\n" + forged},
        {"<command id=\"x\"\n" + forged, "<command id=\"x\"\\n" + forged},  // refused: not well-formed
    };
    TempDir dir;
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 3)), "<null>");
    for (const ForgeCase& c : cases) {
        const size_t before = Lines(XdfLog(dir.path())).size();
        const std::string answer = Take(SendCommand(c.command.c_str()));
        const auto xdf = TailsOnce(XdfLog(dir.path()), before + 2);
        // The command's line and the result's line, nothing more.
        ASSERT_EQ(xdf.size(), before + 2) << c.command;
        EXPECT_THAT(xdf[before], HasSubstr("> [I] " + c.logged)) << c.command;
        EXPECT_THAT(xdf[before + 1], HasSubstr("> [R] ")) << c.command;
        EXPECT_TRUE(HasOnlyXmlCharacters(answer)) << answer;
    }
    // A request logged whole in the general log.
    const size_t before = Lines(DspLog(dir.path())).size();
    EXPECT_EQ(Take(InitializeEx(("<init log_path=\"x\n" + forged + "\" log_level=\"3\"/>").c_str())),
              InitError("Библиотека уже инициализирована"));
    const auto dsp = LinesOnce(DspLog(dir.path()), before + 1);
    ASSERT_EQ(dsp.size(), before + 1);
    EXPECT_THAT(dsp[before], HasSubstr("[<init log_path=\"x\\n" + forged + "\" log_level=\"3\"/>]"));
    ASSERT_EQ(Take(UnInitialize()), "<null>");

    for (const fs::path& file : {XdfLog(dir.path()), DspLog(dir.path())})
        for (const std::string& line : Lines(file)) EXPECT_NE(line.rfind(forged, 0), 0u) << file << ": " << line;
}

}  // namespace
