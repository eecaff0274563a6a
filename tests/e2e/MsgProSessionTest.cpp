// Sessions of crypto kind 4 end to end: the library loads our message-protection
// library from beside itself, the test server envelopes the session key for the
// user's certificate, checks the signed challenge and the signed transactions'
// signer, and both sides encipher every packet with the exchanged key.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Session.h"
#include "support/WaitFor.h"

using namespace e2e;

namespace {

// QXA_TEST_PKI_DIR must be a string literal set by the build; the result is a full path, so the
// `<key>`, `<cert>` and `<cpcert>` elements do not depend on the working directory.
std::string Pki(const std::string& name) { return std::string(QXA_TEST_PKI_DIR) + "/" + name; }

// Takes the key and the certificate from the same stem, so "user4" gives user4.key with user4.pem.
// A test that needs a mismatched pair has to write the element out itself.
std::string MpCsp(const std::string& user, const std::string& ca = "ca.pem") {
    return "<csp type=\"MP\"><path>pse</path><key>" + Pki(user + ".key") + "</key><cert>" + Pki(user + ".pem") +
           "</cert><cpcert>" + Pki(ca) + "</cpcert></csp>";
}

// Gives -1 for a refused answer or one without an id, so callers check for >= 0 before using it.
// The number is read up to the closing quote: `transactionid="12"` gives 12.
int64_t TransactionId(const std::string& answer) {
    const std::string key = "transactionid=\"";
    const size_t at = answer.find(key);
    if (answer.find("success=\"true\"") == std::string::npos || at == std::string::npos) return -1;
    return std::stoll(answer.substr(at + key.size()));
}

class MsgProSessionTest : public SessionTest {
protected:
    // The provider's step is logged, not shown: some log file of the session holds it.
    bool LogsHold(const std::string& text) {
        // The directory is walked and the files are read anew on each call, so polling this
        // through WaitFor sees lines written since the last try.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (all.find(text) != std::string::npos) return true;
        }
        return false;
    }

    void SetUp() override {
        SessionTest::SetUp();
        std::string error;
        ASSERT_TRUE(server.Providers().SetCaCertificate(Pki("ca.pem"), error)) << error;
        // Alice is bound to user4.pem here; the tests on this server depend on it when they
        // present user4's certificate.
        ASSERT_TRUE(server.Providers().AddUser("alice", 4, Pki("user4.pem"), error)) << error;
    }
};

}  // namespace

TEST_F(MsgProSessionTest, LogsInLoadsAndPlacesAndCancelsASignedOrder) {
    ConnectReady(MpCsp("user4"));
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();
    const std::string placed = Send(
        "<command id=\"neworder\"><security><board>TQBR</board><seccode>ALFA</seccode></security>"
        "<client>C001</client><price>150.00</price><quantity>2</quantity><buysell>B</buysell></command>");
    const int64_t id = TransactionId(placed);
    ASSERT_GE(id, 0) << placed;
    // The closing quote and bracket are part of the tag, so order 12 is not mistaken for order
    // 123.
    const std::string tag = "<order transactionid=\"" + std::to_string(id) + "\">";
    EXPECT_GE(messages.WaitFor({tag, "<status>active</status>"}), 0) << Dump();
    EXPECT_EQ(Send("<command id=\"cancelorder\"><transactionid>" + std::to_string(id) + "</transactionid></command>"),
              kSuccess);
    EXPECT_GE(messages.WaitFor({tag, "<status>cancelled</status>"}), 0) << Dump();
    const auto seen = server.Trading().Transactions();
    // One transaction for the order and one for its cancel. The count is asserted first because
    // the loop below would pass on an empty list.
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& t : seen) {
        EXPECT_EQ(t.login, "alice");
        EXPECT_TRUE(t.request.signedTrailer);
        EXPECT_TRUE(t.request.signerChecked);
    }
    EXPECT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);
}

