// Sessions of crypto kind 5 end to end: the library loads our SSL library from
// beside itself and runs a TLS handshake with the test server inside the
// login's RQ_HANDSHAKE steps; the server finds the user by the certificate it
// was shown, hands the header key over as records, checks the signed
// challenge, the password digest and the signed transactions' signer, and
// both sides carry every packet body as TLS records.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Session.h"
#include "support/WaitFor.h"

using namespace e2e;

namespace {

std::string Pki(const std::string& name) { return std::string(QXA_TEST_PKI_DIR) + "/" + name; }

// The SSL user's files: its key is kept under "keypass", which is also its login password.
std::string SslCsp(const std::string& cert = "user5", const std::string& key = "user5-protected",
                   const std::string& password = "keypass") {
    return "<csp type=\"MPSSL\"><path>" + std::string(QXA_TEST_PKI_DIR) + "</path><key>" + Pki(key + ".key") +
           "</key><cert>" + Pki(cert + ".pem") + "</cert><cpcert>" + Pki("ca.pem") + "</cpcert><password>" + password +
           "</password></csp>";
}

std::string ConnectTo(uint16_t port, const std::string& csp) {
    return "<command id=\"connect\"><login>bob</login><host>127.0.0.1</host><port>" + std::to_string(port) +
           "</port><rqdelay>10</rqdelay>" + csp + "</command>";
}

int64_t TransactionId(const std::string& answer) {
    const std::string key = "transactionid=\"";
    const size_t at = answer.find(key);
    if (answer.find("success=\"true\"") == std::string::npos || at == std::string::npos) return -1;
    return std::stoll(answer.substr(at + key.size()));
}

// Kind 5 users on the server: bob, whose password is his key's.
void ServeKindFive(testserver::TestServer& s, const std::string& serverName = "server",
                   const std::string& serverCa = "") {
    std::string error;
    ASSERT_TRUE(s.Providers().SetCaCertificate(Pki("ca.pem"), error)) << error;
    ASSERT_TRUE(s.Providers().SetSslIdentity(Pki(serverName + ".key"), Pki(serverName + ".pem"), error,
                                             serverCa.empty() ? "" : Pki(serverCa)))
        << error;
    ASSERT_TRUE(s.Providers().AddUser("bob", 5, Pki("user5.pem"), error)) << error;
    ASSERT_TRUE(s.AddUser("bob", "keypass"));
}

class SslSessionTest : public SessionTest {
protected:
    // The provider's step is logged, not shown: some log file of the session holds it.
    bool LogsHold(const std::string& text) {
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
        ServeKindFive(server);
    }
};

}  // namespace

TEST_F(SslSessionTest, LogsInLoadsAndPlacesAndCancelsASignedOrder) {
    ASSERT_EQ(Send(ConnectTo(server.Port(), SslCsp())), kSuccess);
    ASSERT_GE(messages.WaitFor({"<server_status", kConnectedTrue}), 0) << Dump();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();
    const std::string placed = Send(
        "<command id=\"neworder\"><security><board>TQBR</board><seccode>ALFA</seccode></security>"
        "<client>C001</client><price>150.00</price><quantity>2</quantity><buysell>B</buysell></command>");
    const int64_t id = TransactionId(placed);
    ASSERT_GE(id, 0) << placed;
    const std::string tag = "<order transactionid=\"" + std::to_string(id) + "\">";
    EXPECT_GE(messages.WaitFor({tag, "<status>active</status>"}), 0) << Dump();
    EXPECT_EQ(Send("<command id=\"cancelorder\"><transactionid>" + std::to_string(id) + "</transactionid></command>"),
              kSuccess);
    EXPECT_GE(messages.WaitFor({tag, "<status>cancelled</status>"}), 0) << Dump();
    const auto seen = server.Trading().Transactions();
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& t : seen) {
        EXPECT_EQ(t.login, "bob");
        EXPECT_TRUE(t.request.signedTrailer);
        EXPECT_TRUE(t.request.signerChecked);
    }
    EXPECT_GE(server.ProcessedCount(106), 2u);  // RQ_HANDSHAKE
    EXPECT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);
    EXPECT_GE(messages.WaitFor({"<server_status", kConnectedFalse}), 0) << Dump();
    // The key's password, which is also the login's, is in no log.
    EXPECT_FALSE(LogsHold("keypass"));
}

