// The login with a crypto provider (crypto kinds other than 0), against a
// scripted server end that speaks through the same fake session cipher: the
// kind byte and certificate blob, the session key import, the signed
// challenge, the handshake and header key of kind 4, and each way the
// provider's failure ends the login with 9; kind 2 announces its provider type
// when the session asks for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <memory>

#include "crypto/CspCertificates.h"
#include "crypto/GostKeys.h"
#include "crypto/ProtocolConstants.h"
#include "crypto/Sha1.h"
#include "support/FakeCiphers.h"
#include "support/Loopback.h"
#include "support/TempDir.h"
#include "support/TestPki.h"
#include "tradeclient/Harness.h"

using namespace qxa;
using namespace tstest;
using fakecrypto::FakeOwnKey;
using fakecrypto::FakeSession;
using Bytes = std::vector<uint8_t>;

namespace {

// The server's end of one connection: requests in gamma mode, replies in
// cipher feedback, under the initial keys until a context or keys are given.
class ServerEnd {
public:
    explicit ServerEnd(int fd) : m_in(fd), m_out(fd) {
        const crypto::StreamKeySetting keys = crypto::DefaultStreamKeySetting();
        for (CSocketStream* s : {&m_in, &m_out}) {
            s->SetKeySync(keys.synchro.data(), keys.key.data(), false);
            s->SetKeySync(keys.synchro.data(), keys.key.data(), true);
        }
        m_in.SetReceiveMode(1);
        m_out.SetSendMode(2);
        m_out.Reset(true);
    }
    ~ServerEnd() {
        for (CSocketStream* s : {&m_in, &m_out}) {
            s->AttachContext(nullptr);
            s->Attach(transport::kInvalidSocket, false, false);  // the peer closes the socket
        }
    }
    void Context(CCryptoContext* c) {
        m_in.AttachContext(c);
        m_out.AttachContext(c);
    }
    void HeaderKey(const uint8_t synchro[8], const uint8_t key[32]) {
        m_in.SetKeySync(synchro, key, true);
        m_out.SetKeySync(synchro, key, true);
        m_headerKey = true;
    }
    // The next request, positioned at its body; its code, or -1.
    int Receive() {
        m_in.Reset(false);
        while (!m_in.IsTransferComplete())
            if (m_in.RecvPacket(m_headerKey) < 0) return -1;
        return m_in.m_requestCode;
    }
    CSocketStream& In() { return m_in; }
    // The reply being written; Reply sends it and starts the next.
    CSocketStream& Out() { return m_out; }
    void Reply(uint8_t code) {
        m_out.ResetWrite();
        m_out.m_packetFlags = 2;
        m_out.m_requestCode = code;
        while (!m_out.IsTransferComplete())
            if (m_out.SendPacket(m_headerKey) < 0) break;
        m_out.Reset(true);
    }

private:
    CSocketStream m_in;
    CSocketStream m_out;
    bool m_headerKey = false;
};

const Bytes kChallenge = {9, 8, 7, 6};
// The key blob's length, the blob, then the key's vector.
const Bytes kKeyBlob = {0x02, 0, 0, 0, 0xAA, 0xBB, 1, 2, 3, 4, 5, 6, 7, 8};

// The password reply of a provider session: fields 1 and 4 to 13.
void WriteAcceptingPasswordReply(CSocketStream& out) {
    out.WriteByte(0);
    out.WriteChar('m');
    out.WriteByte(1);
    out.WriteByte(2);
    out.WritePacked32(30);
    out.WriteByte(0);
    out.WriteByte(0);
    out.WriteByte(0);
    out.WriteByte(0);
    out.WritePacked32(0);
    out.WritePacked32(500);  // the transaction-text counter's start
}

struct Kind1 {
    std::unique_ptr<CCryptoContext> client = fakecrypto::Context(1);
    std::unique_ptr<CCryptoContext> server = fakecrypto::Context(1);
    Kind1() { client->own = std::make_unique<FakeOwnKey>(); }
    FakeOwnKey& Own() { return static_cast<FakeOwnKey&>(*client->own); }
    FakeSession& Session() { return fakecrypto::Session(*client); }
};

// The login of kind 1 up to the password request, checked field by field.
void ServeLoginOfKind1(ServerEnd& e, const Bytes& keyBlob) {
    ASSERT_EQ(e.Receive(), RQ_LOGIN);
    CSocketStream& in = e.In();
    char letter = 0;
    uint16_t w1 = 0, w2 = 0, w3 = 0, largest = 0, blobLength = 0;
    char login[13] = {1};
    uint8_t kind = 0, blob[3] = {};
    ASSERT_TRUE(in.ReadChar(letter) && in.ReadWord(w1) && in.ReadWord(w2) && in.ReadWord(w3) &&
                in.ReadString(12, login) && in.ReadWord(largest) && in.ReadByte(kind) && in.ReadWord(blobLength) &&
                in.ReadBytes(3, blob, false));
    EXPECT_EQ(letter, 'f');
    EXPECT_EQ(w1, 64);
    EXPECT_EQ(w2, 1);
    EXPECT_EQ(w3, 460);
    EXPECT_STREQ(login, "");  // no login with a crypto kind
    EXPECT_EQ(largest, 65512);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(Bytes(blob, blob + 3), (Bytes{0xCE, 0x27, 0x01}));
    CSocketStream& out = e.Out();
    out.WriteByte(0);
    out.WriteWord(static_cast<uint16_t>(keyBlob.size()));
    out.WriteBytes(static_cast<uint32_t>(keyBlob.size()), keyBlob.data(), false);
    out.WriteByte(static_cast<uint8_t>(kChallenge.size()));
    out.WriteBytes(static_cast<uint32_t>(kChallenge.size()), kChallenge.data(), false);
    e.Reply(RQ_LOGIN);
}

TEST(ProviderLogin, KindOneSignsTheChallengeAndTalksThroughTheSessionCipher) {
    Kind1 k;
    looptest::Peer peer([&](int fd) {
        ServerEnd e(fd);
        ServeLoginOfKind1(e, kKeyBlob);
        e.Context(k.server.get());
        ASSERT_EQ(e.Receive(), RQ_PWD);
        char login[13] = {};
        uint16_t signatureLength = 0;
        uint8_t signature[4] = {};
        ASSERT_TRUE(e.In().ReadString(12, login) && e.In().ReadWord(signatureLength) &&
                    e.In().ReadBytes(4, signature, false));
        EXPECT_STREQ(login, kUser);
        EXPECT_EQ(signatureLength, 4);
        EXPECT_EQ(Bytes(signature, signature + 4), (Bytes{6, 7, 8, 9}));  // the challenge, signed as it came
        WriteAcceptingPasswordReply(e.Out());
        e.Reply(RQ_PWD);
        ASSERT_EQ(e.Receive(), kTransact);
        int32_t payload = 0;
        e.In().ReadPacked32(payload);
        e.Out().WritePacked32(1);
        e.Out().WritePacked32(payload);
        e.Reply(kTransact);
        e.Receive();  // the logout
    });
    Harness h;
    h.record.cryptoKind = 1;
    CConnectParams p = h.Settings(peer.Port());
    p.cryptoContext = k.client.get();
    ASSERT_EQ(h.client->ConnectAndLogin(p), 0);
    CCryptoContext* owned = k.client.release();  // the stream owns it from a successful login on
    EXPECT_EQ(fakecrypto::Session(*owned).imported, Bytes(kKeyBlob.begin(), kKeyBlob.begin() + 6));
    EXPECT_EQ(static_cast<FakeOwnKey&>(*owned->own).lastSteps, 7);
    EXPECT_EQ(h.record.textCounter, 500u);
    ASSERT_GE(Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 33), 0);
    EXPECT_EQ(ReadTransactReply(*h.client).payload, 33);
    h.client->Close(0, nullptr);  // releases the context
}

