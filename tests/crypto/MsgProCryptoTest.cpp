/*
 * Runs the kind-4 crypto objects against the message library loaded at run time, with OpenSSL as
 * an independent reader of what they produce. Each test first builds an own-key object from PEM
 * files; a session object is then set up from it, on the server's side together with the user's
 * certificate. Signatures go from the own object to the server's session, and a session key goes
 * from the server's envelope into the client's session, after which both can cipher packets. The
 * loaded library is state of the whole process, so the fixture loads it before each test and frees
 * it afterwards. Failures are checked by code and by the step the object recorded.
 */
#include <gtest/gtest.h>

#include <openssl/cms.h>
#include <openssl/pem.h>

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <fstream>
#include <string>
#include <vector>

#include "crypto/CryptLibs.h"
#include "crypto/CryptoContext.h"
#include "crypto/CryptoError.h"
#include "crypto/MsgProApi.h"
#include "crypto/MsgProCrypto.h"
#include "mespro.h"
#include "platform/CodePage.h"
#include "support/TempDir.h"

using namespace qxa;
using namespace QCRYPTO;

namespace {

std::string Pki(const std::string& name) { return std::string(QXA_TEST_PKI_DIR) + "/" + name; }

// A file that cannot be opened gives an empty vector, not a failure, so a missing test file shows
// up later as a size or parse mismatch. Binary mode keeps the bytes exact, which the size
// comparisons and the DER parsing rely on.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The library is loaded once per test from the build tree.
class MsgPro : public ::testing::Test {
protected:
    // Frees first, so that InitCryptLibs starts unloaded whatever ran before, and sets the name
    // before the load that uses it. A failed ASSERT here makes gtest skip the test body.
    void SetUp() override {
        FreeCryptLibs();
        SetMsgProLibraryName(QXA_MESPRO_LIBRARY_PATH);
        ASSERT_EQ(InitCryptLibs(QC_CRYPTLIBTYPE_MSGPRO), 0);
        now = CurrentSystemTime();
    }
    // gtest calls this even when SetUp failed or the body has already freed the library, so
    // FreeCryptLibs must bear being called twice in a row. The crypto objects are locals of the
    // test bodies and are gone by now.
    void TearDown() override {
        FreeCryptLibs();
        SetMsgProLibraryName("");
    }

    // A user's own-key object from the test files.
    uint32_t User(cQMyCryptoMsgPro& own, const std::string& name) {
        // The order is CA, certificate, key. The path strings are temporaries that die when this
        // call returns, so initMP must not keep the pointers. Passing a time is what has the
        // certificate's period checked against it.
        return own.initMP("pse", Pki("ca.pem").c_str(), Pki(name + ".pem").c_str(), Pki(name + ".key").c_str(), &now);
    }
    // The server's side: its own object knows only the CA; its session the user's certificate.
    void Server(cQMyCryptoMsgPro& own, cQCryptoMsgPro& session, const std::string& user) {
        // An ASSERT in a helper leaves the helper, not the calling test, which would go on with an
        // unready session. The own object must be initialised before initCln gets it; callers also
        // declare it before the session, so it is destroyed after it.
        ASSERT_EQ(own.initMP("", Pki("ca.pem").c_str(), nullptr, nullptr, nullptr), 0u);
        ASSERT_EQ(session.initCln(&own, Pki(user + ".pem").c_str()), 0u);
    }

    SystemTime now;
};

}  // namespace

// The binding's procedure types are those of the library it loads.
static_assert(std::is_same_v<decltype(&::SignBufferEx), mp::PFN_SignBufferEx>);
// A call through a function pointer of the wrong type is undefined behaviour, so a signature that
// drifts from mespro.h has to stop the build instead of failing at run time.
static_assert(std::is_same_v<decltype(&::CheckBufferSignEx), mp::PFN_CheckBufferSignEx>);
static_assert(std::is_same_v<decltype(&::EncryptBuffer), mp::PFN_EncryptBuffer>);
static_assert(std::is_same_v<decltype(&::DecryptBuffer), mp::PFN_DecryptBuffer>);
static_assert(std::is_same_v<decltype(&::AddPSEPrivateKeyFromBufferEx), mp::PFN_AddPSEPrivateKeyFromBufferEx>);
static_assert(std::is_same_v<decltype(&::AddSigner), mp::PFN_AddParty>);
// The binding declares its own copy of this structure. Both must have the same size, and the
// library's serial field has to stay at byte 8.
static_assert(sizeof(MP_CERT_INFO) == sizeof(mp::CertInfo) && offsetof(MP_CERT_INFO, serial) == 8);

