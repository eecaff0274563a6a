// change_pass end to end: the server takes the new password (the next connect
// needs it, the old one is refused), a wrong old password and the server's
// password rules are refused with their texts, and no password or its key
// reaches a log file.
#include <filesystem>
#include <string>

#include "Session.h"
#include "model/RequestCodes.h"
#include "support/WaitFor.h"

using namespace e2e;
using qxa::testserver::Fault;
using qxa::testserver::Misbehaviour;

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

const char* const kMayHaveTaken =
    "The exchange broke off after the request was sent: the server may have taken the new password; if the old one "
    "is refused at the next connect, connect with the new one.";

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

namespace {

struct LossCase {
    const char* name;
    Misbehaviour loss;
};

class PasswordLoss : public PasswordTest, public ::testing::WithParamInterface<LossCase> {};

// The server took the new password, its answer was lost and the session could
// not be resumed: the answer says the server may have taken it (it did), the
// session ends with its reason, and the new password is the one that holds.
TEST_P(PasswordLoss, TheAnswerSaysTheServerMayHaveTakenTheNewPassword) {
    ConnectReady();
    server.Script(Fault{Misbehaviour::Bye, qxa::RQ_RECOVER});
    server.Script(Fault{GetParam().loss, qxa::RQ_CHANGE_PWD});
    const size_t before = messages.Count();
    EXPECT_EQ(Change("secret", "Fresh-Pass9"), Refusal(kMayHaveTaken));
    EXPECT_EQ(server.PasswordChanges(), 1u);
    EXPECT_GE(
        messages.WaitFor({"<server_status", " connected=\"false\">Session ended: Recover unavailable.</"}, before), 0)
        << Dump();
    ASSERT_TRUE(WaitUntilNotConnected());
    const size_t again = messages.Count();
    ASSERT_EQ(Send(ConnectXml("Fresh-Pass9")), kSuccess);
    EXPECT_GE(messages.WaitFor({"<server_status", kConnectedTrue}, again), 0) << Dump();
}

INSTANTIATE_TEST_SUITE_P(Password, PasswordLoss,
                         ::testing::Values(
                             // Processed, its reply lost with the connection.
                             LossCase{"ReplyLost", Misbehaviour::DropAfterProcessing},
                             // Processed, half of its reply came.
                             LossCase{"ReplyCut", Misbehaviour::CutReply}),
                         [](const auto& row) { return std::string(row.param.name); });

// An answer without its status byte: the server had the request, so the
// outcome is unknown; the session ends and its last status says why.
TEST_F(PasswordTest, AMalformedAnswerLeavesTheOutcomeUnknownAndTheLastStatusSaysWhy) {
    ConnectReady();
    server.SetHandler(qxa::RQ_CHANGE_PWD, [](testserver::Connection&, qxa::CSocketStream&, qxa::CSocketStream&,
                                             testserver::ReplyOptions&) {});
    const size_t before = messages.Count();
    EXPECT_EQ(Change("secret", "Fresh-Pass9"), Refusal(kMayHaveTaken));
    EXPECT_GE(
        messages.WaitFor(
            {"<server_status", " connected=\"false\">Session ended: RQ_CHANGE_PWD incorrect server buffer</"}, before),
        0)
        << Dump();
}

}  // namespace
