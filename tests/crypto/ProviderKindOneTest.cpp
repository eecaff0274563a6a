// The provider objects of the RSA kind: the own key opened from its key files,
// its certificate's serial and period, stepwise signing; the session object's
// key exchange with a peer, the packet cipher and the signature checks; the
// algorithm table per kind and the store lookup by whole serial number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestHex.h"
#include "crypto/CryptoContext.h"
#include "crypto/CryptoWin.h"
#include "crypto/CspCertificates.h"
#include "crypto/KeyFileStore.h"
#include "crypto/MyCryptoWin.h"
#include "crypto/QCryptoFunctions.h"
#include "support/TempDir.h"
#include "support/TestPki.h"

using namespace qxa;
using namespace qxa::QCRYPTO;

namespace {

// Opening for output truncates, so writing the same path again replaces the file.
void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A user key with its key files in <dir>/k1/, and a server key with its certificate file.
struct Fixture {
    // Has to stay the first member, because the initialisers of both paths below read it.
    testsupport::TempDir dir;
    testpki::Key user = testpki::RsaKey(1024);
    testpki::Key server = testpki::RsaKey(1024);
    // Ends in a slash: the expected error texts show the file name joined directly to such a
    // directory.
    std::string keyDirectory = dir.str() + "/k1/";
    std::string serverCert = dir.str() + "/server.cer";

    // The defaults give a certificate that is valid now. A negative notAfter gives one that has
    // expired while the key files stay in order.
    explicit Fixture(long notAfter = 86400, const char* serial = "01A2B3C4D5") {
        SaveUser(notAfter, serial);
        WriteFile(serverCert, testpki::Der(testpki::MakeCert(server.get(), "05", "server").get()));
    }
    // Separate from the constructor because ASSERT needs a function that returns void. The
    // server's key signs the user's certificate.
    void SaveUser(long notAfter, const char* serial) {
        testpki::Cert cert = testpki::MakeCert(user.get(), serial, "Ivanov", -3600, notAfter, server.get());
        const std::vector<uint8_t> der = testpki::Der(cert.get());
        csp::KeyFileImage files;
        ASSERT_TRUE(csp::BuildKeyFiles(user.get(), "k1", "secret", der.data(), der.size(), files));
        // Set by SaveKeyFiles to the step that failed, for the message below.
        const char* step = nullptr;
        ASSERT_EQ(csp::SaveKeyFiles(dir.str().c_str(), "k1", files, step), 0u) << step;
    }
};

TEST(ProviderKindOne, InitMsOpensTheKeyFilesAndKeepsTheWholeSerialLeastSignificantFirst) {
    Fixture f;
    cQMyCryptoWin own;
    SystemTime now = CurrentSystemTime();
    ASSERT_EQ(own.initMS("k1", f.keyDirectory.c_str(), "secret", &now), 0u) << own.getErrorWhat();
    // With a null buffer the call stores the needed size and succeeds; the second call copies the
    // bytes.
    uint32_t length = 0;
    ASSERT_EQ(own.getCertSerial(nullptr, &length), 0u);
    ASSERT_EQ(length, 5u);
    uint8_t serial[5];
    ASSERT_EQ(own.getCertSerial(serial, &length), 0u);
    // The certificate's serial is 01A2B3C4D5, so the lowest byte D5 comes first and the leading 01
    // last.
    EXPECT_EQ(testhex::Hex(serial, 5), "d5c4b3a201");
    int64_t begin = 0, end = 0;
    // Success is 1 here, unlike the init and get calls around it, where it is 0.
    EXPECT_EQ(own.getValidity(&begin, &end), 1);
    EXPECT_LT(begin, end);
    EXPECT_GT(now.wYear, 2000);  // NotAfter written back

    uint32_t blobLength = 0;
    ASSERT_EQ(own.getPublicKeyBlob(nullptr, &blobLength), 0u);
    // The blob is an 8-byte header, 12 bytes of RSA parameters and the modulus, 1024 / 8 = 128
    // bytes: 148 in all.
    EXPECT_EQ(blobLength, 8u + 12 + 128);
}

TEST(ProviderKindOne, InitMsFailuresCarryTheirStepAndCode) {
    Fixture f;
    struct Row {
        const char* keyId;
        const char* password;
        std::string directory;
        uint32_t code;
        std::string what;
    };
    // The first row has a valid id and a directory without files, so the text names the first file
    // sought. The second has a valid directory and an id of 14 characters, so only the id can be
    // at fault.
    const Row rows[] = {
        {"k1", "secret", f.dir.str() + "/none/", 2, f.dir.str() + "/none/exchange.hdr"},
        {"k1234567890123", "secret", f.keyDirectory, 87, "m_szKeyId"},
    };
    for (const Row& r : rows) {
        cQMyCryptoWin own;
        EXPECT_EQ(own.initMS(r.keyId, r.directory.c_str(), r.password, nullptr), r.code) << r.what;
        EXPECT_EQ(std::string(own.getErrorWhat()), r.what);
    }
    // An empty key id gives a verification-only context: no key, no serial.
    cQMyCryptoWin verify;
    EXPECT_EQ(verify.initMS("", nullptr, nullptr, nullptr), 0u);
    // An arbitrary value that shows whether the call writes. It returns 0 without touching the
    // length, so a caller must set the length beforehand to recognise a missing serial.
    uint32_t length = 77;
    EXPECT_EQ(verify.getCertSerial(nullptr, &length), 0u);
    EXPECT_EQ(length, 77u);
    EXPECT_TRUE(verify.HasProvider());
    EXPECT_EQ(verify.UserKey(), nullptr);
}

TEST(ProviderKindOne, AnExpiredCertificateFailsThePeriodCheck) {
    Fixture f(-60);
    cQMyCryptoWin own;
    SystemTime now = CurrentSystemTime();
    EXPECT_EQ(own.initMS("k1", f.keyDirectory.c_str(), "secret", &now), QC_CERT_EXPIRED);
    EXPECT_STREQ(own.getErrorWhat(), "_checkCertPeriod");
    EXPECT_STREQ(own.getErrorFunc(), "cQMyCryptoWin::initMS");
    // Through the context, which checks against the current time.
    CCryptoContext context;
    // The context takes the password before the directory, while cQMyCryptoWin::initMS takes the
    // directory first. Both are plain strings, so the compiler won't notice a swap.
    EXPECT_EQ(context.InitMS("k1", "secret", f.keyDirectory.c_str(), f.serverCert.c_str()), QC_CERT_EXPIRED);
}

// The server end: a verification-only own key, the session object wrapping a
// fresh session key for the user's public key blob.
struct Peers {
    // The fixture comes first, so its key files and server certificate exist when the constructor
    // body opens the client.
    Fixture f;
    CCryptoContext client;
    cQMyCryptoWin serverOwn;
    cQCryptoWin serverSession;
    std::vector<uint8_t> blob;