TEST_F(MsgPro, ReadsTheUsersFilesAndTheCertificateFacts) {
    cQMyCryptoMsgPro own;
    ASSERT_EQ(User(own, "user4"), 0u) << own.getErrorWhat();
    EXPECT_EQ(own.Kind(), 4u);
    EXPECT_STREQ(own.PsePath(), "pse");
    uint32_t length = 0;
    // A null buffer asks for the size alone; the second call takes that size as the room available
    // and fills the buffer.
    ASSERT_EQ(own.getCertSerial(nullptr, &length), 0u);
    ASSERT_GT(length, 0u);
    std::vector<uint8_t> serial(length);
    ASSERT_EQ(own.getCertSerial(serial.data(), &length), 0u);
    // The serial number as OpenSSL reads it, most significant byte first.
    const auto der = FileBytes(Pki("user4.der"));
    // d2i_X509 moves the pointer it is given past what it parsed, hence a copy and not the
    // vector's own pointer.
    const unsigned char* p = der.data();
    X509* x = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    ASSERT_NE(x, nullptr);
    const ASN1_INTEGER* s = X509_get0_serialNumber(x);
    EXPECT_EQ(std::vector<uint8_t>(s->data, s->data + s->length), serial);
    int64_t begin = 0, end = 0;
    // Success is 1 here, unlike the 0 of the neighbouring calls.
    ASSERT_EQ(own.getValidity(&begin, &end), 1);
    std::tm notBefore{};
    ASSERT_EQ(ASN1_TIME_to_tm(X509_get0_notBefore(x), &notBefore), 1);
    // ASN1_TIME_to_tm gives UTC, so timegm is the matching conversion; mktime would shift the
    // result by the local time zone.
    EXPECT_EQ(timegm(&notBefore), begin);
    X509_free(x);
    EXPECT_LT(begin, end);
}

TEST_F(MsgPro, FileAndPeriodFailuresHaveTheirSteps) {
    testsupport::TempDir dir;
    const std::string empty = dir.str() + "/empty.pem";
    std::ofstream(empty).close();
    struct Row {
        std::string ca, cert, key;
        uint32_t code;
        const char* step;
    };
    // Each row spoils one input and leaves those read before it good, so the recorded step shows
    // how far initMP came. An empty certificate file counts as one that cannot be opened. The last
    // row passes a key file as the certificate: it opens and has content, so the failure comes
    // from parsing it.
    const Row rows[] = {
        {"missing.pem", Pki("user4.pem"), Pki("user4.key"), 2, "Cannot open CA certificate file"},
        {Pki("ca.pem"), empty, Pki("user4.key"), 2, "Cannot open certificate file"},
        {Pki("ca.pem"), Pki("user4.pem"), dir.str() + "/none.key", 2, "iReadFile(PrivateKey)"},
        {Pki("ca.pem"), Pki("expired.pem"), Pki("expired.key"), QC_CERT_EXPIRED, "(tToday < tBegin  || tToday > tEnd)"},
        {Pki("ca.pem"), Pki("future.pem"), Pki("future.key"), QC_CERT_EXPIRED, "(tToday < tBegin  || tToday > tEnd)"},
        {Pki("ca.pem"), Pki("user4.key"), Pki("user4.key"), QC_MP_BASE + MP_ERR_READ_CERTIFICATE,
         "GetMsgProCertInfo(m_pbCert)"},
    };
    for (const Row& r : rows) {
        // A new object for each row, so that no step text left by an earlier row can satisfy the
        // checks.
        cQMyCryptoMsgPro own;
        EXPECT_EQ(own.initMP("pse", r.ca.c_str(), r.cert.c_str(), r.key.c_str(), &now), r.code) << r.step;
        EXPECT_STREQ(own.getErrorFunc(), "cQMyCryptoMsgPro::initMP");
        EXPECT_STREQ(own.getErrorWhat(), r.step);
    }
    // The server's side reads only the CA certificate.
    cQMyCryptoMsgPro server;
    EXPECT_EQ(server.initMP("", Pki("ca.pem").c_str(), "missing", "missing", nullptr), 0u);
    EXPECT_EQ(server.initMP("", "missing", nullptr, nullptr, nullptr), 2u);
    EXPECT_STREQ(server.getErrorWhat(), "iReadFile(CaCert): server side");
}