TEST_F(MsgProSessionTest, AnExpiredCertificateFailsBeforeAnyConnection) {
    // The connect command itself still answers success; the certificate's failure arrives later as
    // an `<error>` message.
    ASSERT_EQ(Send(ConnectXml("secret", MpCsp("expired"))), kSuccess);
    // The comparison signs are matched in their escaped form, since the reason is carried as XML
    // text.
    const int error =
        messages.WaitFor({"<error>", "cQMyCryptoMsgPro::initMP", "(tToday &lt; tBegin  || tToday &gt; tEnd)"});
    EXPECT_GE(error, 0) << Dump();
    // A count of zero shows that the dates were checked before the server was contacted.
    EXPECT_EQ(server.ConnectionsAccepted(), 0u);
}

TEST_F(MsgProSessionTest, AServerWithoutTheUsersCertificateRefusesTheExchangeKey) {
    std::string error;
    testserver::TestServer other;
    ASSERT_TRUE(other.Providers().SetCaCertificate(Pki("ca.pem"), error)) << error;
    // This server knows alice by user5.pem while the command below presents user4, so the exchange
    // key has no matching certificate. The fixture's own server takes no part.
    ASSERT_TRUE(other.Providers().AddUser("alice", 4, Pki("user5.pem"), error)) << error;
    ASSERT_TRUE(other.AddUser("alice", "secret"));
    ASSERT_TRUE(other.Start());
    const std::string connect =
        "<command id=\"connect\"><login>alice</login><password>secret</password>"
        "<host>127.0.0.1</host><port>" +
        std::to_string(other.Port()) + "</port><rqdelay>10</rqdelay>" + MpCsp("user4") + "</command>";
    ASSERT_EQ(Send(connect), kSuccess);
    EXPECT_GE(messages.WaitFor({"<server_status connected=\"error\">Не найден сертификат для ключа обмена"}), 0)
        << Dump();
    other.Stop();
}

// The server's word is its envelope: one the user's key does not open ends the login.
TEST_F(MsgProSessionTest, AnEnvelopeForAnotherCertificateEndsTheLogin) {
    std::string error;
    testserver::TestServer other;
    ASSERT_TRUE(other.Providers().SetCaCertificate(Pki("ca.pem"), error)) << error;
    // The login's certificate is the right one, user4.pem; the extra last argument makes the
    // envelope for user5.pem instead, which user4.key cannot open.
    ASSERT_TRUE(other.Providers().AddUser("alice", 4, Pki("user4.pem"), error, Pki("user5.pem"))) << error;
    ASSERT_TRUE(other.Start());
    ASSERT_EQ(Send("<command id=\"connect\"><login>alice</login><password>secret</password><host>127.0.0.1</host>"
                   "<port>" +
                   std::to_string(other.Port()) + "</port><rqdelay>10</rqdelay>" + MpCsp("user4") + "</command>"),
              kSuccess);
    EXPECT_GE(messages.WaitFor({"connected=\"error\""}), 0) << Dump();
    EXPECT_EQ(other.LiveSessions(), 0u);
    // connected="error" alone would fit other failures too; the logged step pins this one to
    // opening the envelope. It is polled because the line need not be on disk when the message
    // arrives.
    EXPECT_TRUE(::WaitFor([&] { return LogsHold("cQCryptoMsgPro::importSessionKey: DecryptSessionKey"); }));
    other.Stop();
}

// A key that is not the certificate's opens nothing: the login ends with the library's reason.
TEST_F(MsgProSessionTest, AKeyOfAnotherCertificateCannotOpenTheEnvelope) {
    // The reverse of the previous test: the server envelopes correctly for user4.pem, but the
    // client holds user5.key.
    const std::string csp = "<csp type=\"MP\"><path>pse</path><key>" + Pki("user5.key") + "</key><cert>" +
                            Pki("user4.pem") + "</cert><cpcert>" + Pki("ca.pem") + "</cpcert></csp>";
    ASSERT_EQ(Send(ConnectXml("secret", csp)), kSuccess);
    EXPECT_GE(messages.WaitFor({"connected=\"error\""}), 0) << Dump();
    EXPECT_EQ(server.LiveSessions(), 0u);
    EXPECT_TRUE(::WaitFor([&] { return LogsHold("cQCryptoMsgPro::importSessionKey: DecryptSessionKey"); }));
}
