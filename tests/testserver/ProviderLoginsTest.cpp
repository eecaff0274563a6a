// The test server's provider logins: the market file's <providers>, and the
// reply frame under a provider's cipher, checked against bytes written out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypto/Checksum.h"
#include "crypto/CryptLibs.h"
#include "crypto/CryptoContext.h"
#include "crypto/MsgProCrypto.h"
#include "crypto/SharedGostCipher.h"
#include "testserver/MarketFile.h"
#include "testserver/ProviderLogins.h"
#include "testserver/ServerFrame.h"

using namespace qxa;
using namespace qxa::QCRYPTO;

namespace {

// Two tests feed market text to ParseMarket and read back the provider fields it fills; the other
// two build a reply with BuildServerFrame, decrypt it and compare it with bytes put together in
// the test. The kind 4 frame test plays both ends in one process: `own` and `client` stand for the
// user, `logins` for the server, and the blob filled by Begin carries the session key from one to
// the other. It has to load the provider library before anything else. The kind 5 frame test takes
// its key and synchro from local arrays.
std::string Pki(const std::string& name) { return std::string(QXA_TEST_PKI_DIR) + "/" + name; }

}  // namespace

TEST(ProviderMarket, NamesTheUsersAndTheirCertificatesBesideTheFile) {
    testserver::MarketModel m;
    std::string error;
    // The last argument is the directory for relative paths: pki/ca.pem becomes /data/pki/ca.pem,
    // while /abs/alice.pem is already absolute and stays as written.
    ASSERT_TRUE(
        testserver::ParseMarket("<test-market><providers ca=\"pki/ca.pem\"><user login=\"alice\" kind=\"4\" "
                                "cert=\"/abs/alice.pem\"/></providers></test-market>",
                                m, error, "/data"))
        << error;
    EXPECT_EQ(m.providerCa, "/data/pki/ca.pem");
    ASSERT_EQ(m.providerUsers.size(), 1u);
    EXPECT_EQ(m.providerUsers[0].login, "alice");
    EXPECT_EQ(m.providerUsers[0].kind, 4u);
    EXPECT_EQ(m.providerUsers[0].certFile, "/abs/alice.pem");
    // Each row breaks one rule: no ca on the section, a kind 5 user without the server's own key
    // and certificate, a user without cert, and an element that is not <user>.
    for (const char* bad : {"<providers><user login=\"a\" kind=\"4\" cert=\"c\"/></providers>",
                            "<providers ca=\"c\"><user login=\"a\" kind=\"5\" cert=\"c\"/></providers>",
                            "<providers ca=\"c\"><user login=\"a\" kind=\"4\"/></providers>",
                            "<providers ca=\"c\"><member login=\"a\" kind=\"4\" cert=\"c\"/></providers>"}) {
        testserver::MarketModel n;
        EXPECT_FALSE(testserver::ParseMarket(std::string("<test-market>") + bad + "</test-market>", n, error)) << bad;
    }
}

// Header: flags, code, the body's length (big-endian), the plain body's CRC
// (big-endian), the header's CRC in its low byte only, then 0; the first 7
// bytes and the body under the session object's gamma.
TEST(ProviderFrame, HeaderAndBodyAsTheClientReadsThem) {
    // The library path must be set before InitCryptLibs, which loads by it; freeing first drops
    // what an earlier test in the process may have left loaded.
    FreeCryptLibs();
    SetMsgProLibraryName(QXA_MESPRO_LIBRARY_PATH);
    ASSERT_EQ(InitCryptLibs(QC_CRYPTLIBTYPE_MSGPRO), 0);
    testserver::ProviderLogins logins;
    std::string error;
    ASSERT_TRUE(logins.SetCaCertificate(Pki("ca.pem"), error)) << error;
    ASSERT_TRUE(logins.AddUser("alice", 4, Pki("user4.pem"), error)) << error;
    // The client names its certificate by serial number.
    cQMyCryptoMsgPro own;
    SystemTime now = CurrentSystemTime();
    ASSERT_EQ(own.initMP("pse", Pki("ca.pem").c_str(), Pki("user4.pem").c_str(), Pki("user4.key").c_str(), &now), 0u);
    uint32_t serialLength = 0;
    // Called with a null buffer, this only reports the length; the second call fills a buffer of
    // that size.
    own.getCertSerial(nullptr, &serialLength);
    std::vector<uint8_t> serial(serialLength);
    own.getCertSerial(serial.data(), &serialLength);
    std::vector<uint8_t> blob;
    // A serial one byte short finds no user, so a matching prefix is not enough.
    EXPECT_EQ(logins.Begin(4, serial.data(), serialLength - 1, blob), nullptr);
    auto session = logins.Begin(4, serial.data(), serialLength, blob);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->login, "alice");
    cQCryptoMsgPro client;
    ASSERT_EQ(client.initSvr(&own, nullptr, nullptr), 0u);
    // After this import both sides hold the same session key, which is what lets `client` read a
    // frame built with the server's context.
    ASSERT_EQ(client.importSessionKey(blob.data()), 0u);

    const uint8_t body[5] = {0x10, 0x20, 0x30, 0x40, 0x50};
    testserver::FrameKeys keys;
    keys.context = &session->context;
    std::vector<uint8_t> frame = testserver::BuildServerFrame(0x02, 46, body, 5, keys);
    // 8 header bytes and 5 body bytes: the cipher adds no padding.
    ASSERT_EQ(frame.size(), 13u);
    // The count goes in by pointer, so it is set anew for each call. Byte 7 of the header lies
    // outside the cipher, which is why the first call takes 7 bytes and the second starts at
    // offset 8.
    uint32_t n = 7;
    ASSERT_EQ(client.decrypt(frame.data(), &n, nullptr), 0u);
    n = 5;
    ASSERT_EQ(client.decrypt(frame.data() + 8, &n, nullptr), 0u);
    const uint16_t bodyCrc = crypto::Crc16Ccitt(body, 5);
    // The length 5 is written as 0x00, 0x05, and a body checksum of 0x1234 would be written as
    // 0x12, 0x34.
    const uint8_t head[6] = {0x02, 46, 0x00, 0x05, static_cast<uint8_t>(bodyCrc >> 8), static_cast<uint8_t>(bodyCrc)};
    const uint8_t expected[13] = {
        head[0], head[1], head[2], head[3], head[4], head[5], static_cast<uint8_t>(crypto::Crc16Ccitt(head, 6)),
        0x00,    0x10,    0x20,    0x30,    0x40,    0x50};
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.end()), std::vector<uint8_t>(expected, expected + 13));

    // The signed challenge of the user verifies; the stranger's does not.
    const uint8_t challenge[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    uint8_t signature[1024];
    // The length is the buffer's capacity on the way in and the signature's real size on the way
    // out; the checks below use the latter.
    uint32_t length = sizeof signature;
    ASSERT_EQ(own.signData(challenge, 16, signature, &length, SIGN_ALL), 0u);
    EXPECT_TRUE(session->Verify(challenge, 16, signature, length));
    EXPECT_TRUE(session->SignedByUser(signature, length));
    // Flipping one bit keeps the length right, so both checks must refuse by content; the call
    // with length 3 covers a signature cut short.
    signature[length - 1] ^= 1;
    EXPECT_FALSE(session->Verify(challenge, 16, signature, length));
    EXPECT_FALSE(session->SignedByUser(signature, length));
    EXPECT_FALSE(session->SignedByUser(signature, 3));
    FreeCryptLibs();
    SetMsgProLibraryName("");
}

