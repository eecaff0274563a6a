// The GOST crypto kinds end to end over the GOST engine: the user's key in a
// container (kinds 2 and 3) or behind a store certificate (kinds 6-8), the
// server's key and certificate made at test time; connect logs in with the
// signed challenge and the session key wrapped under the agreed key, the
// packets go enciphered, a signed order is placed and cancelled, and a wrong
// login, an altered signature or a missing container ends the login with its text;
// each kind also logs in from a host of its own that loads nothing of OpenSSL.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "OrderTexts.h"
#include "Session.h"
#include "crypto/GostEngineLoader.h"
#include "crypto/GostKeys.h"
#include "support/TestPki.h"

using namespace e2e;

namespace {

void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct Kind {
    const char* name;  // the csp element's type
    int keyType;
    bool store;  // the key behind a store certificate, else a container
};

class ProviderGost : public SessionTest, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override {
        if (!qxa::csp::GostEngineReady()) GTEST_SKIP() << "GOST engine not installed";
        SessionTest::SetUp();
        // The library and this test read the same root from the environment.
        root = (dir.path() / "crypto").string();
        setenv("QXA_CRYPTO_ROOT", root.c_str(), 1);
        serverKey = testpki::GostKey(GetParam().keyType);
        ASSERT_TRUE(serverKey);
        WriteBytes(ServerCertPath(), testpki::Der(testpki::MakeCert(serverKey.get(), "7F", "server").get()));
        EVP_PKEY_up_ref(serverKey.get());
        ASSERT_TRUE(server.Providers().AddServerKey(std::shared_ptr<EVP_PKEY>(serverKey.get(), EVP_PKEY_free)));
        userKey = testpki::GostKey(GetParam().keyType);
        ASSERT_TRUE(userKey);
    }
    void TearDown() override {
        if (!qxa::csp::GostEngineReady()) return;
        SessionTest::TearDown();
        unsetenv("QXA_CRYPTO_ROOT");
    }

    std::string ServerCertPath() const { return (dir.path() / "server.cer").string(); }

    // The user's key in the container "u1" (and its certificate in the store
    // "MY" for the store kinds); the server told of `serverLogin` for it.
    void MakeUser(const std::string& serverLogin = "alice") {
        const std::vector<uint8_t> der =
            testpki::Der(testpki::MakeCert(userKey.get(), "0A01B2", "alice", -3600, 86400, serverKey.get()).get());
        ASSERT_EQ(qxa::csp::SaveContainer("u1", userKey.get(), der.data(), der.size()), 0u);
        if (GetParam().store) {
            std::filesystem::create_directories(std::filesystem::path(root) / "stores" / "MY");
            WriteBytes(std::filesystem::path(root) / "stores" / "MY" / "alice.cer", der);
        }
        ASSERT_TRUE(server.AddCertificateUser(serverLogin, der));
    }

    std::string Csp(const std::string& name = "u1") const {
        const std::string type = GetParam().name;
        if (GetParam().store)
            return "<csp type=\"" + type + "\"><storage>MY</storage><serial>0A01B2</serial><server_cert>" +
                   ServerCertPath() + "</server_cert></csp>";
        const char* element = type == "SC" ? "key_id" : "container_name";
        return "<csp type=\"" + type + "\"><" + element + ">" + name + "</" + element + "><server_cert>" +
               ServerCertPath() + "</server_cert></csp>";
    }

    void ExpectLoginError(const std::string& csp, const std::string& message) {
        ASSERT_EQ(Send(ConnectXml("secret", csp)), kSuccess);
        EXPECT_GE(messages.WaitFor({message}), 0) << Dump();
        EXPECT_TRUE(::WaitFor([&] { return server.LiveSessions() == 0; }));
        EXPECT_EQ(messages.WaitFor({"<server_status", kConnectedTrue}, 0, std::chrono::milliseconds(0)), -1);
    }

    std::string root;
    testpki::Key serverKey, userKey;
};

