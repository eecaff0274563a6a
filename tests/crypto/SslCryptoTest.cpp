/*
 * Runs the SSL classes against the two provider libraries, loaded at run time from the build tree.
 * The fixture loads both libraries for a test and holds two contexts, which carry key, certificate
 * and CA, and two connections set up on them. Client and server run in one process: handshake
 * messages and records pass from one to the other through plain memory buffers, with no socket
 * between them. Failures are checked by code and also by the step text that the failing object
 * keeps, so a test can tell which check refused. The tests of the error form and of the date texts
 * need no library and do without the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <type_traits>
#include <vector>

#include "crypto/CryptLibs.h"
#include "crypto/CryptoContext.h"
#include "crypto/CryptoError.h"
#include "crypto/SslCertTime.h"
#include "crypto/SslCrypto.h"
#include "crypto/SslError.h"
#include "crypto/SslProApi.h"
#include "platform/CodePage.h"
#include "sslpro.h"

using namespace qxa;
using namespace QCRYPTO;

namespace {

std::string Pki(const std::string& name) { return std::string(QXA_TEST_PKI_DIR) + "/" + name; }
// Error texts are held in Windows-1251 while the literals in this source are UTF-8, so a text is
// converted before it is compared.
std::string Utf8(const char* cp1251) { return platform::Cp1251ToUtf8(cp1251); }

// Given as the capacity of both handshake buffers on every call in Handshake.
constexpr uint32_t kHandshakeRoom = 2040;

// Both libraries are loaded once per test from the build tree.
class Ssl : public ::testing::Test {
protected:
    // The names must be set before InitCryptLibs, which loads by them, and the libraries are freed
    // first so that the load starts from nothing.
    void SetUp() override {
        FreeCryptLibs();
        SetMsgProLibraryName(QXA_MESPRO_LIBRARY_PATH);
        SetSslProLibraryName(QXA_SSLPRO_LIBRARY_PATH);
        ASSERT_EQ(InitCryptLibs(QC_CRYPTLIBTYPE_MSGPRO | QC_CRYPTLIBTYPE_SSLPRO), 0);
        // Taken once per test, so the period checks in one test all use the same moment.
        now = CurrentSystemTime();
    }
    void TearDown() override {
        // The library's handles go while it is still loaded.
        client.release();
        server.release();
        // The contexts go after the connections, which were set up on pointers to them.
        clientOwn.reset(true);
        serverOwn.reset(true);
        FreeCryptLibs();
        // The names live outside the fixture and would carry over to later tests, among them the
        // nonexistent paths that one test sets.
        SetMsgProLibraryName("");
        SetSslProLibraryName("");
    }

    // The SSL user of the test files, its key under "keypass".
    uint32_t Client(cQMyCryptoSsl& own, const std::string& cert = "user5", const std::string& key = "user5-protected",
                    const char* password = "keypass", const std::string& ca = "ca.pem") {
        // The fifth argument is 0 here and 1 in Server. kTextLength in place of a byte count has
        // the length taken from the terminated text. The last argument is the time the
        // certificate's period is checked against; without it an expired certificate would pass.
        return own.initSSL(QXA_TEST_PKI_DIR, Pki(key + ".key").c_str(), Pki(cert + ".pem").c_str(), Pki(ca).c_str(), 0,
                           password, cQMyCryptoSsl::kTextLength, nullptr, 0, &now);
    }
    // The server's side; its certificate's period is not checked here, so
    // that a client can meet an expired one.
    uint32_t Server(cQMyCryptoSsl& own, const std::string& name = "server", const std::string& ca = "ca.pem") {
        return own.initSSL(QXA_TEST_PKI_DIR, Pki(name + ".key").c_str(), Pki(name + ".pem").c_str(), Pki(ca).c_str(), 1,
                           nullptr, 0, nullptr, 0, nullptr);
    }

    // Steps as the login and the test server take them; the client's last
    // result, or the server's when the server fails first.
    static uint32_t Handshake(cQCryptoSsl& client, cQCryptoSsl& server) {
        std::vector<uint8_t> out(kHandshakeRoom), back(kHandshakeRoom);
        // The length goes in as the capacity and comes out as the number of bytes produced, so it
        // has to be set again before each call.
        uint32_t n = kHandshakeRoom;
        // With no input the client makes its first message, which starts the exchange.
        uint32_t r = client.handshake(nullptr, 0, out.data(), &n);
        for (int step = 0; step < 10; ++step) {
            // The client's refusal returns here before the server is called again, so the caller
            // gets the client's own code and not a later complaint of the server.
            if (r != 0 && r != QC_SSL_HAS_OUTPUT) return r;
            uint32_t m = kHandshakeRoom;
            const uint32_t s = server.handshake(out.data(), n, back.data(), &m);
            if (s != 0 && s != QC_SSL_HAS_OUTPUT) return s;
            // Both sides being done is not enough: if the server finished but still produced bytes
            // (m above 0), the client has to be given them, so the loop goes round once more.
            if (r == 0 && s == 0 && m == 0) return 0;
            n = kHandshakeRoom;
            r = client.handshake(back.data(), m, out.data(), &n);
        }
        // Ten rounds without an end count as a failure, so two sides that never agree cannot hang
        // the test.
        return 0xFFFFFFFF;
    }

    // A connected pair: the user's client and the test server's side.
    void Connect() {
        // Contexts come first, then the connections on them, then the handshake. An ASSERT returns
        // from Connect alone, not from the test that called it, and needs the function to be void.
        ASSERT_EQ(Client(clientOwn), 0u) << clientOwn.getErrorWhat();
        ASSERT_EQ(Server(serverOwn), 0u) << serverOwn.getErrorWhat();
        ASSERT_EQ(client.initSvr(&clientOwn, nullptr, nullptr), 0u);
        ASSERT_EQ(server.initSvr(&serverOwn, nullptr, nullptr), 0u);
        ASSERT_EQ(Handshake(client, server), 0u) << client.getErrorWhat() << " " << server.getErrorWhat();
    }

    // The records of the data, through `from`, read by `to`.
    static std::vector<uint8_t> Through(cQCryptoSsl& from, cQCryptoSsl& to, const std::vector<uint8_t>& data,
                                        uint32_t* flags = nullptr) {
        // Encryption and decryption work in place. The buffer needs kRecordRoom bytes beyond the
        // data, because length goes in as the plain size and comes back larger, as the size of the
        // records.
        std::vector<uint8_t> buffer(data.size() + cQCryptoSsl::kRecordRoom);
        std::memcpy(buffer.data(), data.data(), data.size());
        auto length = static_cast<uint32_t>(data.size());
        EXPECT_EQ(from.encrypt(buffer.data(), &length), 0u) << from.getErrorWhat();
        EXPECT_GT(length, data.size());
        uint32_t status = 0;
        // The same length variable now brings in the record bytes and takes back the plain size,
        // to which the buffer is then cut. A caller that gives no flags gets a local in their
        // place.
        EXPECT_EQ(to.decrypt(buffer.data(), &length, flags ? flags : &status), 0u) << to.getErrorWhat();
        buffer.resize(length);
        return buffer;
    }

    SystemTime now;
    // Members are destroyed in reverse order, so declaring the contexts before the connections
    // lets the connections go first.
    cQMyCryptoSsl clientOwn, serverOwn;
    cQCryptoSsl client, server;
};

}  // namespace

// The binding's procedure types are those of the library it loads.
static_assert(
    std::is_same_v<decltype(&::SPRO_SslHandshake), int (*)(void*, const void*, uint32_t, void*, uint32_t*, int*)>);
// A function looked up at run time brings no type for the compiler to compare, and a call through
// a wrong type is undefined. A changed declaration in the library's header therefore stops the
// build here.
static_assert(std::is_same_v<decltype(&::SPRO_SslWrite), int (*)(void*, const void*, uint32_t, void*, uint32_t*)>);
static_assert(std::is_same_v<SPRO_PASSWD_CB, sp::PasswordCallback>);
// A body above 16384 bytes takes two records, so the spare room must hold the overhead twice.
static_assert(SPRO_RECORD_OVERHEAD * 2 <= cQCryptoSsl::kRecordRoom);

TEST_F(Ssl, AHandshakeThenRecordsBothWays) {
    Connect();
    const std::vector<uint8_t> plain = {'t', 'h', 'i', 'r', 't', 'e', 'e', 'b', 'y', 't', 'e', 's', '!'};
    uint32_t flags = 0;
    EXPECT_EQ(Through(client, server, plain, &flags), plain);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(Through(server, client, plain), plain);
    // A body of two records still fits the room.
    const std::vector<uint8_t> large(20000, 0x5A);
    // 20000 bytes make one record of 16384 and one of 3616. Both go to a single decrypt call,
    // which has to return the whole body and not just the first record.
    EXPECT_EQ(Through(client, server, large), large);
}

TEST_F(Ssl, TheServerFindsTheUserByTheCertificateAndChecksTheSignature) {
    Connect();
    // The named file's certificate is compared with the peer's by serial number. The client
    // connected as user5, so user4 is refused, and the refusal does not keep the next call from
    // succeeding.
    EXPECT_EQ(server.VerifyClientCert(Pki("user4.pem").c_str(), &now), QC_PEER_SERIAL);
    EXPECT_STREQ(server.getErrorWhat(), "stricmp(CertNum,PeerCertSerialNum)");
    ASSERT_EQ(server.VerifyClientCert(Pki("user5.pem").c_str(), &now), 0u) << server.getErrorWhat();
    uint32_t ownLength = 0;
    // With a null buffer the call gives the length alone; the second call fills a buffer of that
    // size.
    ASSERT_EQ(clientOwn.getCertSerial(nullptr, &ownLength), 0u);
    ASSERT_EQ(server.getPeerSerialLen(), ownLength);
    std::vector<uint8_t> ownSerial(ownLength);
    ASSERT_EQ(clientOwn.getCertSerial(ownSerial.data(), &ownLength), 0u);
    EXPECT_EQ(std::vector<uint8_t>(server.getPeerSerial(), server.getPeerSerial() + ownLength), ownSerial);

    const std::string text = "challenge";
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    std::vector<uint8_t> signature(1024);
    uint32_t length = 1024;
    ASSERT_EQ(clientOwn.signData(data, 9, signature.data(), &length, SIGN_ALL), 0u) << clientOwn.getErrorWhat();
    // A null output asks for the size of a signature. The test wants it to be above 0 and does not
    // compare it with the length produced above.
    uint32_t asked = 0;
    ASSERT_EQ(clientOwn.signData(data, 9, nullptr, &asked, SIGN_ALL), 0u);
    EXPECT_GT(asked, 0u);
    EXPECT_EQ(server.verifySign(data, 9, signature.data(), length, SIGN_ALL), 0u) << server.getErrorWhat();
    // The same signature over the first 8 of the 9 signed bytes must fail.
    EXPECT_NE(server.verifySign(data, 8, signature.data(), length, SIGN_ALL), 0u);
    EXPECT_STREQ(server.getErrorWhat(), "GetSignatureStatus");
}

TEST_F(Ssl, OwnKeyFailuresGiveTheirStepsAndCodes) {
    // Each row is good up to the step it names. The user4 certificate and the user5 key can both
    // be read but do not belong together, so the pair check fails. The stranger's key and
    // certificate match, but ca.pem does not vouch for them. The expired and future ones pass even
    // that and fail on the dates, with a code of their own.
    struct Row {
        const char* cert;
        const char* key;
        const char* password;
        const char* ca;
        uint32_t code;
        const char* step;
    } rows[] = {
        {"user5", "user5-protected", "wrong", "ca.pem", QC_SSL, "SPRO_PrivateKeyRead failed"},
        {"user5", "user5-protected", nullptr, "ca.pem", QC_SSL, "SPRO_PrivateKeyRead failed"},
        {"user4", "user5", nullptr, "ca.pem", QC_SSL, "SPRO_CertPrivateKeyPair failed"},
        {"stranger", "stranger", nullptr, "ca.pem", QC_SSL, "SPRO_CertVerify failed"},
        {"user5", "user5", nullptr, "missing.pem", QC_SSL, "SPRO_CertRead failed (for CA)"},
        {"expired", "expired", nullptr, "ca.pem", QC_CERT_EXPIRED, "(tToday<tBegin||tToday>tEnd)"},
        {"future", "future", nullptr, "ca.pem", QC_CERT_EXPIRED, "(tToday<tBegin||tToday>tEnd)"},
    };
    for (const Row& r : rows) {
        // A new context for each row, so no error or key is left over from the row before.
        cQMyCryptoSsl own;
        EXPECT_EQ(Client(own, r.cert, r.key, r.password, r.ca), r.code) << r.cert << " " << r.step;
        EXPECT_STREQ(own.getErrorFunc(), "cQMyCryptoSsl::initSSL") << r.cert;
        EXPECT_STREQ(own.getErrorWhat(), r.step) << r.cert;
    }
    cQMyCryptoSsl own;
    EXPECT_EQ(Client(own, "user5", "user5-protected", "wrong"), QC_SSL);
    EXPECT_EQ(Utf8(own.getErrorText()), "Ошибка SSL");
    // A null store path is an error of its own and not the case of no key store, which follows.
    EXPECT_EQ(own.initSSL(nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr), 87u);
    EXPECT_STREQ(own.getErrorWhat(), "(pszStorePath)");
    // No key store: a context without a certificate, and no file read.
    cQMyCryptoSsl bare;
    EXPECT_EQ(bare.initSSL("", nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr), 0u);
    EXPECT_NE(bare.SslCtx(), nullptr);
    EXPECT_TRUE(bare.CaCert().empty());
}

TEST_F(Ssl, PasswordsAreCutAndHandedOutOnlyToTheirCallbacks) {
    cQMyCryptoSsl own;
    // 80 characters are given and 63 are kept, as the length check below shows.
    const std::string longPassword(80, 'p');
    EXPECT_EQ(own.initSSL("", nullptr, nullptr, nullptr, 0, longPassword.c_str(), cQMyCryptoSsl::kTextLength, "store",
                          5, nullptr),
              0u);
    EXPECT_EQ(own.KeyPasswordLength(), 63u);
    EXPECT_EQ(own.PsePasswordLength(), 5u);
    char buffer[16];
    // The fill makes the terminator visible: the callback returns 5 without counting it, and
    // comparing 6 bytes shows the zero written over an 'x'.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(cQMyCryptoSsl::psePasswordCallback(buffer, sizeof buffer, 0, &own), 5);
    EXPECT_EQ(std::string(buffer, 6), std::string("store\0", 6));
    // A smaller buffer cuts the stored password with it.
    EXPECT_EQ(cQMyCryptoSsl::keyPasswordCallback(buffer, 10, 0, &own), 10);
    // The cut lasts: the stored password went from 63 to 10 characters, so a later call with a
    // larger buffer would give no more than 10.
    EXPECT_EQ(own.KeyPasswordLength(), 10u);
    EXPECT_EQ(cQMyCryptoSsl::keyPasswordCallback(buffer, 0, 0, &own), 0);
    // After a reset the callbacks still accept the context but have nothing to hand out.
    own.reset(true);
    EXPECT_EQ(own.KeyPasswordLength(), 0u);
    EXPECT_EQ(cQMyCryptoSsl::keyPasswordCallback(buffer, sizeof buffer, 0, &own), 0);
}

// The server's word is its certificate: one the user's CA did not sign, or one
// out of its period, ends the handshake on the client's side.
TEST_F(Ssl, AServerTheClientCannotBelieveEndsTheHandshake) {
    // The server's own setup must succeed in both rows, so that the refusal comes from the client.
    // The stranger is set up with otherca.pem, which does sign it, while the client believes
    // ca.pem. The expired server starts because Server passes no time, and is then caught by the
    // client's date check.
    struct Row {
        const char* name;
        const char* ca;
        uint32_t code;
        const char* step;
    } rows[] = {
        {"stranger", "otherca.pem", QC_SSL_BASE + 1, "SPRO_SslHandshake"},
        {"expired", "ca.pem", QC_CERT_EXPIRED, "(tToday<tBegin||tToday>tEnd)"},
    };
    for (const Row& r : rows) {
        // The contexts are declared before the connections and so outlive them, and all four are
        // gone before TearDown unloads the libraries.
        cQMyCryptoSsl mine, theirs;
        cQCryptoSsl c, s;
        ASSERT_EQ(Client(mine), 0u);
        ASSERT_EQ(Server(theirs, r.name, r.ca), 0u) << theirs.getErrorWhat();
        ASSERT_EQ(c.initCln(&mine, nullptr), 0u);
        ASSERT_EQ(s.initSvr(&theirs, nullptr, nullptr), 0u);
        EXPECT_EQ(Handshake(c, s), r.code) << r.name;
        EXPECT_STREQ(c.getErrorFunc(), "cQCryptoSsl::handshake");
        EXPECT_STREQ(c.getErrorWhat(), r.step);
    }
}

TEST_F(Ssl, EncryptKeepsToItsRoomAndDecryptReportsItsFlags) {
    Connect();
    // Four records would need more than 64 bytes: refused, the buffer as it was.
    std::vector<uint8_t> big(3 * 16384 + 1 + cQCryptoSsl::kRecordRoom, 0x11);
    // The length leaves out the spare room: 3 * 16384 + 1 = 49153 bytes, one more than three full
    // records hold, which forces a fourth.
    auto length = static_cast<uint32_t>(big.size() - cQCryptoSsl::kRecordRoom);
    EXPECT_EQ(client.encrypt(big.data(), &length), QC_BUFFER_TOO_SMALL);
    EXPECT_EQ(length, 3u * 16384 + 1);
    // The spare room is compared too, so a refused call may not have written even past the data.
    EXPECT_EQ(big, std::vector<uint8_t>(big.size(), 0x11));
    // The connection goes on.
    const std::vector<uint8_t> plain(100, 7);
    EXPECT_EQ(Through(client, server, plain), plain);

    // Nothing given and nothing waiting: more input is needed.
    uint8_t none[8] = {};
    uint32_t noneLength = sizeof none;
    // The flags go both ways. kNoInput on the way in says that the buffer holds nothing to read,
    // so the 8 in noneLength is room and not input; on return the flags give the state and the
    // length drops to 0.
    uint32_t flags = cQCryptoSsl::kNoInput;
    EXPECT_EQ(server.decrypt(none, &noneLength, &flags), 0u);
    EXPECT_EQ(flags, cQCryptoSsl::kNeedsInput);
    EXPECT_EQ(noneLength, 0u);

    // Half a record is not enough; a damaged one is refused.
    std::vector<uint8_t> buffer(plain.size() + cQCryptoSsl::kRecordRoom);
    std::memcpy(buffer.data(), plain.data(), plain.size());
    length = static_cast<uint32_t>(plain.size());
    ASSERT_EQ(client.encrypt(buffer.data(), &length), 0u);
    // Kept in a variable of its own because decrypt writes the length back.
    uint32_t half = length / 2;
    flags = 0;
    EXPECT_EQ(server.decrypt(buffer.data(), &half, &flags), 0u);
    EXPECT_EQ(flags, cQCryptoSsl::kNeedsInput);
    length = static_cast<uint32_t>(plain.size());
    // The earlier encrypt replaced the plain bytes with a record, so they are copied in again.
    std::memcpy(buffer.data(), plain.data(), plain.size());
    ASSERT_EQ(client.encrypt(buffer.data(), &length), 0u);
    buffer[length - 1] ^= 1;
    EXPECT_EQ(server.decrypt(buffer.data(), &length, &flags), QC_SSL_BASE + SPRO_ERROR_INVALID_RECORD_FORMAT);
    EXPECT_STREQ(server.getErrorWhat(), "SPRO_SslRead");
    EXPECT_EQ(client.shutdown(0, 0, 0), 0u);
}

TEST_F(Ssl, TheLibrariesMissingAndTheCallsNotImplemented) {
    cQMyCryptoSsl own;
    uint32_t length = 0;
    FreeCryptLibs();
    EXPECT_EQ(own.signData(reinterpret_cast<const uint8_t*>("x"), 1, nullptr, &length, SIGN_ALL), QC_NOT_INITIALIZED);
    EXPECT_STREQ(own.getErrorWhat(), "!(g_fInitializedCryptLibs&QC_CRYPTLIBTYPE_MSGPRO)");
    EXPECT_EQ(Client(own), QC_NOT_INITIALIZED);
    // A library the loader could not find is named by its code.
    SetSslProLibraryName("/nonexistent/libsslpro.so");
    EXPECT_EQ(InitCryptLibs(QC_CRYPTLIBTYPE_SSLPRO), -1);
    // A failed load is remembered: the same call that gave QC_NOT_INITIALIZED after a plain unload
    // now gives the load error. InitCryptLibs itself reports the two libraries differently, -1 for
    // the SSL one and QC_MP_LOAD for the other.
    EXPECT_EQ(Client(own), QC_SSL_LOAD);
    EXPECT_EQ(Utf8(own.getErrorText()), "Невозможно загрузить \"sslpro.dll\"");
    SetMsgProLibraryName("/nonexistent/libmespro.so");
    EXPECT_EQ(InitCryptLibs(QC_CRYPTLIBTYPE_MSGPRO), static_cast<int32_t>(QC_MP_LOAD));
    EXPECT_EQ(own.signData(reinterpret_cast<const uint8_t*>("x"), 1, nullptr, &length, SIGN_ALL), QC_MP_LOAD);
    EXPECT_EQ(Utf8(own.getErrorText()), "Невозможно загрузить \"mespro.dll\"");

    cQCryptoSsl session;
    const uint8_t blob[8] = {};
    // The calls run while the table is being built, in the order written. setPublicKey is
    // therefore the last one made on the session, and its name is the one the session's error
    // holds afterwards.
    const struct {
        uint32_t code;
        const char* func;
    } rows[] = {
        {session.importSessionKey(blob), "cQCryptoSsl::importSessionKey"},
        {session.getPublicKeyBlob(nullptr, &length), "cQCryptoSsl::getPublicKeyBlob"},
        {session.setPublicKey("x", nullptr), "cQCryptoSsl::setPublicKey"},
        {own.getPublicKeyBlob(nullptr, &length), "cQMyCryptoSsl::getPublicKeyBlob"},
    };
    EXPECT_EQ(rows[0].code, QC_NOT_IMPLEMENTED);
    EXPECT_STREQ(session.getErrorFunc(), "cQCryptoSsl::setPublicKey");
    for (const auto& r : rows) EXPECT_EQ(r.code, QC_NOT_IMPLEMENTED) << r.func;
    EXPECT_STREQ(own.getErrorFunc(), "cQMyCryptoSsl::getPublicKeyBlob");
    EXPECT_EQ(session.getBlockLen(), 0u);
    EXPECT_EQ(session.initSvr(nullptr, nullptr, nullptr), QC_NO_CONTEXT);
}

TEST(SslError, AMissingStepOrCodeTakesTheSslForm) {
    cQCError e;
    EXPECT_EQ(SetSslError(e, "cQCryptoSsl", "decrypt", nullptr, 0), QC_SSL);
    EXPECT_STREQ(e.func, "cQCryptoSsl::decrypt");
    EXPECT_STREQ(e.what, "Unknown SSL error");
    EXPECT_EQ(Utf8(e.text), "Ошибка SSL");
    // A library code is carried as an offset from QC_SSL_BASE, so 3 comes back as QC_SSL_BASE + 3
    // and the text becomes the library's name for that error. An empty step is treated like a null
    // one.
    EXPECT_EQ(SetSslError(e, "cQCryptoSsl", "handshake", "", SslLibraryCode(3)), QC_SSL_BASE + 3);
    EXPECT_STREQ(e.what, "Unknown SSL error");
    EXPECT_EQ(Utf8(e.text), "SPRO_ERROR_WANT_WRITE");
}

TEST(SslCertTime, TheLibrarysDateTexts) {
    // The expected numbers follow std::tm: months count from 0 and years from 1900, so Jan 2026 is
    // 0 and 126. A day may be padded with a space, and a zone after the year is accepted. Refused
    // texts expect zeros throughout.
    const struct {
        const char* text;
        bool ok;
        int mon, mday, hour, min, sec, year;
    } rows[] = {
        {"Jan 02 03:04:05 2026", true, 0, 2, 3, 4, 5, 126},
        {"Feb  9 23:59:59 2030", true, 1, 9, 23, 59, 59, 130},
        {"Mar 31 00:00:00 1999", true, 2, 31, 0, 0, 0, 99},
        {"Apr 01 12:00:00 2027", true, 3, 1, 12, 0, 0, 127},
        {"May 15 12:00:00 2027", true, 4, 15, 12, 0, 0, 127},
        {"Jun 15 12:00:00 2027", true, 5, 15, 12, 0, 0, 127},
        {"Jul 15 12:00:00 2027", true, 6, 15, 12, 0, 0, 127},
        {"Aug 15 12:00:00 2027", true, 7, 15, 12, 0, 0, 127},
        {"Sep 15 12:00:00 2027", true, 8, 15, 12, 0, 0, 127},
        {"Oct 15 12:00:00 2027", true, 9, 15, 12, 0, 0, 127},
        {"Nov 15 12:00:00 2027", true, 10, 15, 12, 0, 0, 127},
        {"Dec 25 18:30:45 2049 GMT", true, 11, 25, 18, 30, 45, 149},
        // An unknown name is refused, not read as some month.
        {"Foo 15 12:00:00 2027", false, 0, 0, 0, 0, 0, 0},
        {"jan 15 12:00:00 2027", false, 0, 0, 0, 0, 0, 0},
        {"Jan 32 12:00:00 2027", false, 0, 0, 0, 0, 0, 0},
        {"Jan 15 24:00:00 2027", false, 0, 0, 0, 0, 0, 0},
        {"Jan 15 12:00:00 20", false, 0, 0, 0, 0, 0, 0},
        {"Jan 15 12-00-00 2027", false, 0, 0, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0, 0, 0},
        {nullptr, false, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& r : rows) {
        std::tm t{};
        // A weekday set beforehand must come back as 0, on success and on failure alike, which
        // shows that old contents are cleared. It is not worked out either: Jan 02 2026 is a
        // Friday, 5 in std::tm, yet 0 is expected.
        t.tm_wday = 5;
        EXPECT_EQ(parseCertTime(r.text, t), r.ok) << (r.text ? r.text : "(none)");
        EXPECT_EQ(t.tm_mon, r.mon) << (r.text ? r.text : "(none)");
        EXPECT_EQ(t.tm_mday, r.mday);
        EXPECT_EQ(t.tm_hour, r.hour);
        EXPECT_EQ(t.tm_min, r.min);
        EXPECT_EQ(t.tm_sec, r.sec);
        EXPECT_EQ(t.tm_year, r.year);
        EXPECT_EQ(t.tm_wday, 0);
    }
}

// The crypto context builds kind 5 on the user's files and attaches its connection.
TEST_F(Ssl, TheContextBuildsKindFive) {
    CCryptoContext context;
    EXPECT_EQ(context.InitSSL(QXA_TEST_PKI_DIR, Pki("user5-protected.key").c_str(), Pki("user5.pem").c_str(),
                              Pki("ca.pem").c_str(), "keypass"),
              0u)
        << context.GetErrorText();
    EXPECT_EQ(context.kind, 5u);
    EXPECT_NE(dynamic_cast<cQCryptoSsl*>(context.session.get()), nullptr);
    EXPECT_FALSE(context.UsesHeaderByte());
    // The same context is set up again with a wrong password, so a failure after a success must be
    // reported as well.
    EXPECT_EQ(context.InitSSL(QXA_TEST_PKI_DIR, Pki("user5-protected.key").c_str(), Pki("user5.pem").c_str(),
                              Pki("ca.pem").c_str(), "nope"),
              QC_SSL);
    // The context's text joins function, step and message with colons and ends with a line break.
    EXPECT_EQ(Utf8(context.GetErrorText().c_str()), "cQMyCryptoSsl::initSSL: SPRO_PrivateKeyRead failed: Ошибка SSL\n");
}
