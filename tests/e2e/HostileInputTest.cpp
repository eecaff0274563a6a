// Hostile text through the exported functions: nothing crashes the host, nothing
// holds it for long, and no secret reaches a log file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>

#include "Support.h"
#include "support/CpuTime.h"

using namespace e2e;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The sanitizer and unoptimised builds run the same work many times slower: they
// check the same shapes in a smaller size, against a longer time. An optimised build
// answers every shape within 2 s of processor time; the bound is on the processor time
// the process used, which the other tests (ctest -j) and a loaded machine do not add
// to. Work that grows with the square of these sizes would still take minutes of it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__OPTIMIZE__)
constexpr auto kAnswerTime = std::chrono::seconds(20);
constexpr size_t kParsedSize = 2 * 1024 * 1024;
#else
constexpr auto kAnswerTime = std::chrono::seconds(15);
constexpr size_t kParsedSize = 16 * 1024 * 1024;
#endif
constexpr size_t k16MB = 16 * 1024 * 1024;
// A call that waits rather than works is bounded by the wall clock, with room for a
// loaded machine.
constexpr auto kHeldTime = std::chrono::seconds(60);

// Runs the call and checks both bounds.
template <class Call>
auto Timed(const std::string& what, Call call) {
    const testsupport::CpuStopwatch work;
    const auto start = std::chrono::steady_clock::now();
    auto answer = call();
    const auto took = std::chrono::steady_clock::now() - start;
    const auto worked = work.Elapsed();
    EXPECT_LT(worked, kAnswerTime) << what;
    EXPECT_LT(took, kHeldTime) << what;
    std::cout << what << ": " << std::chrono::duration_cast<std::chrono::milliseconds>(worked).count()
              << " ms of work, " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
    return answer;
}

std::string Repeat(const std::string& piece, size_t count) {
    std::string out;
    out.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i) out += piece;
    return out;
}

// The parser's reading takes the quote into the entity, so every <a> below is a level.
std::string EntityHiddenNesting(const std::string& open) {
    return open + " a=\"&#x\" x41;\">" + Repeat("<a>", 50000) + Repeat("</a>", 50000);
}

std::string ManyAttributes(const std::string& open, size_t count) {
    std::string out = open;
    for (size_t i = 0; i < count; ++i) out += " a" + std::to_string(i) + "=\"1\"";
    return out + "/>";
}

// Pieces up to the size between an opening and a closing text.
std::string Fill(const std::string& open, const std::string& piece, const std::string& close,
                 size_t size = kParsedSize) {
    return open + Repeat(piece, (size - open.size() - close.size()) / piece.size()) + close;
}

std::string WideElements(size_t attributes) {
    std::string element = "<e";
    for (size_t i = 0; i < attributes; ++i) element += " a" + std::to_string(i) + "=\"1\"";
    return element + "/>";
}

std::string TooDeep() { return "Error document too deeply nested."; }
std::string TooManyAttributes() { return "Error element has too many attributes."; }
std::string TooLong() { return "Error name, value or text too long."; }

struct RefusalCase {
    const char* what;
    std::string text;
    std::string error;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.what; }

class HostileCommands : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Take(Initialize(dir.str().c_str(), 3)), "<null>"); }
    void TearDown() override { Take(UnInitialize()); }

    static std::string TimedSend(const std::string& text) {
        return Timed(text.substr(0, 60) + " [" + std::to_string(text.size()) + " bytes]",
                     [&] { return Send(text.c_str()); });
    }
    static std::string Send(const char* text) { return Take(SendCommand(text)); }

    TempDir dir;
};

struct BigRefusalCase {
    const char* what;
    std::string (*text)();
    std::string (*error)();
};

void PrintTo(const BigRefusalCase& c, std::ostream* out) { *out << c.what; }

// Each takes seconds to build and send on a loaded machine: one case per test.
class HostileRefusals : public HostileCommands, public ::testing::WithParamInterface<BigRefusalCase> {};