TEST_P(ProviderGost, LogsInPlacesAndCancelsASignedOrderAndDisconnects) {
    MakeUser();
    ConnectReady(Csp());
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();
    const std::string resting = Send(
        "<command id=\"neworder\"><security><board>TQBR</board><seccode>ALFA</seccode></security>"
        "<client>C001</client><price>150.00</price><quantity>2</quantity><buysell>B</buysell></command>");
    const int64_t id = TransactionId(resting);
    ASSERT_GE(id, 0) << resting;
    const std::string tag = "<order transactionid=\"" + std::to_string(id) + "\">";
    EXPECT_GE(messages.WaitFor({tag, "<status>active</status>"}), 0) << Dump();
    EXPECT_EQ(Send("<command id=\"cancelorder\"><transactionid>" + std::to_string(id) + "</transactionid></command>"),
              kSuccess);
    EXPECT_GE(messages.WaitFor({tag, "<status>cancelled</status>"}), 0) << Dump();

    // Both transactions came signed with a signature of the user key's size.
    const auto seen = server.Trading().Transactions();
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& t : seen) {
        EXPECT_EQ(t.resume, 0);
        ASSERT_EQ(t.request.signatures.size(), 1u);
        EXPECT_EQ(t.request.signatures[0].size(), static_cast<size_t>(EVP_PKEY_get_size(userKey.get())));
    }
    EXPECT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);
    EXPECT_GE(messages.WaitFor({"<server_status", kConnectedFalse}), 0) << Dump();
}

// A host that does nothing with OpenSSL itself (this process loaded the GOST
// engine for the server and the keys): the library loads what the kind needs,
// for a store certificate as for a container, before it reads any GOST key.
TEST_P(ProviderGost, LogsInInAHostThatNeverLoadedTheEngine) {
    MakeUser();
    const std::filesystem::path logs = dir.path() / "host-logs";
    std::filesystem::create_directories(logs);
    const std::filesystem::path command = dir.path() / "connect.xml";
    std::ofstream(command) << ConnectXml("secret", Csp());
    // The crypto root comes with the environment; no configuration may load the engine.
    const std::string line =
        "env -u OPENSSL_CONF " QXA_BINARY_DIR "/qxa_csp_host " + logs.string() + " " + command.string() + " 2>&1";
    FILE* p = popen(line.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, p)) output += buffer;
    const int status = pclose(p);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find(kConnectedTrue), std::string::npos) << output;
    EXPECT_EQ(output.find("<error>"), std::string::npos) << output;
}

TEST_P(ProviderGost, ALoginOtherThanTheCertificatesUserIsRefusedAsAWrongPassword) {
    MakeUser("bob");
    ExpectLoginError(Csp(), "<server_status connected=\"error\">Неверный идентификатор, пароль или Touch Memory");
}

TEST_P(ProviderGost, AnAlteredChallengeSignatureIsRefused) {
    MakeUser();
    testserver::SessionOptions o = server.GetSessionOptions();
    o.alterSignature = true;
    server.SetSessionOptions(o);
    ExpectLoginError(Csp(), "<server_status connected=\"error\">Не найден или неверный сертификат ключа ЭЦП");
}

TEST_P(ProviderGost, AMissingKeyEndsTheLoginWithItsStep) {
    MakeUser();
    if (GetParam().store) {
        qxa::csp::DeleteContainer("u1");
        ExpectLoginError(Csp(), "<error>cQMyCryptoWin::initCPCA: CryptAcquireCertificatePrivateKey: ");
    } else {
        const std::string func = std::string(GetParam().name) == "SC" ? "initSC" : "initCP";
        ExpectLoginError(Csp("u9"), "<error>cQMyCryptoWin::" + func + ": CryptAcquireContext: ");
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProviderGost,
                         ::testing::Values(Kind{"CP", NID_id_GostR3410_2012_512, false},
                                           Kind{"SC", NID_id_GostR3410_2001, false},
                                           Kind{"CPBB", NID_id_GostR3410_2001, true},
                                           Kind{"CPBB_2012_256", NID_id_GostR3410_2012_256, true},
                                           Kind{"CPBB_2012_512", NID_id_GostR3410_2012_512, true}),
                         [](const ::testing::TestParamInfo<Kind>& i) { return std::string(i.param.name); });

}  // namespace
