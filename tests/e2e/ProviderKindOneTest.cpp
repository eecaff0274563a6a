// Crypto kind 1 end to end: the user's key in its key files and the server's
// certificate made at test time; connect logs in with the signed challenge and
// the wrapped session key, the packets go enciphered, a signed order is placed
// and cancelled, and each way the key or a certificate is wrong ends the login
// with its text.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Session.h"
#include "crypto/CertRQClient.h"
#include "crypto/CryptoError.h"
#include "crypto/KeyFileStore.h"
#include "crypto/KeyFiles.h"
#include "support/TestPki.h"

using namespace e2e;

namespace {

void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string NewOrder(const std::string& price) {
    return "<command id=\"neworder\"><security><board>TQBR</board><seccode>ALFA</seccode></security>"
           "<client>C001</client><price>" +
           price + "</price><quantity>2</quantity><buysell>B</buysell></command>";
}

int64_t TransactionId(const std::string& answer) {
    const std::string key = "transactionid=\"";
    const size_t at = answer.find(key);
    if (answer.find("success=\"true\"") == std::string::npos || at == std::string::npos) return -1;
    return std::stoll(answer.substr(at + key.size()));
}

class ProviderKindOne : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        std::filesystem::create_directories(dir.path() / "keys");
        WriteBytes(ServerCertPath(), testpki::Der(testpki::MakeCert(serverKey.get(), "7F", "server").get()));
    }

    std::string ServerCertPath() const { return (dir.path() / "server.cer").string(); }

    // The user's key files under keys/<keyId>/ and the server told of the certificate.
    void MakeUser(const std::string& serial, long notAfter = 86400, bool tellServer = true) {
        testpki::Cert cert = testpki::MakeCert(userKey.get(), serial, "alice", -3600, notAfter, serverKey.get());
        const std::vector<uint8_t> der = testpki::Der(cert.get());
        ASSERT_TRUE(qxa::csp::BuildKeyFiles(userKey.get(), "k1", "keypass", der.data(), der.size(), files));
        const char* step = nullptr;
        const std::string keys = (dir.path() / "keys").string() + "/";
        ASSERT_EQ(qxa::csp::SaveKeyFiles(keys.c_str(), "k1", files, step), 0u) << step;
        if (tellServer) {
            ASSERT_TRUE(server.AddCertificateUser("alice", der));
        }
    }

    // The crypto settings the connect command carries.
    std::string Csp(const std::string& password = "keypass", const std::string& keyId = "k1",
                    const std::string& serverCert = "") {
        return "<csp type=\"MS\"><key_path>" + (dir.path() / "keys").string() + "/</key_path><key_id>" + keyId +
               "</key_id><password>" + password + "</password><server_cert>" +
               (serverCert.empty() ? ServerCertPath() : serverCert) + "</server_cert></csp>";
    }

    // The connect command is accepted and the login ends with this message
    // (an error of the crypto layer, or the server's refusal as a status).
    void ExpectLoginError(const std::string& csp, const std::string& message) {
        ASSERT_EQ(Send(ConnectXml("secret", csp)), kSuccess);
        EXPECT_GE(messages.WaitFor({message}), 0) << Dump();
        EXPECT_TRUE(::WaitFor([&] { return server.LiveSessions() == 0; }));
        EXPECT_EQ(messages.WaitFor({"<server_status", kConnectedTrue}, 0, std::chrono::milliseconds(0)), -1);
    }

    // A wrong password whose decryption fails on the padding, as nearly every
    // one does (a few in a thousand pass it and fail on the check value).
    std::string WrongPassword() const {
        for (int i = 0;; ++i) {
            const std::string p = "wrong" + std::to_string(i);
            if (qxa::csp::OpenKeyFiles(files.header.data(), files.header.size(), files.data.data(), files.data.size(),
                                       "k1", p.c_str())
                    .code == qxa::QCRYPTO::NTE_BAD_DATA)
                return p;
        }
    }

    qxa::csp::KeyFileImage files;
    testpki::Key serverKey = testpki::RsaKey(1024);
    testpki::Key userKey = testpki::RsaKey(1024);
};