    Peers() {
        EXPECT_EQ(client.InitMS("k1", "secret", f.keyDirectory.c_str(), f.serverCert.c_str()), 0u)
            << client.GetErrorText();
        // Wrapping an RSA session key needs nothing but the receiver's public key, so this side
        // gets along without a private key. The GOST kinds differ: both sides there need a key
        // pair to agree on the wrapping key.
        EXPECT_EQ(serverOwn.initMS("", nullptr, nullptr, nullptr), 0u);
        EXPECT_EQ(serverSession.initCln(&serverOwn, nullptr), 0u);
        uint32_t n = 0;
        client.GetPublicKeyBlob(nullptr, &n);
        std::vector<uint8_t> userBlob(n);
        client.GetPublicKeyBlob(userBlob.data(), &n);
        blob.resize(512);
        uint32_t length = static_cast<uint32_t>(blob.size());
        EXPECT_EQ(serverSession.exportSessionKey(userBlob.data(), n, blob.data(), &length), 0u)
            << serverSession.getErrorWhat();
        // Cut to the bytes actually written, so that the tests can check the size of the frame.
        blob.resize(length);
    }
};

TEST(ProviderKindOne, SessionKeyBlobIsLengthSimpleBlobAndVector) {
    Peers p;
    // The simple blob is an 8-byte header, a 4-byte algorithm and 128 bytes of RSA ciphertext, 140
    // or 0x8C. With the length in front and the vector behind, the frame has 152 bytes.
    ASSERT_EQ(p.blob.size(), 4u + 140 + 8);
    EXPECT_EQ(testhex::Hex(p.blob.data(), 4), "8c000000");
    // Type 1, version 2, two zero bytes and algorithm 0x6603 with its low byte first, the value
    // GetSessionKeyAlg gives for kind 1.
    EXPECT_EQ(testhex::Hex(p.blob.data() + 4, 8), "0102000003660000");
    ASSERT_EQ(p.client.ImportSessionKey(p.blob.data()), 0u) << p.client.GetErrorText();

    // Seven header bytes become one block; the peer reads them back.
    uint8_t header[16] = {1, 2, 3, 4, 5, 6, 7};
    uint32_t length = 7;
    ASSERT_EQ(p.client.session->encrypt(header, &length), 0u);
    EXPECT_EQ(length, 8u);
    EXPECT_FALSE(p.client.UsesHeaderByte());
    ASSERT_EQ(p.serverSession.decrypt(header, &length, nullptr), 0u);
    EXPECT_EQ(testhex::Hex(header, length), "01020304050607");
    // Every packet starts from the same vector: equal texts, equal bytes.
    uint8_t a[16] = {9}, b[16] = {9};
    // One byte of text each; encryption grows the length to a full block of 8, well within the
    // 16-byte arrays.
    uint32_t la = 1, lb = 1;
    p.serverSession.encrypt(a, &la);
    p.serverSession.encrypt(b, &lb);
    EXPECT_EQ(testhex::Hex(a, la), testhex::Hex(b, lb));
    EXPECT_EQ(p.serverSession.getBlockLen(), 64u);
}

TEST(ProviderKindOne, SessionFailuresAreRecordedWithTheirSteps) {
    cQCryptoWin bare;
    // The missing own context is noticed before the blob is read, so a null blob does no harm
    // here.
    EXPECT_EQ(bare.importSessionKey(nullptr), QC_NO_CONTEXT);
    EXPECT_STREQ(bare.getErrorWhat(), "m_myCrypto == 0");
    uint8_t buffer[16] = {};
    uint32_t length = 3;
    EXPECT_EQ(bare.encrypt(buffer, &length), QC_NOT_INITIALIZED);
    EXPECT_STREQ(bare.getErrorWhat(), "session_key == 0");
    // Without a session key the answer is all ones rather than 0; a caller must test for it before
    // computing with the length.
    EXPECT_EQ(bare.getBlockLen(), 0xFFFFFFFFu);

    cQMyCryptoWin own;
    ASSERT_EQ(own.initMS("", nullptr, nullptr, nullptr), 0u);
    // An empty name is not the same as none: null attaches without a certificate, as Peers does,
    // while an empty string is refused.
    EXPECT_EQ(bare.initCln(&own, ""), QC_CERT_INIT);
    EXPECT_STREQ(bare.getErrorWhat(), "(empty m_szStore)");
    EXPECT_EQ(bare.getPublicKeyBlob(nullptr, &length), QC_PUBLIC_KEY);

    // The wrapped key does not fit: 0x20000009 and no length.
    Peers p;
    uint32_t n = 0;
    p.client.GetPublicKeyBlob(nullptr, &n);
    std::vector<uint8_t> userBlob(n);
    p.client.GetPublicKeyBlob(userBlob.data(), &n);
    // One byte less than the 152 the frame needs.
    std::vector<uint8_t> out(151);
    uint32_t outLength = static_cast<uint32_t>(out.size());
    EXPECT_EQ(p.serverSession.exportSessionKey(userBlob.data(), n, out.data(), &outLength), QC_BUFFER_TOO_SMALL);
    EXPECT_EQ(outLength, 0u);

    // A blob damaged on the way does not import.
    p.blob[20] ^= 1;
    // Byte 20 lies in the RSA ciphertext, which starts after 4 + 8 + 4 = 16 bytes. The header is
    // intact, so the failure comes from opening the key.
    EXPECT_EQ(p.client.ImportSessionKey(p.blob.data()), NTE_BAD_DATA);
    EXPECT_NE(p.client.GetErrorText().find("CryptImportKey(m_hSessionKey)"), std::string::npos);
}

TEST(ProviderKindOne, StepwiseSignatureCoversEveryPieceAndATamperedOneFails) {
    Peers p;
    // The server checks with the user's certificate key.
    cQMyCryptoWin serverOwn;
    ASSERT_EQ(serverOwn.initMS("", nullptr, nullptr, nullptr), 0u);
    cQCryptoWin checker;
    const std::string userCert = p.f.dir.str() + "/user.cer";
    // A certificate made afresh over the user's key; verification depends on the public key in it
    // and not on its being the one stored with the key files.
    WriteFile(userCert, testpki::Der(testpki::MakeCert(p.f.user.get(), "01A2B3C4D5", "Ivanov").get()));
    ASSERT_EQ(checker.initSvr(&serverOwn, userCert.c_str(), nullptr), 0u) << checker.getErrorWhat();

    uint8_t signature[1024];
    uint32_t length = sizeof signature;
    const std::string first = "order 1 ", second = "buy 10";
    // The pieces are 8 and 6 bytes long, and the checker takes the 14 bytes at once. The split
    // leaves no mark on the signature, since the pieces feed one running hash.
    ASSERT_EQ(p.client.Sign(reinterpret_cast<const uint8_t*>(first.data()), 8, nullptr, nullptr, 3), 0u);
    ASSERT_EQ(p.client.Sign(reinterpret_cast<const uint8_t*>(second.data()), 6, signature, &length, 6), 0u);
    ASSERT_EQ(length, 128u);
    const std::string whole = first + second;
    EXPECT_EQ(checker.verifySign(reinterpret_cast<const uint8_t*>(whole.data()), 14, signature, length, 7), 0u);
    signature[5] ^= 0x10;
    EXPECT_EQ(checker.verifySign(reinterpret_cast<const uint8_t*>(whole.data()), 14, signature, length, 7),
              0x80090006u);
    EXPECT_STREQ(checker.getErrorWhat(), "CryptVerifySignature");
    // Without a begun hash, a finishing step alone fails.
    EXPECT_NE(p.client.Sign(nullptr, 0, signature, &length, 4), 0u);
}

TEST(ProviderKindOne, AlgorithmTablePerKind) {
    struct Row {
        uint32_t kind, session, hash;
    };
    // Two kinds of nothing are told apart. Kinds 4 and 5 are known but have no algorithm and give
    // 0; kinds 0 and 9 are outside the range and give 0xFFFFFFFF. A check for 0 alone would miss
    // the latter.
    for (const Row& r : {Row{1, 0x6603, 0x8004}, Row{2, 0x661E, 0x8022}, Row{3, 0x6835, 0x8033}, Row{4, 0, 0},
                         Row{5, 0, 0}, Row{6, 0x661E, 0x801E}, Row{7, 0x661E, 0x8021}, Row{8, 0x661E, 0x8022},
                         Row{0, 0xFFFFFFFF, 0xFFFFFFFF}, Row{9, 0xFFFFFFFF, 0xFFFFFFFF}}) {
        EXPECT_EQ(GetSessionKeyAlg(r.kind), r.session) << r.kind;
        EXPECT_EQ(GetHashAlg(r.kind), r.hash) << r.kind;
    }
    struct Type {
        uint32_t type, kind;
    };
    // Several types share a kind: 1 and 24 lead to 1, while 81, 25 and 128 lead to 8. The type
    // can't be recovered from the result.
    for (const Type& t : {Type{75, 6}, Type{80, 7}, Type{81, 8}, Type{1, 1}, Type{24, 1}, Type{25, 8}, Type{128, 8}})
        EXPECT_EQ(provTypeToKind(t.type), t.kind) << t.type;
    char name[32];
    EXPECT_STREQ(MakeContainerName(name, "k1"), "QUARVEL_k1");
}

TEST(ProviderKindOne, StoreFindsTheWholeSerialNotOneThatEndsAlike) {
    testsupport::TempDir root;
    csp::SetCryptoRoot(root.str());
    std::filesystem::create_directories(root.path() / "stores" / "MY");
    testpki::Key key = testpki::RsaKey(1024);
    // The serial 0A0B0C ends in 0B0C, the whole serial of the second file. A search by suffix
    // could return either one, depending on the order in which the files are read.
    WriteFile(root.path() / "stores" / "MY" / "a.cer", testpki::Der(testpki::MakeCert(key.get(), "0A0B0C", "a").get()));
    WriteFile(root.path() / "stores" / "MY" / "b.cer", testpki::Der(testpki::MakeCert(key.get(), "0B0C", "b").get()));
    csp::Cert cert;
    ASSERT_EQ(_getCertFromStore("MY", "0B0C", cert), 0u);
    EXPECT_TRUE(isCertSubjectCN(cert.get(), "b"));
    // Lower-case digits name the same serial, so the comparison is not one of raw text.
    ASSERT_EQ(_getCertFromStore("MY", "0a0b0c", cert), 0u);
    EXPECT_TRUE(isCertSubjectCN(cert.get(), "a"));
    EXPECT_EQ(_getCertFromStore("MY", "0C", cert), csp::kCertNotFound);
    // An odd number of digits, or a character that is not a hex digit, gets a code of its own,
    // apart from a serial that is well formed but absent.
    EXPECT_EQ(_getCertFromStore("MY", "B0C", cert), 13u);
    EXPECT_EQ(_getCertFromStore("MY", "0X", cert), 13u);
    // The variable still held certificate a from the earlier success; a failed search empties it,
    // so no stale certificate is left to be used.
    EXPECT_FALSE(cert);
    EXPECT_EQ(getCertStoreKind("MY", "0B0C"), 1);
    // Not found is -1, so the result has to be kept in a signed type.
    EXPECT_EQ(getCertStoreKind("MY", "0D"), -1);
    // There is no guard object in this test, so the root is cleared by hand before the directory
    // goes.
    csp::SetCryptoRoot("");
}

TEST(ProviderKindOne, PeriodCheckIsStrictAtBothEnds) {
    testpki::Key key = testpki::RsaKey(1024);
    testpki::Cert now = testpki::MakeCert(key.get(), "01", "x", -60, 60);
    testpki::Cert past = testpki::MakeCert(key.get(), "01", "x", -120, -60);
    testpki::Cert future = testpki::MakeCert(key.get(), "01", "x", 60, 120);
    // Taken once, after the certificates are made, so all three are judged at the same moment. The
    // margins of 60 leave room for the time that passes in between.
    const SystemTime t = CurrentSystemTime();
    EXPECT_TRUE(_checkCertPeriod(now.get(), t));
    EXPECT_FALSE(_checkCertPeriod(past.get(), t));
    EXPECT_FALSE(_checkCertPeriod(future.get(), t));
}

}  // namespace