TEST(ProviderMarket, KindFiveUsersComeWithTheServersOwnKeyAndCertificate) {
    testserver::MarketModel m;
    std::string error;
    ASSERT_TRUE(testserver::ParseMarket(
        "<test-market><providers ca=\"pki/ca.pem\" ssl-key=\"pki/server.key\" ssl-cert=\"pki/server.pem\">"
        "<user login=\"bob\" kind=\"5\" cert=\"pki/bob.pem\"/></providers></test-market>",
        m, error, "/data"))
        << error;
    EXPECT_EQ(m.providerSslKey, "/data/pki/server.key");
    EXPECT_EQ(m.providerSslCert, "/data/pki/server.pem");
    ASSERT_EQ(m.providerUsers.size(), 1u);
    EXPECT_EQ(m.providerUsers[0].kind, 5u);
    // The first row gives the key without the certificate, the second gives both but asks for kind
    // 6.
    for (const char* bad : {"<providers ca=\"c\" ssl-key=\"k\"><user login=\"a\" kind=\"5\" cert=\"c\"/></providers>",
                            "<providers ca=\"c\" ssl-key=\"k\" ssl-cert=\"s\"><user login=\"a\" kind=\"6\" "
                            "cert=\"c\"/></providers>"}) {
        testserver::MarketModel n;
        EXPECT_FALSE(testserver::ParseMarket(std::string("<test-market>") + bad + "</test-market>", n, error)) << bad;
    }
}

// Kind 5: all 8 header bytes under the header key (the built-in cipher in the
// reply's mode), with the whole header checksum, high byte first.
TEST(ProviderFrame, KindFiveHeaderUnderTheHeaderKey) {
    CCryptoContext context;
    uint8_t key[32], synchro[8];
    // The key bytes run 1, 8, 15 up to 218, all different and none overflowing, so a shifted or
    // swapped byte would change the result.
    for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(i * 7 + 1);
    for (int i = 0; i < 8; ++i) synchro[i] = static_cast<uint8_t>(0xA0 + i);
    // The values are matched by position, so a reordering of the fields of FrameKeys has to be
    // followed here. The leading 2 is the mode that SharedCipherDecrypt is given below.
    testserver::FrameKeys keys{2, nullptr, nullptr, &context, synchro, key};
    std::vector<uint8_t> frame = testserver::BuildServerFrame(0x02, 46, nullptr, 0, keys);
    ASSERT_EQ(frame.size(), 8u);
    // All 8 bytes are decrypted in one go, unlike the 7 of a kind 4 header.
    crypto::SharedCipherDecrypt(2, frame.data(), 8, synchro, key);
    // An empty body still has a checksum in bytes 4 and 5; it is computed here rather than taken
    // to be zero.
    const uint16_t bodyCrc = crypto::Crc16Ccitt(nullptr, 0);
    const uint8_t head[6] = {0x02, 46, 0x00, 0x00, static_cast<uint8_t>(bodyCrc >> 8), static_cast<uint8_t>(bodyCrc)};
    const uint16_t headerCrc = crypto::Crc16Ccitt(head, 6);
    const uint8_t expected[8] = {head[0],
                                 head[1],
                                 head[2],
                                 head[3],
                                 head[4],
                                 head[5],
                                 static_cast<uint8_t>(headerCrc >> 8),
                                 static_cast<uint8_t>(headerCrc)};
    EXPECT_EQ(frame, std::vector<uint8_t>(expected, expected + 8));
}
