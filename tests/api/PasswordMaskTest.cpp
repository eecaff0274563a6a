#include <gtest/gtest.h>

#include "api/PasswordMask.h"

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
        {"<command id=\"connect\"><password></password></command>", "<command id=\"connect\"><password>*</password></command>"},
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
        {"<command id=\"connect\"><password><![CDATA[a</password>b", "<command id=\"connect\"><password>*"},
        {"<command id=\"connect\"><password a=\"1\">s</password></command>",
         "<command id=\"connect\"><password a=\"1\">*</password></command>"},
        {"<command id=\"connect\"><password/><login>u</login></command>",
         "<command id=\"connect\"><password/><login>u</login></command>"},
        // Attributes of any command, with either quote and blanks around "=".
        {"<command id=\"change_pass\" oldpass=\"a\" newpass='b'/>", "<command id=\"change_pass\" oldpass=\"*\" newpass='*'/>"},
        {"<command id=\"authenticate\" pin = \"1234\"/>", "<command id=\"authenticate\" pin = \"*\"/>"},
        {"<command id=\"x\" pin=\"\"/>", "<command id=\"x\" pin=\"*\"/>"},
        {"<command id=\"x\" value=\"pin=1\" title=\"a > b\" password=\"s\"/>",
         "<command id=\"x\" value=\"pin=1\" title=\"a > b\" password=\"*\"/>"},
        // Names that only look alike stay.
        {"<command id=\"x\" pins=\"1\" password_hint=\"h\"><passwords>p</passwords></command>",
         "<command id=\"x\" pins=\"1\" password_hint=\"h\"><passwords>p</passwords></command>"},
        // Text that is not well-formed.
        {"<command id=\"connect\"><password>abc", "<command id=\"connect\"><password>*"},
        {"<command id=\"connect\"><password>abc</command>", "<command id=\"connect\"><password>*"},
        {"<command pin=\"12", "<command pin=\"*"},
        {"<command pin=1234/>", "<command pin=*>"},
        {"<command pin=1234 id=\"a\">", "<command pin=* id=\"a\">"},
        {"<command password=", "<command password="},
        {"<<password>>x</password>", "<<password>*</password>"},
        {"", ""},
        {"no markup at all password=\"x\"", "no markup at all password=\"x\""},
    };
    for (const MaskCase& c : cases) {
        std::string text = c.in;
        MaskPasswords(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(MaskPasswords, LeavesOtherTextByteForByte) {
    const std::string in = "<command id=\"neworder\">\r\n  <client>C1</client>\xE6<!-- note --></command>";
    std::string text = in;
    MaskPasswords(text);
    EXPECT_EQ(text, in);
}

}  // namespace