TEST_F(MsgPro, OwnCertificateBlobNeedsRoomForAllOfIt) {
    cQMyCryptoMsgPro own;
    ASSERT_EQ(User(own, "user4"), 0u);
    uint32_t length = 0;
    ASSERT_EQ(own.getPublicKeyBlob(nullptr, &length), 0u);
    // The blob is the certificate file as it stands, PEM text included, not the DER inside it.
    EXPECT_EQ(length, FileBytes(Pki("user4.pem")).size());
    std::vector<uint8_t> blob(length);
    // One byte short must be refused, not cut. The short size has its own variable so that the
    // exact length is still there for the last call.
    uint32_t shortLength = length - 1;
    EXPECT_EQ(own.getPublicKeyBlob(blob.data(), &shortLength), ERROR_MORE_DATA);
    EXPECT_STREQ(own.getErrorWhat(), "Not enough buffer");
    EXPECT_EQ(own.getPublicKeyBlob(blob.data(), &length), 0u);
    EXPECT_EQ(blob, FileBytes(Pki("user4.pem")));
}

TEST_F(MsgPro, SignaturesVerifyOnlyForTheirDataAndSigner) {
    cQMyCryptoMsgPro own;
    ASSERT_EQ(User(own, "user4"), 0u);
    const std::string text = "order 42 buy 10 at 101.5";
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    const auto size = static_cast<uint32_t>(text.size());
    uint32_t needed = 0;
    ASSERT_EQ(own.signData(data, size, nullptr, &needed, SIGN_ALL), 0u) << own.getErrorWhat();
    std::vector<uint8_t> signature(1024);
    uint32_t length = 1024;
    ASSERT_EQ(own.signData(data, size, signature.data(), &length, SIGN_ALL), 0u) << own.getErrorWhat();
    EXPECT_GT(length, 0u);
    // The size query must foretell the real length exactly, not just give an upper bound.
    EXPECT_EQ(needed, length);

    cQMyCryptoMsgPro serverOwn;
    cQCryptoMsgPro server;
    Server(serverOwn, server, "user4");
    EXPECT_EQ(server.verifySign(data, size, signature.data(), length, SIGN_ALL), 0u) << server.getErrorWhat();
    std::string changed = text;
    // Index 6 is the 4 of "42", so the text now orders 32. Its length is unchanged, and only the
    // content can fail the check.
    changed[6] = '3';
    EXPECT_EQ(
        server.verifySign(reinterpret_cast<const uint8_t*>(changed.data()), size, signature.data(), length, SIGN_ALL),
        QC_MP_BASE + MP_ERR_SIGNATURE_NOT_CONFIRMED);
    EXPECT_STREQ(server.getErrorWhat(), "GetSignatureStatus");
    // Ten bytes are no whole signature, so the library call itself fails; with the changed text
    // above that call went through and the verdict came from the status step.
    EXPECT_EQ(server.verifySign(data, size, signature.data(), 10, SIGN_ALL), QC_MP_BASE + MP_ERR_READ_INPUT);
    EXPECT_STREQ(server.getErrorWhat(), "CheckBufferSignEx");

    // A signature by a certificate of another CA does not pass for the user's.
    cQMyCryptoMsgPro stranger;
    ASSERT_EQ(stranger.initMP("pse", Pki("otherca.pem").c_str(), Pki("stranger.pem").c_str(),
                              Pki("stranger.key").c_str(), &now),
              0u);
    // The length is room on the way in and size on the way out, so it starts at the full 1024
    // again. The call overwrites the user's signature in the buffer.
    uint32_t strangerLength = 1024;
    ASSERT_EQ(stranger.signData(data, size, signature.data(), &strangerLength, SIGN_ALL), 0u);
    EXPECT_NE(server.verifySign(data, size, signature.data(), strangerLength, SIGN_ALL), 0u);
    cQMyCryptoMsgPro serverOwn2;
    cQCryptoMsgPro server2;
    Server(serverOwn2, server2, "stranger");
    // Naming the stranger's certificate as the peer does not help: this server still knows just
    // ca.pem. The error number is the one a stranger gets as recipient in
    // KeysGoOnlyToValidCertificatesOfTheCa.
    EXPECT_EQ(server2.verifySign(data, size, signature.data(), strangerLength, SIGN_ALL), QC_MP_BASE + 20);
}

