// Whole connections through the exported functions against the test server on loopback.
#include "Session.h"
#include "TradeLog.h"
#include "support/WaitFor.h"

using namespace e2e;

namespace {

const char* const kNeedsConnection =
    "<result success=\"false\"><message>Cannot process this command without connection.</message></result>";
const char* const kUnknownCommand = "<result success=\"false\"><message>Unknown command.</message></result>";

TEST_F(SessionTest, ConnectSendsTheReferenceListsThenTheReadyStatusAndDisconnectEndsIt) {
    ASSERT_EQ(Send(ConnectXml()), kSuccess);
    const int markets = messages.WaitFor({"<markets>"});
    ASSERT_GE(markets, 0) << Dump();
    const int boards = messages.WaitFor({"<boards>"});
    const int kinds = messages.WaitFor({"<candlekinds>"});
    const int ready = messages.WaitFor({"<server_status", kConnectedTrue});
    ASSERT_GE(ready, 0) << Dump();
    EXPECT_LT(markets, boards);
    EXPECT_LT(boards, kinds);
    EXPECT_LT(kinds, ready);
    // The first status of a ready connection comes after the overnight status.
    EXPECT_EQ(messages.All()[ready - 1], "<overnight status=\"false\"/>");
    EXPECT_NE(messages.All()[markets].find("<market id=\"1\">Equities</market>"), std::string::npos);

    EXPECT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);
    // The disconnect returns once the connection is down: its last status is queued.
    EXPECT_GE(messages.WaitFor({"<server_status", kConnectedFalse}, ready + 1), 0) << Dump();
}

TEST_F(SessionTest, TheTradeLogShowsTheConnectionStringWithItsPasswordMasked) {
    ConnectReady();
    const std::string shown = "Connection string: HOST=127.0.0.1;SERVICE=" + std::to_string(server.Port()) +
                              ";LOGIN=alice;PWD=*;TSCLIENT_LOG=" + dir.str() + "/";
    EXPECT_TRUE(TradeLogHas(dir.path(), shown));
    EXPECT_FALSE(TradeLogHas(dir.path(), "PWD=secret"));
    EXPECT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);
}

TEST_F(SessionTest, ReadyOnlyCommandsAreRefusedBeforeTheConnectionIsReadyAndAcceptedThen) {
    const std::string command = "<command id=\"server_status\"/>";
    if (Send(command) == kUnknownCommand) GTEST_SKIP() << "server_status is not registered";
    EXPECT_EQ(Send(command), kNeedsConnection);
    ConnectReady();
    EXPECT_NE(Send(command).find("<result success=\"true\""), std::string::npos);
}

TEST_F(SessionTest, SecondConnectIsRefusedWhileConnectedAndSetCspToo) {
    ConnectReady();
    EXPECT_EQ(Send(ConnectXml()),
              "<result success=\"false\"><message>Соединение уже установлено...</message></result>");
    EXPECT_EQ(Send("<command id=\"set_csp\"><csp type=\"NONE\"/></command>"),
              "<result success=\"false\"><message>Данная операция требует отключения от сервера. Необходимо "
              "выполнить команду Disconnect.</message></result>");
    EXPECT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);
    // Disconnected: both are accepted again.
    EXPECT_EQ(Send("<command id=\"set_csp\"><csp type=\"NONE\"/></command>"), kSuccess);
    ConnectReady();
}

TEST_F(SessionTest, WrongPasswordGivesTheLoginErrorAndLeavesTheLibraryDisconnected) {
    ASSERT_EQ(Send(ConnectXml("wrong")), kSuccess);
    EXPECT_GE(messages.WaitFor({"<server_status connected=\"error\">Неверный идентификатор, пароль или Touch "
                                "Memory</server_status>"}),
              0)
        << Dump();
    // The failed login has ended the connection: disconnect has nothing to end, and a
    // connect with the right password works.
    ASSERT_TRUE(WaitUntilNotConnected());
    ConnectReady();
}

struct RefusalRow {
    uint8_t loginFlags;
    uint8_t refuseWith;
    const char* refusalText;
    const char* status;  // what the client reads
};

