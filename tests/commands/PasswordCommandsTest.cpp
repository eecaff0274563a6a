// change_pass: its checks in their order, the password rules, the record it
// hands to the trade client and how it reads the server's answer.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "commands/PasswordCommands.h"

using namespace qxa;

namespace {

const char* const kRulesText =
    "Specified password doesn't satisfy sequrity requirements:\n1. password lenght must not be shorter then 6 "
    "symbols;\n2. password should contain at least one english letter;\n3. password should contain at least one "
    "digit;\n4. password should contain at least one special character (\\/=+-_*?:%#! and so on);\n5. adjacent "
    "symbols should differ.";

struct Sent {
    int calls = 0;
    std::string oldField, newField;  // all 20 bytes of each field
    int32_t answer = 0;
    std::string text;
};

bool RunChange(const std::string& xml, uint8_t rules, Sent& sent, std::string& output) {
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    TiXmlElement* command = doc.RootElement();
    EXPECT_NE(command, nullptr) << xml;
    return ChangePass(
        *command, rules,
        [&sent](ChangePwdRecord& r) {
            ++sent.calls;
            sent.oldField.assign(r.szOldPWD.data(), r.szOldPWD.size());
            sent.newField.assign(r.szNewPWD.data(), r.szNewPWD.size());
            for (uint8_t b : r.byOldTM) EXPECT_EQ(b, 0);
            for (uint8_t b : r.byNewTM) EXPECT_EQ(b, 0);
            r.resultText = sent.text;
            return sent.answer;
        },
        output);
}

std::string Cmd(const char* attributes) { return std::string("<command id=\"change_pass\" ") + attributes + "/>"; }

}  // namespace