TEST(ProviderLogin, ARefusedSignatureEndsWithNine) {
    Kind1 k;
    k.Own().fail = true;
    looptest::Peer peer([&](int fd) {
        ServerEnd e(fd);
        ServeLoginOfKind1(e, kKeyBlob);
        e.Receive();
    });
    Harness h;
    h.record.cryptoKind = 1;
    CConnectParams p = h.Settings(peer.Port());
    p.cryptoContext = k.client.get();
    EXPECT_EQ(h.client->ConnectAndLogin(p), kLoginCryptoFailure);
    EXPECT_NE(h.LogText().find("FakeOwnKey::signData: refused: no key"), std::string::npos);
}

struct KeyBlobCase {
    Bytes blob;
    uint32_t importResult;
    int32_t result;
    const char* logged;
};

void PrintTo(const KeyBlobCase& c, std::ostream* os) { *os << "result " << c.result; }

class SessionKeyBlob : public ::testing::TestWithParam<KeyBlobCase> {};

TEST_P(SessionKeyBlob, FailureIsReportedForWhatItIs) {
    Kind1 k;
    k.Session().importResult = GetParam().importResult;
    looptest::Peer peer([&](int fd) {
        ServerEnd e(fd);
        ServeLoginOfKind1(e, GetParam().blob);
        e.Receive();
    });
    Harness h;
    h.record.cryptoKind = 1;
    CConnectParams p = h.Settings(peer.Port());
    p.cryptoContext = k.client.get();
    EXPECT_EQ(h.client->ConnectAndLogin(p), GetParam().result);
    const std::string log = h.LogText();
    if (*GetParam().logged)
        EXPECT_NE(log.find(GetParam().logged), std::string::npos) << log;
    else
        EXPECT_EQ(log.find("RQ_LOGIN return incorrect buffer"), std::string::npos) << log;
    EXPECT_EQ(log.find("RQ_LOGIN write failed"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    ProviderLogin, SessionKeyBlob,
    ::testing::Values(
        // A blob whose inner length runs past its field is a bad reply, not a failed write.
        KeyBlobCase{{0x40, 0, 0, 0, 0xAA, 0xBB}, 0, kLoginFailed, "RQ_LOGIN return incorrect buffer"},
        // So is one without room for the vector after it.
        KeyBlobCase{{0x02, 0, 0, 0, 0xAA, 0xBB}, 0, kLoginFailed, "RQ_LOGIN return incorrect buffer"},
        // The provider refuses the key: its own failure, 9.
        KeyBlobCase{kKeyBlob, 0x80090005u, kLoginCryptoFailure, ""}));

// Kind 4 with the header key: kind byte 5, the handshake in two steps, the
// header key under GOST, and the password digest at the end of RQ_PWD.
struct Kind4 {
    std::unique_ptr<CCryptoContext> client = fakecrypto::Context(4);
    std::unique_ptr<CCryptoContext> server = fakecrypto::Context(4);
    Kind4() {
        client->own = std::make_unique<FakeOwnKey>();
        fakecrypto::Session(*client).handshakeStep = [](const uint8_t* input, uint32_t length, uint8_t* output,
                                                        uint32_t* outputLength) -> uint32_t {
            if (!input) {
                output[0] = 'T';
                output[1] = '1';
                *outputLength = 2;
                return 0x2000000Du;
            }
            if (length != 2 || input[0] != 'S' || input[1] != '1') return 0x2000000Bu;
            output[0] = 'T';
            output[1] = '2';
            *outputLength = 2;
            return 0;
        };
    }
};

const std::array<uint8_t, 32> kHeaderKey = {0x77, 0x66, 0x55};
const std::array<uint8_t, 8> kHeaderSync = {0x10, 0x20, 0x30};

// Serves RQ_LOGIN of kind 4 with the header key.
void ServeKind4Login(ServerEnd& e) {
    ASSERT_EQ(e.Receive(), RQ_LOGIN);
    char letter;
    uint16_t w, largest;
    char login[13];
    uint8_t kind = 0;
    ASSERT_TRUE(e.In().ReadChar(letter) && e.In().ReadWord(w) && e.In().ReadWord(w) && e.In().ReadWord(w) &&
                e.In().ReadString(12, login) && e.In().ReadWord(largest) && e.In().ReadByte(kind));
    EXPECT_EQ(largest, 65448);
    EXPECT_EQ(kind, 5);
    EXPECT_EQ(e.In().GetCursor(), e.In().GetDataEnd());  // no certificate blob for kind 4
    e.Out().WriteByte(0);
    e.Out().WriteByte(static_cast<uint8_t>(kChallenge.size()));
    e.Out().WriteBytes(static_cast<uint32_t>(kChallenge.size()), kChallenge.data(), false);
    e.Reply(RQ_LOGIN);
}

// Serves RQ_LOGIN and both handshake steps; the key blob as given.
void ServeKind4Handshake(ServerEnd& e, CCryptoContext& serverContext, uint32_t keyLength) {
    ServeKind4Login(e);
    auto token = [&](const char* want) {
        int32_t n = 0;
        uint8_t t[2] = {};
        ASSERT_TRUE(e.In().ReadPacked32(n) && n == 2 && e.In().ReadBytes(2, t, false));
        EXPECT_EQ(t[0], want[0]);
        EXPECT_EQ(t[1], want[1]);
    };
    ASSERT_EQ(e.Receive(), RQ_HANDSHAKE);
    token("T1");
    e.Out().WritePacked32(1);
    e.Out().WritePacked32(2);
    e.Out().WriteBytes(2, "S1", false);
    e.Reply(RQ_HANDSHAKE);
    ASSERT_EQ(e.Receive(), RQ_HANDSHAKE);
    token("T2");
    // The header key and synchro, each enciphered by the session object.
    std::vector<uint8_t> key(kHeaderKey.begin(), kHeaderKey.end());
    key.resize(keyLength, 0x42);
    key.resize(keyLength + 1);
    uint32_t n = keyLength;
    serverContext.session->encrypt(key.data(), &n);
    std::array<uint8_t, 9> sync{};
    std::copy(kHeaderSync.begin(), kHeaderSync.end(), sync.begin());
    uint32_t m = 8;
    serverContext.session->encrypt(sync.data(), &m);
    CSocketStream& out = e.Out();
    out.WritePacked32(0);
    out.WriteWord(static_cast<uint16_t>(n));
    out.WriteBytes(n, key.data(), false);
    out.WriteWord(static_cast<uint16_t>(m));
    out.WriteBytes(m, sync.data(), false);
    e.Reply(RQ_HANDSHAKE);
}

TEST(ProviderLogin, KindFourRunsTheHandshakeAndUsesTheHeaderKey) {
    Kind4 k;
    looptest::Peer peer([&](int fd) {
        ServerEnd e(fd);
        ServeKind4Handshake(e, *k.server, 32);
        e.Context(k.server.get());
        e.HeaderKey(kHeaderSync.data(), kHeaderKey.data());
        ASSERT_EQ(e.Receive(), RQ_PWD);
        // It ends with the password digest and the language byte.
        CSocketStream& in = e.In();
        const uint32_t body = in.BodySize();
        ASSERT_GE(body, 21u);
        uint8_t digest[32];
        crypto::PasswordKey(kPassword, digest);
        EXPECT_EQ(Bytes(in.Body() + body - 21, in.Body() + body - 1), Bytes(digest, digest + 20));
        WriteAcceptingPasswordReply(e.Out());
        e.Reply(RQ_PWD);
        ASSERT_EQ(e.Receive(), kTransact);
        e.Out().WritePacked32(1);
        e.Out().WritePacked32(8);
        e.Reply(kTransact);
        e.Receive();
    });
    Harness h;
    h.record.cryptoKind = 4;
    h.record.headerKeyOption = 1;
    CConnectParams p = h.Settings(peer.Port());
    p.cryptoContext = k.client.get();
    ASSERT_EQ(h.client->ConnectAndLogin(p), 0);
    k.client.release();
    ASSERT_GE(Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 8), 0);
    EXPECT_EQ(ReadTransactReply(*h.client).payload, 8);
    h.client->Close(0, nullptr);
}

TEST(ProviderLogin, AHeaderKeyOfTheWrongLengthEndsWithNine) {
    Kind4 k;
    looptest::Peer peer([&](int fd) {
        ServerEnd e(fd);
        ServeKind4Handshake(e, *k.server, 40);
        e.Receive();
    });
    Harness h;
    h.record.cryptoKind = 4;
    h.record.headerKeyOption = 1;
    CConnectParams p = h.Settings(peer.Port());
    p.cryptoContext = k.client.get();
    EXPECT_EQ(h.client->ConnectAndLogin(p), kLoginCryptoFailure);
    EXPECT_NE(h.LogText().find("HANDSHAKE: Cryptokey"), std::string::npos);
}

// The handshake request fails in the exchange (the server goes away): its
// text is logged with the stream's trace, and the login ends with 30010.
TEST(ProviderLogin, AFailedHandshakeExchangeIsLoggedWithItsTrace) {
    Kind4 k;
    looptest::Peer peer([&](int fd) {
        ServerEnd e(fd);
        ServeKind4Login(e);
        ASSERT_EQ(e.Receive(), RQ_HANDSHAKE);  // and the connection closes unanswered
    });
    Harness h;
    h.record.cryptoKind = 4;
    h.record.headerKeyOption = 1;
    CConnectParams p = h.Settings(peer.Port());
    p.cryptoContext = k.client.get();
    EXPECT_EQ(h.client->ConnectAndLogin(p), kLoginFailed);
    const std::vector<std::string> lines = testsupport::SplitLines(h.LogText());
    const auto failed = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.size() > 12 && l.compare(l.size() - 13, 13, " RQ_HANDSHAKE") == 0;
    });
    ASSERT_NE(failed, lines.end()) << h.LogText();
    EXPECT_NE(std::find(failed, lines.end(), "RQ: " + std::to_string(unsigned{RQ_HANDSHAKE})), lines.end());
}