namespace {

TEST(ProviderKindOne, ContextWithoutServerCertificateAttachesAsClientAndReportsMissingFiles) {
    Fixture f;
    CCryptoContext context;
    // An empty certificate path is allowed at this level although initCln refuses an empty name,
    // so the context has to treat it as no certificate.
    ASSERT_EQ(context.InitMS("k1", "secret", f.keyDirectory.c_str(), ""), 0u) << context.GetErrorText();
    EXPECT_EQ(context.sessionResult, 0u);
    EXPECT_EQ(context.kind, 1u);

    CCryptoContext missing;
    const std::string directory = f.dir.str() + "/k2/";
    EXPECT_EQ(missing.InitMS("k2", "secret", directory.c_str(), f.serverCert.c_str()), 2u);
    const std::string text = missing.GetErrorText();
    // A match at position 0 means the text starts with this prefix; what follows the last colon is
    // left open.
    EXPECT_EQ(text.rfind("cQMyCryptoWin::getMyKeySetFromFile: " + directory + "exchange.hdr: ", 0), 0u) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos);

    CCryptoContext noServer;
    const std::string absent = f.dir.str() + "/absent.cer";
    // The key files are fine this time. The error comes from the session object, and the text
    // names its method rather than one of cQMyCryptoWin.
    EXPECT_EQ(noServer.InitMS("k1", "secret", f.keyDirectory.c_str(), absent.c_str()), 2u);
    EXPECT_EQ(noServer.GetErrorText().rfind("cQCryptoWin::initSvr: " + absent, 0), 0u);
}

}  // namespace

