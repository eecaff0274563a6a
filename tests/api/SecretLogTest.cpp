/*
 * Sends commands whose secrets sit under names in mixed case, as elements and as attributes, and
 * checks that no secret reaches a log file. After each command the inbound line of the traffic log
 * is compared with its masked form. After shutdown both logs are read raw and searched for the
 * secrets themselves.
 */
#include <gtest/gtest.h>

#include <string>

#include "Support.h"
#include "api/QXmlAccessDLLApp.h"
#include "common/TextBoundary.h"
#include "support/TakeText.h"

using namespace qxa;

using namespace apitest;

namespace {

std::string Take(char* answer) { return support::TakeText(answer, FreeClientString); }

// Only the value is replaced by "*" in the logged text; the name keeps the host's spelling and the
// quotes keep their kind.
struct SecretCase {
    const char* command;
    const char* logged;  // the command as the traffic log holds it
};

// A host spells the names of its secrets as it likes: neither log may hold the secret.
TEST(SecretLog, HidesSecretsUnderNamesInAnyCase) {
    const SecretCase cases[] = {
        {"<command id=\"connect\"><login>u</login><Password>Secret1</Password></command>",
         "<command id=\"connect\"><login>u</login><Password>*</Password></command>"},
        {"<command id=\"connect\"><login>u</login><PASSWORD><![CDATA[Secret2]]></PASSWORD></command>",
         "<command id=\"connect\"><login>u</login><PASSWORD>*</PASSWORD></command>"},
        {"<command id=\"authenticate\" PIN=\"Secret3\"/>", "<command id=\"authenticate\" PIN=\"*\"/>"},
        {"<command id=\"authenticate\"><Pin>Secret4</Pin></command>",
         "<command id=\"authenticate\"><Pin>*</Pin></command>"},
        {"<command id=\"change_pass\"><OldPass>Secret5</OldPass><NEWPASS>Secret6</NEWPASS></command>",
         "<command id=\"change_pass\"><OldPass>*</OldPass><NEWPASS>*</NEWPASS></command>"},
        {"<command id=\"change_pass\" OldPass=\"Secret7\" newPass='Secret8'/>",
         "<command id=\"change_pass\" OldPass=\"*\" newPass='*'/>"},
        {"<command id=\"connect\"><login>u</login><host>h</host><port>1</port>"
         "<proxy type=\"SOCKS5\" addr=\"p\" port=\"2\" login=\"l\" Password=\"Secret9\"/></command>",
         "<command id=\"connect\"><login>u</login><host>h</host><port>1</port>"
         "<proxy type=\"SOCKS5\" addr=\"p\" port=\"2\" login=\"l\" Password=\"*\"/></command>"},
        // Refused text is cut at the first secret's name, whatever its case.
        {"<command id=\"connect\"><pAssword>Secret10</command>", "<command id=\"connect\"><pAssword*"},
    };
    TempDir dir;
    CQXmlAccessDLLApp app;
    app.InitInstance();
    ASSERT_EQ(Take(app.Initialize(dir.str().c_str(), 3)), "<null>");
    for (const SecretCase& c : cases) {
        Take(app.SendCommand(c.command));
        const auto xdf = Tails(XdfLog(dir.path()));
        std::string logged;
        // The loop runs to the end, so the last inbound line wins, which is the command just sent.
        // The 4 skips the marker "[I] " itself.
        for (const std::string& line : xdf)
            if (line.find("[I] ") != std::string::npos) logged = line.substr(line.find("[I] ") + 4);
        EXPECT_EQ(logged, c.logged) << c.command;
    }
    Take(app.UnInitialize());
    for (const fs::path& log : {XdfLog(dir.path()), DspLog(dir.path())}) {
        const std::string text = ReadRaw(log);
        // Each secret value in the table begins with "Secret" and no name there is spelled so,
        // which lets one search cover all ten. It follows UnInitialize, so lines written during
        // shutdown are searched as well.
        EXPECT_EQ(text.find("Secret"), std::string::npos) << log << ":\n" << text;
    }
}

}  // namespace