TEST_F(MsgPro, SessionKeyEnvelopeOpensForItsRecipientOnly) {
    cQMyCryptoMsgPro serverOwn;
    cQCryptoMsgPro server;
    Server(serverOwn, server, "user4");
    const auto cert = FileBytes(Pki("user4.pem"));
    std::vector<uint8_t> blob(2048);
    uint32_t length = static_cast<uint32_t>(blob.size());
    ASSERT_EQ(server.exportSessionKey(cert.data(), static_cast<uint32_t>(cert.size()), blob.data(), &length), 0u)
        << server.getErrorWhat();
    // The layout: the envelope's length plus 4, little-endian, then the DER enveloped data.
    ASSERT_GT(length, 4u);
    // The number counts its own four bytes: a 500-byte envelope is announced as 504, stored F8 01
    // 00 00.
    EXPECT_EQ(blob[0] | blob[1] << 8 | blob[2] << 16 | static_cast<uint32_t>(blob[3]) << 24, length);
    EXPECT_EQ(blob[4], 0x30);
    const unsigned char* p = blob.data() + 4;
    CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &p, length - 4);
    ASSERT_NE(cms, nullptr);
    EXPECT_EQ(OBJ_obj2nid(CMS_get0_type(cms)), NID_pkcs7_enveloped);
    // The parser stopped exactly at the announced end, so nothing trails the envelope.
    EXPECT_EQ(p, blob.data() + length);
    CMS_ContentInfo_free(cms);

    cQMyCryptoMsgPro own;
    ASSERT_EQ(User(own, "user4"), 0u);
    cQCryptoMsgPro client;
    // The init calls are named after the peer: the client's session uses initSvr, the server's
    // initCln.
    ASSERT_EQ(client.initSvr(&own, nullptr, nullptr), 0u);
    ASSERT_EQ(client.importSessionKey(blob.data()), 0u) << client.getErrorWhat();

    // Both sides now share key and synchro: 13 bytes stay 13 and come back.
    uint8_t packet[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    uint8_t sent[13];
    std::memcpy(sent, packet, 13);
    uint32_t n = 13;
    ASSERT_EQ(server.encrypt(sent, &n), 0u);
    EXPECT_EQ(n, 13u);
    EXPECT_NE(std::memcmp(sent, packet, 13), 0);
    ASSERT_EQ(client.decrypt(sent, &n, nullptr), 0u);
    EXPECT_EQ(std::memcmp(sent, packet, 13), 0);

    // Another user cannot open it.
    cQMyCryptoMsgPro other;
    ASSERT_EQ(User(other, "user5"), 0u);
    cQCryptoMsgPro wrong;
    ASSERT_EQ(wrong.initSvr(&other, nullptr, nullptr), 0u);
    EXPECT_EQ(wrong.importSessionKey(blob.data()), QC_MP_BASE + MP_ERR_RECIPIENT_NOT_FOUND);
    EXPECT_STREQ(wrong.getErrorFunc(), "cQCryptoMsgPro::importSessionKey");
    EXPECT_STREQ(wrong.getErrorWhat(), "DecryptSessionKey");
    uint8_t plain[4] = {};
    n = 4;
    // A failed import must leave the session without a key, so that encrypt refuses instead of
    // letting the packet out in the clear.
    EXPECT_EQ(wrong.encrypt(plain, &n), QC_NOT_INITIALIZED);
}

