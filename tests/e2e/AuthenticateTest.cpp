// The second login step through the exported functions: the server asks for it, the
// client sends the code with authenticate, and the server's answer decides.
#include "Session.h"

using namespace e2e;

namespace {

const char* const kPinSent = "<authentication status=\"pin_sent\"/>";
const char* const kFailure = "<result success=\"false\"/>";

class Authenticate : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (HasFatalFailure()) return;
        testserver::SessionOptions options = server.GetSessionOptions();
        options.secondStep = 2;
        server.SetSessionOptions(options);
        server.SetLoginExtReply(3, {6, 120, "Code sent", 0});  // the code is sent
        server.SetLoginExtReply(0, {0, 0, "", 0});             // no answer yet, poll after poll
    }

    // Connects and waits until the library waits for the code.
    void ConnectToPin() {
        ASSERT_EQ(Send(ConnectXml()), kSuccess);
        ASSERT_GE(messages.WaitFor({kPinSent}), 0) << Dump();
    }
    static std::string Pin(const std::string& code) {
        return Send("<command id=\"authenticate\" pin=\"" + code + "\"/>");
    }
};

struct PinRow {
    int32_t action;
    const char* message;
    const char* answer;
    bool ends;  // the connection goes down
};

class AuthenticateAnswers : public Authenticate, public ::testing::WithParamInterface<PinRow> {};

TEST_P(AuthenticateAnswers, TheServersAnswerToTheCodeDecides) {
    const PinRow& row = GetParam();
    server.SetLoginExtReply(1, {row.action, 0, "", 0});
    ConnectToPin();
    EXPECT_EQ(Pin("1234"), row.answer);
    const int sent = messages.WaitFor({row.message});
    ASSERT_GE(sent, 0) << Dump();
    if (row.ends) {
        EXPECT_GE(messages.WaitFor({"<server_status", kConnectedFalse}, sent), 0) << Dump();
        EXPECT_EQ(Send(ConnectXml()), kSuccess) << "a new connection may start";
    } else {
        EXPECT_GE(messages.WaitFor({"<server_status", kConnectedTrue}, sent), 0) << Dump();
    }
    // The code reached the server as it was typed.
    bool seen = false;
    for (const auto& request : server.LoginExtRequests()) seen = seen || (request.kind == 1 && request.code == "1234");
    EXPECT_TRUE(seen);
}

INSTANTIATE_TEST_SUITE_P(
    PinResults, AuthenticateAnswers,
    ::testing::Values(
        PinRow{2, "<authentication status=\"pin_expired\"/>", kFailure, true},
        PinRow{4, "<authentication status=\"ok\"/>", kSuccess, false},
        PinRow{5, "<authentication status=\"pin_exceeded\"/>", kFailure, true},
        PinRow{1, "<authentication status=\"error\">Unknown server response (1)</authentication>", kFailure, true},
        PinRow{6, "<authentication status=\"error\">Unknown server response (6)</authentication>", kFailure, true}));

TEST_F(Authenticate, AWrongCodeLeavesTheStepOpenAndTheRightOneThenSucceeds) {
    server.SetLoginExtReply(1, {3, 0, "", 0});
    server.SetLoginExtCodeReply("4321", {4, 0, "", 0});
    ConnectToPin();
    EXPECT_EQ(Pin("1111"), kFailure);
    const int wrong = messages.WaitFor({"<authentication status=\"pin_wrong\"/>"});
    ASSERT_GE(wrong, 0) << Dump();
    EXPECT_EQ(Pin("4321"), kSuccess);
    EXPECT_GE(messages.WaitFor({"<authentication status=\"ok\"/>"}, wrong), 0) << Dump();
    EXPECT_GE(messages.WaitFor({"<server_status", kConnectedTrue}, wrong), 0) << Dump();
    // Ready: the step is over.
    EXPECT_EQ(Pin("4321"),
              "<result success=\"false\"><message>Illegal context for &quot;sendpin&quot; command</message></result>");
}

TEST_F(Authenticate, RefusalsChangeNothing) {
    EXPECT_EQ(Pin("1"),
              "<result success=\"false\"><message>Illegal context for &quot;sendpin&quot; command</message></result>");
    ConnectToPin();
    EXPECT_EQ(Send("<command id=\"authenticate\"/>"),
              "<result success=\"false\"><message>attribute &quot;pin&quot; not found</message></result>");
    // Longer than its field: refused, not cut.
    EXPECT_EQ(Pin("1234567890123"),
              "<result success=\"false\"><message>PIN is longer than 12 characters.</message></result>");
    // Still waiting for the code: a disconnect closes the connection at once.
    EXPECT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);
    EXPECT_GE(messages.WaitFor({"<server_status", kConnectedFalse}), 0) << Dump();
    for (const auto& request : server.LoginExtRequests()) EXPECT_NE(request.kind, 1);
}

TEST_F(Authenticate, TheCodeAndThePasswordAreNeverLogged) {
    server.SetLoginExtReply(1, {4, 0, "", 0});
    ConnectToPin();
    EXPECT_EQ(Pin("739146"), kSuccess);
    ASSERT_GE(messages.WaitFor({"<server_status", kConnectedTrue}), 0) << Dump();
    EXPECT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);
    // Nor the password: none of the logs (the library's, the traffic's, the trade
    // client's) holds either.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string text = ReadRaw(entry.path());
        EXPECT_EQ(text.find("739146"), std::string::npos) << entry.path();
        EXPECT_EQ(text.find("secret"), std::string::npos) << entry.path();
        ++files;
    }
    EXPECT_GE(files, 3u);
}

}  // namespace