TEST_F(ProviderKindOne, LogsInPlacesAndCancelsASignedOrderAndDisconnects) {
    MakeUser("01A2B3C4D5");
    ConnectReady(Csp());
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();

    const std::string resting = Send(NewOrder("150.00"));
    const int64_t id = TransactionId(resting);
    ASSERT_GE(id, 0) << resting;
    const std::string tag = "<order transactionid=\"" + std::to_string(id) + "\">";
    EXPECT_GE(messages.WaitFor({tag, "<status>active</status>"}), 0) << Dump();
    EXPECT_EQ(Send("<command id=\"cancelorder\"><transactionid>" + std::to_string(id) + "</transactionid></command>"),
              kSuccess);
    EXPECT_GE(messages.WaitFor({tag, "<status>cancelled</status>"}), 0) << Dump();

    // Both transactions came signed by the user's key and were accepted.
    const auto seen = server.Trading().Transactions();
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& t : seen) {
        EXPECT_EQ(t.resume, 0);
        ASSERT_EQ(t.request.signatures.size(), 1u);
        EXPECT_EQ(t.request.signatures[0].size(), 128u);
    }
    EXPECT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);
    EXPECT_GE(messages.WaitFor({"<server_status", kConnectedFalse}), 0) << Dump();
    // The key's password reaches no log file.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
        if (e.path().extension() != ".log") continue;
        std::ifstream in(e.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find("keypass"), std::string::npos) << e.path();
    }
}

TEST_F(ProviderKindOne, AKeyMadeByARequestAndSavedWithItsCertificateLogsIn) {
    qxa::QCRYPTO::CCertRQClient requests;
    std::string request;
    const std::string keys = (dir.path() / "keys").string() + "/";
    ASSERT_EQ(requests.CreateRequest(keys.c_str(), "O=Firm, C=RU", "alice", "k1", "keypass", 1, request, "k1"), 0u)
        << requests.GetWhat();
    testpki::Request req = testpki::ParseRequest(request);
    ASSERT_TRUE(req);
    const std::vector<uint8_t> der = testpki::Der(testpki::SignRequest(req.get(), serverKey.get(), "0AF1").get());
    ASSERT_EQ(requests.ReceiveCertificate(0, der.data(), static_cast<uint32_t>(der.size())), 1u) << requests.GetWhat();
    ASSERT_TRUE(server.AddCertificateUser("alice", der));
    ConnectReady(Csp());
    EXPECT_EQ(server.LiveSessions(), 1u);
}

TEST_F(ProviderKindOne, AWrongKeyPasswordEndsTheLoginWithItsText) {
    MakeUser("01A2B3C4D5");
    ExpectLoginError(Csp(WrongPassword()), "<error>Crypto system: Wrong key access password");
}

TEST_F(ProviderKindOne, AMissingKeySetEndsTheLoginWithTheFileInTheText) {
    MakeUser("01A2B3C4D5");
    ExpectLoginError(Csp("keypass", "k9"), "<error>cQMyCryptoWin::getMyKeySetFromFile: " +
                                               (dir.path() / "keys").string() + "/k9/exchange.hdr");
}

TEST_F(ProviderKindOne, AnExpiredUserCertificateEndsTheLogin) {
    MakeUser("01A2B3C4D5", -60);
    ExpectLoginError(Csp(), "<error>cQMyCryptoWin::initMS: _checkCertPeriod: ");
}

TEST_F(ProviderKindOne, AnExpiredServerCertificateEndsTheLogin) {
    MakeUser("01A2B3C4D5");
    const std::string old = (dir.path() / "old.cer").string();
    WriteBytes(old, testpki::Der(testpki::MakeCert(serverKey.get(), "7E", "server", -7200, -3600).get()));
    ExpectLoginError(Csp("keypass", "k1", old), "<error>cQCryptoWin::initSvr: _checkCertPeriod: ");
}

TEST_F(ProviderKindOne, ACertificateTheServerDoesNotKnowIsRefused) {
    // The server knows a certificate whose serial only ends like the user's.
    MakeUser("01A2B3C4D5", 86400, false);
    testpki::Key other = testpki::RsaKey(1024);
    ASSERT_TRUE(
        server.AddCertificateUser("alice", testpki::Der(testpki::MakeCert(other.get(), "C4D5", "alice").get())));
    ExpectLoginError(Csp(), "<server_status connected=\"error\">Не найден сертификат для ключа обмена");
}

TEST_F(ProviderKindOne, AChallengeSignedByAnotherKeyIsRefused) {
    // The server holds another key under the user's serial number: the
    // signature does not verify and the session key cannot be opened.
    MakeUser("01A2B3C4D5", 86400, false);
    testpki::Key other = testpki::RsaKey(1024);
    ASSERT_TRUE(
        server.AddCertificateUser("alice", testpki::Der(testpki::MakeCert(other.get(), "01A2B3C4D5", "alice").get())));
    ASSERT_EQ(Send(ConnectXml("secret", Csp())), kSuccess);
    EXPECT_GE(messages.WaitFor({"<server_status connected=\"error\">"}), 0) << Dump();
    EXPECT_EQ(messages.WaitFor({"<server_status", kConnectedTrue}, 0, std::chrono::milliseconds(0)), -1);
    EXPECT_TRUE(::WaitFor([&] { return server.LiveSessions() == 0; }));
}

}  // namespace