TEST_P(HostileRefusals, DeepWideAndLongTextsAreRefusedAtOnce) {
    const BigRefusalCase& c = GetParam();
    EXPECT_EQ(TimedSend(c.text()), "<error>" + c.error() + "</error>") << c.what;
    // The refusal leaves its error line in the general log.
    size_t refusals = 0;
    for (const std::string& line : TailsHaving(DspLog(dir.path()), "XML text refused before parsing"))
        if (line.find("XML text refused before parsing") != std::string::npos) ++refusals;
    EXPECT_EQ(refusals, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HostileRefusals,
    ::testing::Values(
        BigRefusalCase{"EntityHidesAQuote", [] { return EntityHiddenNesting("<command id='get_connector_version'"); },
                       &TooDeep},
        BigRefusalCase{"NestingInACommentLookingAttribute",
                       [] { return "<command id=\"x\" a='<!--'>" + Repeat("<a b='-->'>", 50000); }, &TooDeep},
        BigRefusalCase{
            "SixteenMBAtTheNestingBound",
            [] { return Fill("<command id=\"x\">", Repeat("<a>", 98) + Repeat("</a>", 98), "</command>", k16MB); },
            &TooDeep},
        BigRefusalCase{"OneElementWith80000Attributes", [] { return ManyAttributes("<command id=\"x\"", 80000); },
                       &TooManyAttributes},
        BigRefusalCase{"SixteenMBOfAttributes", [] { return ManyAttributes("<command id=\"x\"", 1300000); },
                       &TooManyAttributes},
        BigRefusalCase{"SixteenMBOfOneText", [] { return Fill("<command id=\"x\"><t>", "x", "</t></command>", k16MB); },
                       &TooLong},
        BigRefusalCase{"SixteenMBOfOneValue", [] { return Fill("<command id=\"x\" v=\"", "x", "\"/>", k16MB); },
                       &TooLong},
        BigRefusalCase{"SixteenMBOfOneName", [] { return Fill("<command id=\"x\"><t", "x", "/></command>", k16MB); },
                       &TooLong}),
    [](const auto& param) { return std::string(param.param.what); });

std::string ManySecuritiesSubscribe() {
    std::string subscribe = "<command id=\"subscribe\"><quotations>";
    for (int i = 0; i < 100000; ++i)
        subscribe += "<security><board>TQBR</board><seccode>S" + std::to_string(i) + "</seccode></security>";
    return subscribe + "</quotations></command>";
}

struct BigTextCase {
    const char* what;
    std::string (*text)();
};

void PrintTo(const BigTextCase& c, std::ostream* out) { *out << c.what; }

// Each takes seconds on a loaded machine: one case per test.
class HostileBigTexts : public HostileCommands, public ::testing::WithParamInterface<BigTextCase> {};

TEST_P(HostileBigTexts, WithinTheBoundsAreAnsweredInTime) {
    const std::string unknown = "<result success=\"false\"><message>Unknown command.</message></result>";
    const std::string notConnected =
        "<result success=\"false\"><message>Cannot process this command without connection.</message></result>";
    const std::string text = GetParam().text();
    // subscribe is a command: without a connection it is refused, after its text was read.
    const bool known = text.rfind("<command id=\"subscribe\"", 0) == 0;
    EXPECT_EQ(TimedSend(text), known ? notConnected : unknown) << GetParam().what;
    EXPECT_THAT(ReadRaw(XdfLog(dir.path())), Not(HasSubstr("xy")));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HostileBigTexts,
    ::testing::Values(
        BigTextCase{"SubscribeOf100000Securities", &ManySecuritiesSubscribe},
        BigTextCase{"ElementsAtTheAttributeBound",
                    [] { return Fill("<command id=\"x\">", WideElements(64), "</command>"); }},
        BigTextCase{"Secrets", [] { return Fill("<command id=\"x\">", "<a pin=\"xy\"/>", "</command>"); }},
        BigTextCase{"Securities",
                    [] {
                        return Fill("<command id=\"subscribe\"><quotations>",
                                    "<security><board>TQBR</board><seccode>SBER</seccode></security>",
                                    "</quotations></command>");
                    }},
        BigTextCase{"Nested14Deep",
                    [] { return Fill("<command id=\"x\">", Repeat("<a>", 14) + Repeat("</a>", 14), "</command>"); }},
        BigTextCase{"EmptyElements", [] { return Fill("<command id=\"x\">", "<a/>", "</command>"); }},
        BigTextCase{"Comments", [] { return Fill("<command id=\"x\">", "<!---->", "</command>"); }},
        BigTextCase{"Texts", [] { return Fill("<command id=\"x\">", "<a>x</a>", "</command>"); }},
        BigTextCase{"Entities",
                    [] {
                        return Fill("<command id=\"x\">", "<t>&#x41;&#65;&amp;</t><u v=\"&#x41;&#65;&lt;\"/>",
                                    "</command>");
                    }}),
    [](const auto& param) { return std::string(param.param.what); });

TEST(HostileInitialize, DeepTextIsRefused) {
    TempDir dir;
    const std::string text = EntityHiddenNesting("<init log_path=\"" + dir.str() + "\" log_level=\"3\"");
    EXPECT_EQ(Take(InitializeEx(text.c_str())), InitError(TooDeep()));
    const std::string wide = ManyAttributes("<init log_path=\"" + dir.str() + "\" log_level=\"3\"", 80000);
    EXPECT_EQ(Timed("wide init", [&] { return Take(InitializeEx(wide.c_str())); }), InitError(TooManyAttributes()));
}

// GetServiceInfo answers one call in five seconds, and each test runs in its own
// process: one case per test.
class HostileServiceInfo : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(HostileServiceInfo, IsRefusedInTime) {
    const RefusalCase& c = GetParam();
    unsigned char* answer = nullptr;
    const int code =
        Timed(c.what, [&] { return GetServiceInfo(reinterpret_cast<const unsigned char*>(c.text.c_str()), &answer); });
    EXPECT_EQ(code, 2);
    EXPECT_EQ(Take(reinterpret_cast<char*>(answer)), "<error>" + c.error + "</error>");
}

INSTANTIATE_TEST_SUITE_P(Texts, HostileServiceInfo,
                         ::testing::Values(RefusalCase{"deep", EntityHiddenNesting("<request"), TooDeep()},
                                           RefusalCase{"wide", ManyAttributes("<request", 80000), TooManyAttributes()}),
                         [](const auto& param) { return std::string(param.param.what); });

// Secrets that an earlier reading of the text did not find where the parser does.
TEST_F(HostileCommands, NoSecretReachesALogFile) {
    const char* const commands[] = {
        "<!-- <x a=\" --><command id='connect' password='SECRET1'/><!-- \" -->",
        "<command id='connect'><![CDATA[<x a=\"]]><password>SECRET2</password><![CDATA[\"]]></command>",
        "<command id='connect'><!-- <x a=\" --><password>SECRET3</password><!-- \" --></command>",
        "<command id='authenticate'><!--<y b='--><z pin=\"SECRET4\"/><!--'--></command>",
        "<command id=\"connect\" password=\"&#x\" x53;ECRET\"/>",
        "<command id=\"connect\"><password>&#x</password>x53;ECRET</password></command>",
        "<command id=\"connect\" password=a<SECRET />",
        "<:ommand id=\"connect ><proxy password=\"SECRET5\"/>",
        "<<command id=\"connect ><password>SECRET6</password></command>",
        "<command id=\"connect\" PassWord=\"SECRET7\"",
        "<command id=\"connect\"/><password>SECRET8</password>",
        "<command id=\"connect\"/>tail<password>SECRET9</password>",
    };
    for (const char* c : commands) Take(SendCommand(c));
    const std::string longSecret = "<command id=\"connect\" password=\"" + std::string(40000, 'E') + "CRET";
    Take(SendCommand(longSecret.c_str()));
    Take(UnInitialize());
    const std::string logs = ReadRaw(XdfLog(dir.path())) + ReadRaw(DspLog(dir.path()));
    EXPECT_THAT(logs, Not(HasSubstr("ECRET"))) << logs;
    // The layout of a masked line is kept.
    EXPECT_THAT(Tails(XdfLog(dir.path())), ::testing::Contains("<cmd> [I] <command id=\"connect\" password=\"*\"/>"));
}

}  // namespace