// A server that answers every handshake step with another token, to a
// provider that always takes one more, is given up after a bound of steps.
TEST(ProviderLogin, AHandshakeThatNeverEndsIsGivenUp) {
    std::unique_ptr<CCryptoContext> client = fakecrypto::Context(4);
    client->own = std::make_unique<FakeOwnKey>();
    fakecrypto::Session(*client).handshakeStep = [](const uint8_t*, uint32_t, uint8_t* output,
                                                    uint32_t* outputLength) -> uint32_t {
        output[0] = 'T';
        *outputLength = 1;
        return 0x2000000Du;
    };
    std::atomic<int> steps{0};
    looptest::Peer peer([&](int fd) {
        ServerEnd e(fd);
        ServeKind4Login(e);
        while (e.Receive() == RQ_HANDSHAKE) {
            ++steps;
            e.Out().WritePacked32(1);
            e.Out().WritePacked32(1);
            e.Out().WriteBytes(1, "S", false);
            e.Reply(RQ_HANDSHAKE);
        }
    });
    Harness h;
    h.record.cryptoKind = 4;
    h.record.headerKeyOption = 1;
    CConnectParams p = h.Settings(peer.Port());
    p.cryptoContext = client.get();
    EXPECT_EQ(h.client->ConnectAndLogin(p), kLoginFailed);
    EXPECT_EQ(steps.load(), 32);
    EXPECT_NE(h.LogText().find("RQ_HANDSHAKE: too many steps"), std::string::npos);
}