TEST_F(MsgPro, EnvelopeNumbersFromThePeerAreBounded) {
    cQMyCryptoMsgPro own;
    ASSERT_EQ(User(own, "user4"), 0u);
    cQCryptoMsgPro client;
    ASSERT_EQ(client.initSvr(&own, nullptr, nullptr), 0u);
    for (const uint32_t number : {0u, 4u, 0x10000u, 0xFFFFFFFFu}) {
        // importSessionKey gets no buffer size and has to judge the number before following it. 0
        // and 4 leave no room for an envelope behind the prefix; the two large ones would run far
        // past these 8 bytes.
        std::vector<uint8_t> blob(8, 0x30);
        for (int i = 0; i < 4; ++i) blob[i] = static_cast<uint8_t>(number >> (8 * i));
        EXPECT_EQ(client.importSessionKey(blob.data()), QC_MP_BASE + 112) << number;
    }
    // A number that lies about a short envelope reads nothing past it: DER refuses the rest.
    std::vector<uint8_t> garbage = {12, 0, 0, 0, 0x30, 0x06, 1, 2, 3, 4, 5, 6};
    // The 12 matches the buffer: 4 prefix bytes, then a SEQUENCE of 6 content bytes. The content
    // starts with 01 where an enveloped message has its object identifier, so the parse fails.
    EXPECT_EQ(client.importSessionKey(garbage.data()), QC_MP_BASE + 112);
}

TEST_F(MsgPro, KeysGoOnlyToValidCertificatesOfTheCa) {
    cQMyCryptoMsgPro serverOwn;
    cQCryptoMsgPro server;
    Server(serverOwn, server, "user4");
    for (const auto& [name, error] : {std::pair{"expired", 10}, {"stranger", 20}, {"future", 9}}) {
        const auto cert = FileBytes(Pki(std::string(name) + ".pem"));
        std::vector<uint8_t> blob(2048);
        uint32_t length = 2048;
        EXPECT_EQ(server.exportSessionKey(cert.data(), static_cast<uint32_t>(cert.size()), blob.data(), &length),
                  QC_MP_BASE + error)
            << name;
        EXPECT_STREQ(server.getErrorWhat(), "AddRecipient");
        // A refused export leaves the caller's length as it was, still the room of the buffer.
        EXPECT_EQ(length, 2048u);
    }
}

TEST_F(MsgPro, WithoutTheLibraryNothingIsCalled) {
    cQMyCryptoMsgPro own;
    ASSERT_EQ(User(own, "user4"), 0u);
    // The own object was set up while the library was there and outlives it, so each call has to
    // look at the load flag again, and the destructor too runs without the library.
    FreeCryptLibs();
    uint32_t length = 0;
    EXPECT_EQ(own.signData(reinterpret_cast<const uint8_t*>("x"), 1, nullptr, &length, SIGN_ALL), QC_NOT_INITIALIZED);
    EXPECT_STREQ(own.getErrorWhat(), "!(g_fInitializedCryptLibs&QC_CRYPTLIBTYPE_MSGPRO)");
    cQMyCryptoMsgPro again;
    EXPECT_EQ(User(again, "user4"), QC_NOT_INITIALIZED);
}

// Kind 4 through the crypto context: the current time is checked, and the
// error text names the failing step and never a key.
TEST_F(MsgPro, TheContextBuildsKindFourAndReportsItsFailures) {
    CCryptoContext ok;
    // The context takes key, certificate, CA: the reverse of the order initMP has.
    EXPECT_EQ(ok.InitMP("pse", Pki("user4.key").c_str(), Pki("user4.pem").c_str(), Pki("ca.pem").c_str()), 0u);
    EXPECT_EQ(ok.kind, 4u);
    EXPECT_TRUE(ok.UsesHeaderByte());
    uint32_t length = 0;
    EXPECT_EQ(ok.GetCertSerial(nullptr, &length), 0u);
    EXPECT_GT(length, 0u);

    CCryptoContext expired;
    EXPECT_EQ(expired.InitMP("pse", Pki("expired.key").c_str(), Pki("expired.pem").c_str(), Pki("ca.pem").c_str()),
              QC_CERT_EXPIRED);
    // The error text is in code page 1251 while the literal below is compared as UTF-8, hence the
    // conversion.
    const std::string text = platform::Cp1251ToUtf8(expired.GetErrorText());
    EXPECT_EQ(text, "cQMyCryptoMsgPro::initMP: (tToday < tBegin  || tToday > tEnd): Истек срок действия сертификата\n");
}
