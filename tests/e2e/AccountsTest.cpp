// The accounts end to end against the sample market: the clients and unions the
// connection may trade for arrive with the first snapshot, and the server's later
// additions, changes and withdrawals arrive as they happen.
#include "Session.h"
#include "support/WaitFor.h"

using namespace e2e;

namespace {

const char* const kC001 =
    "<client id=\"C001\" remove=\"false\"><market>1</market><currency>RUB</currency><type>spot</type>"
    "<union>U001</union></client>";
const char* const kC002 =
    "<client id=\"C002\" remove=\"false\"><market>1</market><currency>RUB</currency><type>risk</type>"
    "<union>U001</union><forts_acc>SPBFUT1</forts_acc></client>";
const char* const kC003 =
    "<client id=\"C003\" remove=\"false\"><market>2</market><currency>USD</currency><type>margin_level</type>"
    "<union>U002</union></client>";

class AccountsTest : public SessionTest {
protected:
    // How many messages from `from` on are exactly `text`.
    int CountOf(const std::string& text, size_t from = 0) {
        int n = 0;
        const std::vector<std::string> all = messages.All();
        for (size_t i = from; i < all.size(); ++i) n += all[i] == text;
        return n;
    }
    // A message that comes after everything the polls up to now gave.
    int Marker(size_t from) {
        const uint32_t polls = server.MainPolls();
        EXPECT_TRUE(::WaitFor([&] { return server.MainPolls() > polls + 3; }));
        EXPECT_EQ(Send("<command id=\"server_status\"/>"), kSuccess);
        return messages.WaitFor({"<server_status"}, from);
    }
};

TEST_F(AccountsTest, TheSnapshotAnnouncesEveryClientAndEachUnionOnce) {
    ConnectReady();
    for (const char* client : {kC001, kC002, kC003}) EXPECT_GE(messages.WaitFor({client}), 0) << Dump();
    const int u1 = messages.WaitFor({"<union id=\"U001\" remove=\"false\"/>"});
    const int u2 = messages.WaitFor({"<union id=\"U002\" remove=\"false\"/>"});
    ASSERT_GE(u1, 0) << Dump();
    ASSERT_GE(u2, 0) << Dump();
    EXPECT_LT(u1, u2);
    const int marker = Marker(0);
    ASSERT_GE(marker, 0);
    EXPECT_EQ(CountOf("<union id=\"U001\" remove=\"false\"/>"), 1) << Dump();
    EXPECT_EQ(CountOf("<union id=\"U002\" remove=\"false\"/>"), 1) << Dump();
    EXPECT_EQ(CountOf(kC001), 1) << Dump();
}

TEST_F(AccountsTest, LaterChangesArriveAsTheServerMakesThem) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U002\" remove=\"false\"/>"}), 0) << Dump();

    // A changed client shows its new fields.
    testserver::ClientChange change;
    change.id = 2;
    change.kind = 2;
    change.derivativesAccount = "";
    const size_t before = messages.Count();
    server.Accounts().ChangeClient(change);
    EXPECT_GE(messages.WaitFor({"<client id=\"C002\" remove=\"false\"><market>1</market><currency>RUB</currency>"
                                "<type>leverage</type><union>U001</union></client>"},
                               before),
              0)
        << Dump();

    // A client withdrawn from a union that keeps another: only the client goes.
    const size_t first = messages.Count();
    server.Accounts().WithdrawClient(1);
    const int removed = messages.WaitFor({"<client id=\"C001\" remove=\"true\"/>"}, first);
    ASSERT_GE(removed, 0) << Dump();
    const int marker = Marker(first);
    ASSERT_GE(marker, 0);
    EXPECT_EQ(messages.WaitFor({"<union id=\"U001\""}, first, std::chrono::milliseconds(0)), -1) << Dump();

    // The last client of a union: the union goes with it, after the client.
    const size_t second = messages.Count();
    server.Accounts().WithdrawClient(3);
    const int c3 = messages.WaitFor({"<client id=\"C003\" remove=\"true\"/>"}, second);
    const int u2 = messages.WaitFor({"<union id=\"U002\" remove=\"true\"/>"}, second);
    ASSERT_GE(c3, 0) << Dump();
    ASSERT_GE(u2, 0) << Dump();
    EXPECT_LT(c3, u2);

    // A new client in a new union: the union is announced when its first client arrives.
    testserver::UnionRecord u3;
    u3.id = 3;
    u3.code = "U003";
    u3.name = "Third union";
    server.Accounts().AddUnion(u3);
    testserver::ClientRecord c4;
    c4.id = 4;
    c4.code = "C004";
    c4.market = 1;
    c4.unionId = 3;
    const size_t third = messages.Count();
    server.Accounts().AddClient(c4);
    const int client = messages.WaitFor({"<client id=\"C004\" remove=\"false\">", "<union>U003</union>"}, third);
    const int announced = messages.WaitFor({"<union id=\"U003\" remove=\"false\"/>"}, third);
    EXPECT_GE(client, 0) << Dump();
    EXPECT_GE(announced, 0) << Dump();
}

}  // namespace
