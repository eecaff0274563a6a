// change_pass end to end: the server takes the new password (the next connect
// needs it, the old one is refused), a wrong old password and the server's
// password rules are refused with their texts, and no password or its key
// reaches a log file.
#include <filesystem>
#include <string>

#include "Session.h"
#include "support/WaitFor.h"

using namespace e2e;

namespace {

class PasswordTest : public SessionTest {
protected:
    std::string Change(const std::string& oldPass, const std::string& newPass) {
        return Send("<command id=\"change_pass\" oldpass=\"" + oldPass + "\" newpass=\"" + newPass + "\"/>");
    }
    void Disconnect() {
        const size_t before = messages.Count();
        ASSERT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);
        ASSERT_GE(messages.WaitFor({"<server_status", kConnectedFalse}, before), 0) << Dump();
    }
    // Every file the library wrote under its directory.
    std::string AllLogs() {
        std::string all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
            if (entry.is_regular_file()) all += ReadRaw(entry.path());
        return all;
    }
};

std::string Refusal(const std::string& text) {
    return "<result success=\"false\"><message>" + text + "</message></result>";
}

}  // namespace

TEST_F(PasswordTest, TheNextConnectNeedsTheNewPassword) {
    ConnectReady();
    EXPECT_EQ(Change("secret", "Fresh-Pass9"), kSuccess);
    EXPECT_EQ(server.PasswordChanges(), 1u);
    Disconnect();

    const size_t before = messages.Count();
    ASSERT_EQ(Send(ConnectXml("secret")), kSuccess);
    EXPECT_GE(messages.WaitFor({"<server_status connected=\"error\">"}, before), 0) << Dump();
    ASSERT_TRUE(WaitUntilNotConnected());
    ASSERT_EQ(Send(ConnectXml("Fresh-Pass9")), kSuccess);
    EXPECT_GE(messages.WaitFor({"<server_status", kConnectedTrue}, before), 0) << Dump();
    Disconnect();

    Take(UnInitialize());
    const std::string logs = AllLogs();
    EXPECT_FALSE(logs.empty());
    for (const char* secret : {"secret", "Fresh-Pass9"}) EXPECT_EQ(logs.find(secret), std::string::npos) << secret;
}

TEST_F(PasswordTest, RefusalsCarryTheirReasons) {
    testserver::SessionOptions options = server.GetSessionOptions();
    options.passwordRules = 1;
    server.SetSessionOptions(options);
    ConnectReady();
    EXPECT_EQ(Change("wrong", "Other-Pa5s9"), Refusal("Wrong oldpass specified."));
    // The rules the login asked for: no digit.
    EXPECT_NE(Change("secret", "NoDigits#").find("Specified password doesn&apos;t satisfy sequrity requirements:"),
              std::string::npos);
    EXPECT_EQ(server.PasswordChanges(), 1u);

    options.changePwdStatus = 2;
    options.changePwdText = "Changed too recently";
    server.SetSessionOptions(options);
    EXPECT_EQ(Change("secret", "Other-Pa5s9"), Refusal("Changed too recently"));
    options.changePwdText.clear();
    server.SetSessionOptions(options);
    EXPECT_EQ(Change("secret", "Other-Pa5s9"), "<result success=\"false\"/>");
    // The session went on through all of it: the old password still holds.
    Disconnect();
    options.changePwdStatus = 0;
    server.SetSessionOptions(options);
    ConnectReady();
}