// Failures before any connection: the own key's and certificate's, in the error the client sees.
TEST_F(SslSessionTest, AWrongPasswordOrAnExpiredCertificateFailsBeforeAnyConnection) {
    ASSERT_EQ(Send(ConnectTo(server.Port(), SslCsp("user5", "user5-protected", "wrong"))), kSuccess);
    EXPECT_GE(messages.WaitFor({"<error>", "cQMyCryptoSsl::initSSL", "SPRO_PrivateKeyRead failed", "Ошибка SSL"}), 0)
        << Dump();
    ASSERT_TRUE(WaitUntilNotConnected());  // the failed attempt has ended before the next one
    ASSERT_EQ(Send(ConnectTo(server.Port(), SslCsp("expired", "expired"))), kSuccess);
    EXPECT_GE(messages.WaitFor({"<error>", "cQMyCryptoSsl::initSSL", "(tToday&lt;tBegin||tToday&gt;tEnd)",
                                "Истек срок действия сертификата"}),
              0)
        << Dump();
    EXPECT_EQ(server.ConnectionsAccepted(), 0u);
}

// The server's word is its certificate: one the user's CA did not sign, or one
// out of its period, ends the login at the handshake.
TEST_F(SslSessionTest, AServerWhoseCertificateDoesNotVerifyEndsTheLogin) {
    const struct {
        const char* name;
        const char* ca;
        const char* logged;
    } rows[] = {
        {"stranger", "otherca.pem", "cQCryptoSsl::handshake: SPRO_SslHandshake: SPRO_ERROR_SSL"},
        {"expired", "", "cQCryptoSsl::handshake: (tToday<tBegin||tToday>tEnd)"},
    };
    size_t from = 0;
    for (const auto& r : rows) {
        testserver::TestServer other;
        ServeKindFive(other, r.name, r.ca);
        ASSERT_TRUE(other.Start());
        ASSERT_EQ(Send(ConnectTo(other.Port(), SslCsp())), kSuccess);
        const int at = messages.WaitFor({"connected=\"error\""}, from);
        EXPECT_GE(at, 0) << Dump();
        if (at >= 0) from = static_cast<size_t>(at) + 1;
        EXPECT_TRUE(::WaitFor([&] { return other.LiveSessions() == 0; }));
        EXPECT_TRUE(::WaitFor([&] { return LogsHold(r.logged); })) << r.name;
        EXPECT_TRUE(WaitUntilNotConnected());
        other.Stop();
    }
}

// A user whose certificate the server does not know is not let in.
TEST_F(SslSessionTest, AServerThatKnowsNotTheCertificateEndsTheLogin) {
    testserver::TestServer other;
    std::string error;
    ASSERT_TRUE(other.Providers().SetCaCertificate(Pki("ca.pem"), error)) << error;
    ASSERT_TRUE(other.Providers().SetSslIdentity(Pki("server.key"), Pki("server.pem"), error)) << error;
    ASSERT_TRUE(other.Providers().AddUser("bob", 5, Pki("user4.pem"), error)) << error;
    ASSERT_TRUE(other.AddUser("bob", "keypass"));
    ASSERT_TRUE(other.Start());
    ASSERT_EQ(Send(ConnectTo(other.Port(), SslCsp())), kSuccess);
    EXPECT_GE(messages.WaitFor({"connected=\"error\""}), 0) << Dump();
    EXPECT_TRUE(::WaitFor([&] { return other.LiveSessions() == 0; }));
    other.Stop();
}

// Run by ctest with the SSL library's file name set to a file that is not
// there, or to a library that lacks one procedure (QXA_E2E_SSLPRO_FAILURE:
// the loader's code): connect with kind 5 ends with that code's text.
using SslLibraryTest = SessionTest;
TEST_F(SslLibraryTest, TheLibraryMissingOrLackingAProcedureIsNamed) {
    const char* expected = std::getenv("QXA_E2E_SSLPRO_FAILURE");
    if (!expected) GTEST_SKIP() << "run by ctest with the SSL library's file name changed";
    const std::string code = expected;
    const char* text = code == "0x20000011" ? "Невозможно загрузить" : "Невозможно получить адрес процедуры из";
    ASSERT_EQ(Send(ConnectTo(server.Port(), SslCsp())), kSuccess);
    EXPECT_GE(messages.WaitFor({"<error>", "cQMyCryptoSsl::initSSL", "QC_CRYPTLIBTYPE_SSLPRO", text, "sslpro.dll"}), 0)
        << Dump();
    EXPECT_EQ(server.ConnectionsAccepted(), 0u);
}
