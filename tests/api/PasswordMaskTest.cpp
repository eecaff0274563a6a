#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "common/PasswordMask.h"
#include "support/CpuTime.h"

using namespace qxa;

namespace {

struct MaskCase {
    const char* in;
    const char* out;
};

TEST(MaskPasswords, HidesEveryPasswordElementAndSecretAttribute) {
    const MaskCase cases[] = {
        // Connect: every password element, the proxy's password attribute.
        {"<command id=\"connect\"><login>u</login><password>abc</password></command>",
         "<command id=\"connect\"><login>u</login><password>*</password></command>"},
        {"<command id=\"connect\"><password></password></command>",
         "<command id=\"connect\"><password>*</password></command>"},
        {"<command id=\"connect\"><password>a</password><x/><password>b</password></command>",
         "<command id=\"connect\"><password>*</password><x/><password>*</password></command>"},
        {"<command id=\"connect\"><proxy addr=\"h\" password=\"p w\" login=\"l\"/></command>",
         "<command id=\"connect\"><proxy addr=\"h\" password=\"*\" login=\"l\"/></command>"},
        {"<command id=\"connect\"><password><![CDATA[a<b]]></password></command>",
         "<command id=\"connect\"><password>*</password></command>"},
        // An end tag inside a CDATA section or a comment does not end the password.
        {"<command id=\"connect\"><password><![CDATA[a</password>b]]></password></command>",
         "<command id=\"connect\"><password>*</password></command>"},
        {"<command id=\"connect\"><password><!--</password>-->b</password></command>",
         "<command id=\"connect\"><password>*</password></command>"},
        {"<command id=\"connect\"><password><![CDATA[a</password>b", "<command id=\"connect\"><password*"},
        {"<command id=\"connect\"><password a=\"1\">s</password></command>",
         "<command id=\"connect\"><password a=\"1\">*</password></command>"},
        {"<command id=\"connect\"><password/><login>u</login></command>",
         "<command id=\"connect\"><password/><login>u</login></command>"},
        // Attributes of any command, with either quote and blanks around "=".
        {"<command id=\"change_pass\" oldpass=\"a\" newpass='b'/>",
         "<command id=\"change_pass\" oldpass=\"*\" newpass='*'/>"},
        {"<command id=\"authenticate\" pin = \"1234\"/>", "<command id=\"authenticate\" pin = \"*\"/>"},
        {"<command id=\"x\" pin=\"\"/>", "<command id=\"x\" pin=\"*\"/>"},
        {"<command id=\"x\" value=\"pin=1\" title=\"a > b\" password=\"s\"/>",
         "<command id=\"x\" value=\"pin=1\" title=\"a > b\" password=\"*\"/>"},
        // Names that only look alike stay, in any case.
        {"<command id=\"x\" pins=\"1\" password_hint=\"h\"><passwords>p</passwords></command>",
         "<command id=\"x\" pins=\"1\" password_hint=\"h\"><passwords>p</passwords></command>"},
        {"<command id=\"x\" PINS=\"1\"><Passwords>p</Passwords><old_pass>o</old_pass></command>",
         "<command id=\"x\" PINS=\"1\"><Passwords>p</Passwords><old_pass>o</old_pass></command>"},
        // A secret's element of any of the names, nested in another.
        {"<command id=\"x\"><pin>1</pin><NewPass a=\"b\">2</NewPass></command>",
         "<command id=\"x\"><pin>*</pin><NewPass a=\"b\">*</NewPass></command>"},
        // The parser's own reading decides where a value begins and ends.
        {"<command id=\"x\" pin=1234/>", "<command id=\"x\" pin=*/>"},
        {"<command id=\"x\" pin=1234 id2=\"a\"/>", "<command id=\"x\" pin=* id2=\"a\"/>"},
        {"<command id=\"connect\" password=a<SECRET />", "<command id=\"connect\" password=* />"},
        {"<command id=\"connect\" password=\"&#x\" x53;ECRET\"/>", "<command id=\"connect\" password=\"*\"/>"},
        {"<command id=\"connect\"><password>&#x</password>x53;ECRET</password></command>",
         "<command id=\"connect\"><password>*</password></command>"},
        {"<!-- <x a=\" --><command id='connect' password='S1'/><!-- \" -->",
         "<!-- <x a=\" --><command id='connect' password='*'/><!-- \" -->"},
        {"<command id='connect'><![CDATA[<x a=\"]]><password>S2</password><![CDATA[\"]]></command>",
         "<command id='connect'><![CDATA[<x a=\"]]><password>*</password><![CDATA[\"]]></command>"},
        {"<command id='authenticate'><!--<y b='--><z pin=\"S4\"/><!--'--></command>",
         "<command id='authenticate'><!--<y b='--><z pin=\"*\"/><!--'--></command>"},
        {"<password><x pin=\"1\"/>a<password>b</password></password>", "<password>*</password>"},
        // A blank CDATA section is a value the parser keeps; a blank text is none.
        {"<password><![CDATA[ \t]]></password>", "<password>*</password>"},
        {"<password> &#32; <x/></password>", "<password>*</password>"},
        // A well-formed document that is not a command still hides what it holds.
        {"<:ommand id=\"connect ><proxy password=\"S5\"/>", "<:ommand id=\"connect ><proxy password=\"*\"/>"},
        {"<<command id=\"connect ><password>S6</password></command>",
         "<<command id=\"connect ><password>*</password></command>"},
        // What follows the document is not read by the parser: hidden from a secret's name on.
        {"<command id=\"x\"/> password=\"S\" <a/>", "<command id=\"x\"/> password*"},
        // Text the parser refuses: everything after the first secret's name, in any case.
        {"<command id=\"connect\"><password>abc", "<command id=\"connect\"><password*"},
        {"<command id=\"connect\"><password>abc</command>", "<command id=\"connect\"><password*"},
        {"<command pin=\"12", "<command pin*"},
        {"<command id=\"ping\" PIN=\"12\"", "<command id=\"ping\" PIN*"},
        {"<command password=", "<command password*"},
        {"<command id=\"ping\" pins=\"1\">", "<command id=\"ping\" pins=\"1\">"},
        {"", ""},
        {"no markup at all password=\"x\"", "no markup at all password*"},
    };
    for (const MaskCase& c : cases) {
        std::string text = c.in;
        MaskPasswords(text);
        EXPECT_EQ(text, c.out) << c.in;
        // The command path logs a text without a secret's name as it is: that must be
        // what the masks give, and a text they change must hold a name.
        EXPECT_TRUE(HoldsSecretName(c.in) || text == c.in) << c.in;
    }
}

TEST(MaskPasswords, FindsASecretsNameOnlyAsANameOfItsOwn) {
    const std::pair<const char*, bool> cases[] = {
        {"<command id=\"get_connector_version\"/>", false},
        {"<command id=\"connect\"><PassWord>x</PassWord></command>", true},
        {"<command id=\"x\" pin=\"1\"/>", true},
        {"<command id=\"x\" pinned=\"1\" xpassword=\"1\" old_pass=\"2\"/>", false},
        {"newpass", true},
        {"", false},
    };
    for (const auto& [text, holds] : cases) EXPECT_EQ(HoldsSecretName(text), holds) << text;
}

// The sanitizer and unoptimised builds run the same work many times slower. The bound
// is on the processor time, which other processes on the machine do not add to.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__OPTIMIZE__)
constexpr auto kMaskTime = std::chrono::seconds(20);
#else
constexpr auto kMaskTime = std::chrono::seconds(2);
#endif

TEST(MaskPasswords, IsLinearInTheText) {
    // Four megabytes of secrets, and a secret too long for a backtracking matcher.
    std::string many;
    while (many.size() < 4 * 1024 * 1024) many += "<a pin=\"xy\"/>";
    std::string masked = many;
    const testsupport::CpuStopwatch work;
    MaskPasswords(masked);
    EXPECT_LT(work.Elapsed(), kMaskTime);
    EXPECT_EQ(masked.find("xy"), std::string::npos);
    std::string refused = "<command id=\"connect\" password=\"" + std::string(40000, 'S');
    MaskPasswords(refused);
    EXPECT_EQ(refused, "<command id=\"connect\" password*");
}

TEST(MaskPasswords, LeavesOtherTextByteForByte) {
    const std::string in = "<command id=\"neworder\">\r\n  <client>C1</client>\xE6<!-- note --></command>";
    std::string text = in;
    MaskPasswords(text);
    EXPECT_EQ(text, in);
}

}  // namespace
