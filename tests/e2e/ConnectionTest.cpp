// Whole connections through the exported functions against the test server on loopback.
#include "Session.h"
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
    EXPECT_NE(messages.All()[markets].find("<market id=\"1\">Equities</market>"), std::string::npos);

    EXPECT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);
    // The disconnect returns once the connection is down: its last status is queued.
    EXPECT_GE(messages.WaitFor({"<server_status", kConnectedFalse}, ready + 1), 0) << Dump();
}

TEST_F(SessionTest, ReadyOnlyCommandsAreRefusedBeforeTheConnectionIsReadyAndAcceptedThen) {
    const std::string command = "<command id=\"server_status\"/>";
    if (Send(command) == kUnknownCommand) GTEST_SKIP() << "server_status is not registered";
    EXPECT_EQ(Send(command), kNeedsConnection);
    ConnectReady();
    EXPECT_EQ(Send(command), kSuccess);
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
    ASSERT_TRUE(::WaitFor([&] {
        return Send("<command id=\"disconnect\"/>").find("Соединение не установлено...") != std::string::npos;
    }));
    ConnectReady();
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
    EXPECT_GE(messages.WaitFor({"<server_status", kConnectedFalse}, before, std::chrono::milliseconds(0)), 0)
        << Dump();
    EXPECT_EQ(server.LiveSessions(), 0u);
}

}  // namespace