TEST(ChangePass, RefusesBeforeSendingInTheOrderOfItsChecks) {
    const std::string twenty(20, 'a');
    const std::string long21(21, 'b');
    struct Case {
        std::string attributes;
        uint8_t rules;
        const char* message;
    };
    const Case cases[] = {
        {"newpass=\"abc\"", 0, "You have to specify old password"},
        {"oldpass=\"abc\"", 0, "You have to specify new password"},
        {"oldpass=\"\" newpass=\"abc\"", 0, "You have to specify old password"},
        // The length comes before the empty new password and before its own validity.
        {"oldpass=\"" + long21 + "\" newpass=\"good1#x\"", 1, "Password cannot be longer than 20 characters."},
        {"oldpass=\"abc\" newpass=\"" + long21 + "\"", 0, "Password cannot be longer than 20 characters."},
        {"oldpass=\"abc\" newpass=\"\"", 0, "You have to specify new password"},
        // ';' comes before the equality and the rules.
        {"oldpass=\"a;b\" newpass=\"a;b\"", 1, "Forbiden character: ';'"},
        {"oldpass=\"Same1#\" newpass=\"Same1#\"", 1, "The same passwords specified"},
        {"oldpass=\"abc\" newpass=\"ABC\"", 1, kRulesText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        Sent sent;
        std::string output;
        EXPECT_FALSE(RunChange(Cmd(c.attributes.c_str()), c.rules, sent, output));
        EXPECT_EQ(output, c.message);
        EXPECT_EQ(sent.calls, 0);
    }
}

TEST(ChangePass, TheRulesApplyOnlyWhileTheSwitchIsOne) {
    struct Case {
        const char* password;
        bool passes;
    };
    const Case cases[] = {
        {"ab1#c", false},    // 5 characters
        {"abb1#cd", false},  // two equal neighbours
        {"abc123", false},   // no punctuation
        {"######", false},   // no letter, no digit
        {"abc#12", true},    // letters, digits and '#'
        {"\xE0\xE1\xE2"
         "1#",
         false},  // Cyrillic letters are no letters here (and 5 bytes)
        {"\xE0\xE1\xE2"
         "1#a",
         true},
        {"a1#a1#", true},  // equal characters that are not neighbours
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(CheckPasswordRules(c.password, 1), c.passes);
        for (uint8_t off : {0, 2, 255}) EXPECT_TRUE(CheckPasswordRules(c.password, off));
    }
}

TEST(ChangePass, FillsTheRecordAndReadsTheServersAnswer) {
    struct Case {
        const char* name;
        int32_t answer;
        const char* serverText;
        bool success;
        const char* output;
    };
    const Case cases[] = {
        {"changed", 0, "", true, ""},
        {"wrong old password", 1, "", false, "Wrong oldpass specified."},
        {"refused with a text", 2, "Too recent", false, "Too recent"},
        {"refused without a text", 2, "", false, ""},
        {"unknown status", 7, "", false, ""},
        // A closed gate is no success, and neither is an exchange that failed
        // once the request had left, whose outcome nobody knows.
        {"not sent", kChangePwdNotSent, "", false, "The request was not sent to the server."},
        {"outcome unknown", kChangePwdUnknown, "", false,
         "The exchange broke off after the request was sent: the server may have taken the new password; if the old "
         "one is refused at the next connect, connect with the new one."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sent sent;
        sent.answer = c.answer;
        sent.text = c.serverText;
        std::string output;
        // An old password with ';' goes as it is; with the rules off any new one does.
        EXPECT_EQ(RunChange(Cmd("oldpass=\"old;1\" newpass=\"aa\""), 0, sent, output), c.success);
        EXPECT_EQ(output, c.output);
        EXPECT_EQ(sent.calls, 1);
        EXPECT_EQ(sent.oldField, std::string("old;1") + std::string(15, '\0'));
        EXPECT_EQ(sent.newField, std::string("aa") + std::string(18, '\0'));
    }
}

TEST(ChangePass, PasswordsOfTwentyCharactersFillTheirFields) {
    const std::string oldPass = "ABCDEFGHIJ0123456789";
    const std::string newPass = "zyxwvutsrq#987654321";
    Sent sent;
    std::string output;
    const std::string xml = "<command id=\"change_pass\" oldpass=\"" + oldPass + "\" newpass=\"" + newPass + "\"/>";
    EXPECT_TRUE(RunChange(xml, 1, sent, output));
    EXPECT_EQ(sent.oldField, oldPass);
    EXPECT_EQ(sent.newField, newPass);
}

// The parsed command keeps neither password once the command has read them,
// whether it refuses them or sends them: their bytes are overwritten in place.
TEST(ChangePass, WipesBothPasswordsInTheParsedCommand) {
    struct Case {
        const char* attributes;
        bool sends;
    };
    const Case cases[] = {
        {"oldpass=\"Old-Secret-1\" newpass=\"New-Secret-2 that is far too long\"", false},
        {"oldpass=\"Old-Secret-1\" newpass=\"New-Secret-2\"", true},
        {"newpass=\"New-Secret-2\"", false},
        // Long enough to live outside the text object.
        {"oldpass=\"Old-Secret-1-abcdefg\" newpass=\"New-Secret-2\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        TiXmlDocument doc;
        doc.Parse(Cmd(c.attributes).c_str());
        TiXmlElement* command = doc.RootElement();
        ASSERT_NE(command, nullptr);
        // Where the texts lie, as the parser stored them.
        std::vector<std::pair<const char*, size_t>> texts;
        for (const TiXmlAttribute* a = command->FirstAttribute(); a; a = a->Next())
            if (a->NameTStr() != "id") texts.emplace_back(a->Value(), a->ValueStr().size());
        int calls = 0;
        std::string output;
        ChangePass(
            *command, 0,
            [&calls](ChangePwdRecord&) {
                ++calls;
                return kChangePwdChanged;
            },
            output);
        EXPECT_EQ(calls, c.sends ? 1 : 0);
        for (const auto& [at, size] : texts) EXPECT_EQ(std::string(at, size), std::string(size, '\0'));
    }
}