namespace {

TEST(ProviderKindOne, PeerSerialStaysThatOfTheFirstCertificateAndReplicasAreChecked) {
    Fixture f;
    cQMyCryptoWin own;
    ASSERT_EQ(own.initMS("k1", f.keyDirectory.c_str(), "secret", nullptr), 0u);
    cQCryptoWin session;
    ASSERT_EQ(session.initCln(&own, nullptr), 0u);
    const std::string first = f.dir.str() + "/first.cer", second = f.dir.str() + "/second.cer";
    WriteFile(first, testpki::Der(testpki::MakeCert(f.user.get(), "0A0B", "u").get()));
    WriteFile(second, testpki::Der(testpki::MakeCert(f.server.get(), "0C0D0E", "s").get()));
    SystemTime now = CurrentSystemTime();
    ASSERT_EQ(session.setPublicKey(first.c_str(), &now), 0u);
    // The key is replaced but the serial is not. The second serial has three bytes, so the length
    // of 2 below already shows that the first one was kept.
    ASSERT_EQ(session.setPublicKey(second.c_str(), &now), 0u);
    ASSERT_EQ(session.getPeerSerialLen(), 2u);
    EXPECT_EQ(testhex::Hex(session.getPeerSerial(), 2), "0b0a");

    // A replica signed by the user checks against the user's certificate only.
    const std::string text = "replica";
    uint8_t signature[256];
    uint32_t length = sizeof signature;
    // Step 7 begins, adds and finishes in a single call.
    ASSERT_EQ(own.signData(reinterpret_cast<const uint8_t*>(text.data()), 7, signature, &length, 7), 0u);
    EXPECT_EQ(
        session.verifyReplica(first.c_str(), reinterpret_cast<const uint8_t*>(text.data()), 7, signature, length, &now),
        0u);
    // The same text and signature with the server's certificate: verification uses the key in the
    // named file, not one loaded earlier.
    EXPECT_EQ(session.verifyReplica(second.c_str(), reinterpret_cast<const uint8_t*>(text.data()), 7, signature, length,
                                    &now),
              0x80090006u);
    const std::string absent = f.dir.str() + "/absent.cer";
    // The certificate is read before the text is looked at, so the null text goes unnoticed and
    // the missing file is what gets reported.
    EXPECT_EQ(session.verifyReplica(absent.c_str(), nullptr, 0, signature, length, &now), 2u);
    EXPECT_EQ(std::string(session.getErrorWhat()), absent);
}

TEST(ProviderKindOne, ResetForgetsTheKeyAndTheKeyDirectoryListsItsKeySets) {
    Fixture f;
    cQMyCryptoWin own;
    ASSERT_EQ(own.initMS("k1", f.keyDirectory.c_str(), "secret", nullptr), 0u);
    ASSERT_NE(own.UserKey(), nullptr);
    own.reset(true);
    EXPECT_EQ(own.UserKey(), nullptr);
    EXPECT_FALSE(own.HasProvider());
    uint32_t length = 0;
    EXPECT_NE(own.getPublicKeyBlob(nullptr, &length), 0u);

    std::filesystem::create_directories(f.dir.path() / "half");
    // One of the key files alone does not make a key set, so half must not appear in the list; nor
    // does server.cer, which lies beside it.
    WriteFile(f.dir.path() / "half" / "exchange.hdr", {1});
    std::vector<std::string> names;
    cQCError error;
    ASSERT_TRUE(getContainerList(1, f.dir.str().c_str(), names, error));
    EXPECT_EQ(names, (std::vector<std::string>{"k1"}));
    // A kind without containers is no error: the call succeeds and clears the names left from the
    // list before.
    ASSERT_TRUE(getContainerList(4, nullptr, names, error));
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(toBstr("abc"), L"abc");
    // Null is taken as an empty string, so callers need no check of their own.
    EXPECT_TRUE(toBstr(nullptr).empty());
}

}  // namespace