class LoginRefusals : public SessionTest, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(LoginRefusals, TheClientReadsWhyAndNoSessionIsLeft) {
    const RefusalRow& row = GetParam();
    testserver::SessionOptions options = server.GetSessionOptions();
    options.loginFlags = row.loginFlags;
    options.refuseWith = row.refuseWith;
    options.refusalText = row.refusalText;
    server.SetSessionOptions(options);
    ASSERT_EQ(Send(ConnectXml()), kSuccess);
    EXPECT_GE(messages.WaitFor({std::string("<server_status connected=\"error\">") + row.status + "</server_status>"}),
              0)
        << Dump();
    EXPECT_TRUE(::WaitFor([&] { return server.LiveSessions() == 0; }));
    EXPECT_TRUE(WaitUntilNotConnected());
}

INSTANTIATE_TEST_SUITE_P(Codes, LoginRefusals,
                         ::testing::Values(RefusalRow{0, 3, "", "Вы не имеете прав на подключение к данному серверу"},
                                           RefusalRow{0, 4, "",
                                                      "Пользователь с таким идентификатором уже подключен к серверу"},
                                           // The server's own text, escaped.
                                           RefusalRow{0, 14, "Closed <b>today</b> & tomorrow",
                                                      "Closed &lt;b&gt;today&lt;/b&gt; &amp; tomorrow"},
                                           // An incompatible server fails the login even when it accepts it: the
                                           // session it opened is closed again.
                                           RefusalRow{2, 0, "", "Ошибка подключения. Несовместимая версия сервера."}));

TEST_F(SessionTest, AProviderThatCannotBeMadeFailsTheLoginBeforeAnyConnection) {
    ASSERT_EQ(Send(ConnectXml("secret",
                              "<csp type=\"CP\"><container_name>c</container_name>"
                              "<server_cert>s.cer</server_cert></csp>")),
              kSuccess);
    const int error = messages.WaitFor({"<error>"});
    ASSERT_GE(error, 0) << Dump();
    EXPECT_TRUE(WaitUntilNotConnected());
    EXPECT_EQ(server.ConnectionsAccepted(), 0u);
    EXPECT_EQ(messages.WaitFor({"<server_status"}, 0, std::chrono::milliseconds(0)), -1) << Dump();
}

TEST_F(SessionTest, DisconnectDuringTheLoginReturnsOnceTheConnectionIsDownAgain) {
    ASSERT_EQ(Send(ConnectXml()), kSuccess);
    EXPECT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);
    // Down when the command returns, not still going down.
    EXPECT_EQ(Send("<command id=\"disconnect\"/>"),
              "<result success=\"false\"><message>Соединение не установлено...</message></result>");
    const int down = messages.WaitFor({"<server_status", kConnectedFalse});
    EXPECT_GE(down, 0) << Dump();
    EXPECT_EQ(messages.WaitFor({kConnectedTrue}, 0, std::chrono::milliseconds(0)), -1) << Dump();
    ConnectReady();
}

TEST_F(SessionTest, TheNotesParameterKeepsTheNotesInTheLogDirectory) {
    // The element's text is no path: the notes always go beside the logs.
    ConnectReady("<notes_file>../elsewhere.xml</notes_file>");
    EXPECT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);
    EXPECT_TRUE(fs::exists(dir.path() / "notes.xml"));
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "elsewhere.xml"));
}

TEST_F(SessionTest, DisconnectWhileDisconnectedIsRefusedWithTheStateText) {
    EXPECT_EQ(Send("<command id=\"disconnect\"/>"),
              "<result success=\"false\"><message>Соединение не установлено...</message></result>");
}

TEST_F(SessionTest, UnInitializeEndsALiveSessionAndReturns) {
    ConnectReady();
    const size_t before = messages.Count();
    EXPECT_EQ(Take(UnInitialize()), "<null>");
    // The last status was delivered before the callback thread ended.
    EXPECT_GE(messages.WaitFor({"<server_status", kConnectedFalse}, before, std::chrono::milliseconds(0)), 0) << Dump();
    EXPECT_EQ(server.LiveSessions(), 0u);
}

}  // namespace
