// The authenticate command over a context that answers the second login step as each
// row says: what the client is told, and whether the connection goes on, waits for
// another code or is disconnected. Disconnect waits only for a thread there is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeContext.h"
#include "commands/ConnectionCommands.h"
#include "dispatcher/DispatcherTexts.h"

using namespace qxa;

namespace {

using S = ConnectionState;
using Calls = std::vector<std::string>;

std::string Send(std::string_view text) { return "send " + std::string(text); }

struct AuthCase {
    const char* name;
    S state;
    const char* pin;  // nullptr: no attribute
    int32_t answer;   // the server's status; negative: the request fails
    bool outcome;
    std::string output;
    Calls calls;
};

TEST(AuthenticateCommand, AnswersEachOutcomeOfTheSecondLoginStep) {
    const std::string login = "login_ext 1 1234";
    const AuthCase cases[] = {
        {"not waiting for a code", S::Ready, "1234", 4, false, "Illegal context for \"sendpin\" command", {}},
        {"no code", S::Authentication, nullptr, 4, false, "attribute \"pin\" not found", {}},
        {"a code longer than its field",
         S::Authentication,
         "1234567890123",
         4,
         false,
         "PIN is longer than 12 characters.",
         {}},
        {"a code as long as its field",
         S::Authentication,
         "123456789012",
         4,
         true,
         "",
         {"login_ext 1 123456789012", "accept_pin", Send(dsptext::kAuthOk)}},
        {"the request failed",
         S::Authentication,
         "1234",
         -1,
         false,
         "",
         {login, Send(dsptext::kAuthRequestFailed), "disconnect"}},
        {"expired", S::Authentication, "1234", 2, false, "", {login, Send(dsptext::kAuthPinExpired), "disconnect"}},
        // The state stays: another code may come.
        {"wrong", S::Authentication, "1234", 3, false, "", {login, Send(dsptext::kAuthPinWrong)}},
        // Accepted before the client hears it, which may act on it at once.
        {"accepted", S::Authentication, "1234", 4, true, "", {login, "accept_pin", Send(dsptext::kAuthOk)}},
        {"too many tries",
         S::Authentication,
         "1234",
         5,
         false,
         "",
         {login, Send(dsptext::kAuthPinExceeded), "disconnect"}},
        {"unknown",
         S::Authentication,
         "1234",
         9,
         false,
         "",
         {login, Send(dsptext::AuthUnknownResponse(9)), "disconnect"}},
    };
    for (const AuthCase& c : cases) {
        SCOPED_TRACE(c.name);
        cmdtest::FakeContext context;
        context.state = c.state;
        context.pinStatus = c.answer;
        TiXmlElement command("command");
        if (c.pin) command.SetAttribute("pin", c.pin);
        std::string output;
        EXPECT_EQ(AuthenticateCommand(context, command, output), c.outcome);
        EXPECT_EQ(output, c.output);
        EXPECT_EQ(context.calls, c.calls);
    }
}

TEST(DisconnectCommand, WaitsForTheThreadOfAnAcceptedDisconnect) {
    struct Row {
        bool accepted;
        bool thread;
        Calls calls;
    };
    for (const Row& r : {Row{true, true, {"disconnect", "wait"}}, Row{true, false, {"disconnect"}},
                         Row{false, true, {"disconnect"}}}) {
        cmdtest::FakeContext context;
        context.disconnectAccepted = r.accepted;
        context.workUpThread = r.thread;
        TiXmlElement command("command");
        std::string output;
        EXPECT_EQ(DisconnectCommand(context, command, output), r.accepted);
        EXPECT_EQ(context.calls, r.calls) << r.accepted << r.thread;
    }
}

}  // namespace