// Kind 2 with the provider-kind switch on: the kind byte is the provider type
// that InitCP gave the context (81, the 2012 provider of 512-bit keys); with it
// off, the kind itself. The server refuses the type, which ends the login there.
TEST(ProviderLogin, KindTwoAnnouncesItsProviderTypeWhenTheSwitchIsOn) {
    if (!csp::GostEngineReady()) GTEST_SKIP() << "GOST engine not installed";
    testsupport::TempDir root{"qxa_kind2"};
    csp::SetCryptoRoot(root.str());
    const testpki::Key server = testpki::GostKey(NID_id_GostR3410_2012_512);
    const testpki::Key user = testpki::GostKey(NID_id_GostR3410_2012_512);
    ASSERT_TRUE(server && user);
    const Bytes serverCert = testpki::Der(testpki::MakeCert(server.get(), "7F", "server").get());
    const std::string serverCertPath = (root.path() / "server.cer").string();
    std::ofstream(serverCertPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(serverCert.data()), static_cast<std::streamsize>(serverCert.size()));
    const Bytes userCert =
        testpki::Der(testpki::MakeCert(user.get(), "0A01B2", "trader", -3600, 86400, server.get()).get());
    ASSERT_EQ(csp::SaveContainer("u1", user.get(), userCert.data(), userCert.size()), 0u);

    const struct {
        uint32_t kindSwitch;
        uint8_t kindByte;
    } cases[] = {{1, 81}, {0, 2}, {2, 2}};
    for (const auto& c : cases) {
        CCryptoContext context;
        ASSERT_EQ(context.InitCP("u1", serverCertPath.c_str()), 0u) << context.GetErrorText();
        uint8_t kindByte = 0;
        Harness h;
        h.record.cryptoKind = 2;
        h.record.providerKindSwitch = c.kindSwitch;
        {
            looptest::Peer peer([&](int fd) {
                ServerEnd e(fd);
                ASSERT_EQ(e.Receive(), RQ_LOGIN);
                char letter = 0;
                uint16_t w1 = 0, w2 = 0, w3 = 0, largest = 0;
                char login[13] = {};
                ASSERT_TRUE(e.In().ReadChar(letter) && e.In().ReadWord(w1) && e.In().ReadWord(w2) &&
                            e.In().ReadWord(w3) && e.In().ReadString(12, login) && e.In().ReadWord(largest) &&
                            e.In().ReadByte(kindByte));
                e.Out().WriteByte(kLoginFlagProviderType);
                e.Reply(RQ_LOGIN);
                e.Receive();
            });
            CConnectParams p = h.Settings(peer.Port());
            p.cryptoContext = &context;
            EXPECT_EQ(h.client->ConnectAndLogin(p), kLoginProviderNotSupported);
        }
        EXPECT_EQ(kindByte, c.kindByte) << "switch " << c.kindSwitch;
    }
    csp::SetCryptoRoot("");
}

}  // namespace
