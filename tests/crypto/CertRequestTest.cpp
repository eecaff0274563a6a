// Certificate requests: the request as OpenSSL reads it (subject, extended key
// usage, key usage, its own signature), the refusals, and a kind-1 key made by
// a request, certified, saved into the key files and opened again.
#include <gtest/gtest.h>

#include <filesystem>

#include <openssl/x509v3.h>

#include "crypto/CertRQClient.h"
#include "crypto/CryptoError.h"
#include "crypto/MyCryptoWin.h"
#include "support/TempDir.h"
#include "support/TestPki.h"

using namespace qxa;
using namespace qxa::QCRYPTO;

namespace {

// Lists the subject's entries in their encoded order as "short name=value", so comparing the
// result checks the order too. The name and its entries belong to the request and are not freed
// here.
std::vector<std::string> SubjectParts(X509_REQ* req) {
    std::vector<std::string> out;
    const X509_NAME* name = X509_REQ_get_subject_name(req);
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* e = X509_NAME_get_entry(name, i);
        const ASN1_STRING* v = X509_NAME_ENTRY_get_data(e);
        // The length is passed explicitly because an ASN.1 string may hold null bytes and need not
        // end in one.
        out.push_back(std::string(OBJ_nid2sn(OBJ_obj2nid(X509_NAME_ENTRY_get_object(e)))) + "=" +
                      std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(v)),
                                  static_cast<std::size_t>(ASN1_STRING_length(v))));
    }
    return out;
}

TEST(CertRequest, CarriesTheSubjectTheUsagesAndItsOwnSignature) {
    testsupport::TempDir dir;
    CCertRQClient client;
    std::string request;
    const std::string keys = dir.str() + "/";
    // The common name is passed apart from the rest of the subject and is encoded first, ahead of
    // O and C, which keep the order given. CreateRequest returns 0 on success.
    ASSERT_EQ(client.CreateRequest(keys.c_str(), "O=Firm, C=RU", "Ivanov", "k1", "pw", 1, request, "k1"), 0u)
        << client.GetWhat();
    EXPECT_EQ(request.find('-'), std::string::npos);  // no header lines
    testpki::Request req = testpki::ParseRequest(request);
    ASSERT_TRUE(req);
    EXPECT_EQ(SubjectParts(req.get()), (std::vector<std::string>{"CN=Ivanov", "O=Firm", "C=RU"}));
    // Verifying with the public key inside the request shows that it was signed by the matching
    // private key.
    EXPECT_EQ(X509_REQ_verify(req.get(), X509_REQ_get0_pubkey(req.get())), 1);

    // This call returns a stack the caller owns, freed with its elements at the end. The
    // extensions are read by position below, so their order is part of what is checked.
    STACK_OF(X509_EXTENSION)* exts = X509_REQ_get_extensions(req.get());
    ASSERT_NE(exts, nullptr);
    ASSERT_EQ(sk_X509_EXTENSION_num(exts), 2);
    EXPECT_EQ(OBJ_obj2nid(X509_EXTENSION_get_object(sk_X509_EXTENSION_value(exts, 0))), NID_ext_key_usage);
    EXPECT_EQ(OBJ_obj2nid(X509_EXTENSION_get_object(sk_X509_EXTENSION_value(exts, 1))), NID_key_usage);
    // Decoding allocates a new structure, which has to be freed by the function for its own type.
    auto* eku = static_cast<EXTENDED_KEY_USAGE*>(X509V3_EXT_d2i(sk_X509_EXTENSION_value(exts, 0)));
    ASSERT_EQ(sk_ASN1_OBJECT_num(eku), 1);
    char oid[64];
    OBJ_obj2txt(oid, sizeof oid, sk_ASN1_OBJECT_value(eku, 0), 1);
    // The identifier of TLS client authentication; the last argument of OBJ_obj2txt forces the
    // dotted form instead of a name.
    EXPECT_STREQ(oid, "1.3.6.1.5.5.7.3.2");
    EXTENDED_KEY_USAGE_free(eku);
    auto* ku = static_cast<ASN1_BIT_STRING*>(X509V3_EXT_d2i(sk_X509_EXTENSION_value(exts, 1)));
    ASSERT_GE(ASN1_STRING_length(ku), 1);
    // The four highest bits, one for each usage: 0x80 + 0x40 + 0x20 + 0x10 = 0xF0.
    EXPECT_EQ(ASN1_STRING_get0_data(ku)[0], 0xF0);  // signature, non-repudiation, key and data encipherment
    ASN1_BIT_STRING_free(ku);
    sk_X509_EXTENSION_pop_free(exts, X509_EXTENSION_free);
}

// An overlong name is shortened and not refused: of 200 letters the first 128 stay and the call
// still returns 0.
TEST(CertRequest, ALongCommonNameIsCutTo128) {
    testsupport::TempDir dir;
    CCertRQClient client;
    std::string request;
    const std::string keys = dir.str() + "/";
    ASSERT_EQ(
        client.CreateRequest(keys.c_str(), "O=Firm", std::string(200, 'a').c_str(), "k1", "pw", 1, request, nullptr),
        0u);
    testpki::Request req = testpki::ParseRequest(request);
    ASSERT_TRUE(req);
    EXPECT_EQ(SubjectParts(req.get())[0], "CN=" + std::string(128, 'a'));
}

TEST(CertRequest, RefusalsLeaveNoKeyAndNameTheirStep) {
    testsupport::TempDir dir;
    const std::string keys = dir.str() + "/";
    CCertRQClient client;
    // Filled beforehand to show that a refused call empties the output and leaves no earlier
    // request in it.
    std::string request = "old";
    EXPECT_EQ(client.CreateRequest(keys.c_str(), "O=Firm", "Ivanov", "k1", "pw", 4, request, nullptr), 1u);
    EXPECT_TRUE(request.empty());
    EXPECT_EQ(client.GetCode(), 1u);
    EXPECT_STREQ(client.GetWhat(), "Unsupported Crypto Provider Type");
    EXPECT_STREQ(client.GetFunc(), "CCertRQClient::CreateRequest");
    EXPECT_EQ(std::string(client.GetText()).rfind("ERROR 1 ", 0), 0u);
    EXPECT_EQ(
        client.CreateRequest(keys.c_str(), "O=Firm", "Ivanov", "k1", std::string(25, 'p').c_str(), 1, request, nullptr),
        1u);
    EXPECT_STREQ(client.GetWhat(), "password");
    // "Firm" has no "type=" part, so the subject cannot be encoded and the error names that step.
    EXPECT_EQ(client.CreateRequest(keys.c_str(), "Firm", "Ivanov", "k1", "pw", 1, request, nullptr), 1u);
    EXPECT_STREQ(client.GetWhat(), "Encode");
    // Without a request nothing is taken in.
    const uint8_t answer[1] = {0x30};
    // ReceiveCertificate reports the other way round from CreateRequest: 1 means taken, 0 refused.
    EXPECT_EQ(client.ReceiveCertificate(0, answer, 1), 0u);
}

// Plays both sides of a registration: the client asks and the issuer signs. The client holds the
// new private key between request and answer, so both steps have to use the same object.
struct Issued {
    testsupport::TempDir dir;
    // Built from dir, which therefore has to be declared first. The tests append a subdirectory
    // directly, so the trailing slash is needed.
    std::string keys = dir.str() + "/";
    testpki::Key issuer = testpki::RsaKey(1024);
    CCertRQClient client;
    std::vector<uint8_t> answer;

    // A failed ASSERT here leaves only this helper, not the test that called it; answer then keeps
    // its former content.
    void Request(const char* subdirectory = "k1") {
        std::string request;
        ASSERT_EQ(client.CreateRequest(keys.c_str(), "O=Firm, C=RU", "Ivanov", "k1", "pw", 1, request, subdirectory),
                  0u);
        testpki::Request req = testpki::ParseRequest(request);
        ASSERT_TRUE(req);
        answer = testpki::Der(testpki::SignRequest(req.get(), issuer.get(), "0123456789ABCDEF").get());
    }
};

TEST(CertRequest, AKindOneKeyIsSavedWithItsCertificateAndOpensAgain) {
    Issued k;
    k.Request();
    // The flag of the GOST kinds, or nothing, is refused and changes nothing.
    EXPECT_EQ(k.client.ReceiveCertificate(1, k.answer.data(), static_cast<uint32_t>(k.answer.size())), 0u);
    EXPECT_EQ(k.client.ReceiveCertificate(0, k.answer.data(), 0), 0u);
    ASSERT_EQ(k.client.ReceiveCertificate(0, k.answer.data(), static_cast<uint32_t>(k.answer.size())), 1u)
        << k.client.GetWhat();
    EXPECT_EQ(std::filesystem::file_size(k.dir.path() / "k1" / "exchange.hdr"), 24u);
    // The key now lives only in the files.
    EXPECT_EQ(k.client.ReceiveCertificate(0, k.answer.data(), static_cast<uint32_t>(k.answer.size())), 0u);

    // A separate object that shares nothing with the client, so it can open the key only from the
    // saved files, with the same key id and password.
    cQMyCryptoWin own;
    SystemTime now = CurrentSystemTime();
    const std::string directory = k.keys + "k1/";
    ASSERT_EQ(own.initMS("k1", directory.c_str(), "pw", &now), 0u) << own.getErrorWhat();
    uint8_t serial[16];
    // Goes in as the buffer's capacity, 16, and comes back as the serial's length, 8.
    uint32_t length = sizeof serial;
    ASSERT_EQ(own.getCertSerial(serial, &length), 0u);
    EXPECT_EQ(length, 8u);
    // The serial comes back lowest byte first: 0123456789ABCDEF gives 0xEF at index 0 and 0x01 at
    // index 7.
    EXPECT_EQ(serial[0], 0xEF);
    EXPECT_EQ(serial[7], 0x01);
}

TEST(CertRequest, AnAnswerForAnotherKeyIsRefusedAndWritesNothing) {
    Issued k;
    k.Request();
    testpki::Key other = testpki::RsaKey(1024);
    // Carries the same common name as the request but another key, so only the public key can give
    // it away.
    const std::vector<uint8_t> foreign = testpki::Der(testpki::MakeCert(other.get(), "05", "Ivanov").get());
    EXPECT_EQ(k.client.ReceiveCertificate(0, foreign.data(), static_cast<uint32_t>(foreign.size())), 0u);
    EXPECT_EQ(k.client.GetCode(), QC_PUBLIC_KEY);
    // Checked before the right answer is taken below, since that one does write the key files.
    EXPECT_FALSE(std::filesystem::exists(k.dir.path() / "k1" / "exchange.dat"));
    // The request's key stays for the right answer.
    EXPECT_EQ(k.client.ReceiveCertificate(0, k.answer.data(), static_cast<uint32_t>(k.answer.size())), 1u);
}

TEST(CertRequest, ASecondKeyReplacesTheFirstFilesWhole) {
    Issued k;
    k.Request();
    ASSERT_EQ(k.client.ReceiveCertificate(0, k.answer.data(), static_cast<uint32_t>(k.answer.size())), 1u);
    // Read now because the next request deletes this file.
    const auto firstSize = std::filesystem::file_size(k.dir.path() / "k1" / "exchange.dat");
    // A new request for the same key id first deletes the key set.
    std::string request;
    ASSERT_EQ(k.client.CreateRequest(k.keys.c_str(), "O=F", "I", "k1", "pw", 1, request, "k1"), 0u);
    // The old key is gone as soon as the new request is made, not when its answer arrives; in
    // between there is no saved key to open.
    EXPECT_FALSE(std::filesystem::exists(k.dir.path() / "k1" / "exchange.dat"));
    testpki::Request req = testpki::ParseRequest(request);
    const std::vector<uint8_t> answer = testpki::Der(testpki::SignRequest(req.get(), k.issuer.get(), "02").get());
    ASSERT_EQ(k.client.ReceiveCertificate(0, answer.data(), static_cast<uint32_t>(answer.size())), 1u);
    const auto secondSize = std::filesystem::file_size(k.dir.path() / "k1" / "exchange.dat");
    // The second certificate has a shorter subject and a one-byte serial instead of eight. Bytes
    // left over from the first file would keep the size from shrinking.
    EXPECT_LT(secondSize, firstSize);
    cQMyCryptoWin own;
    const std::string directory = k.keys + "k1/";
    // A null time is accepted here, where the earlier test passes the current one.
    EXPECT_EQ(own.initMS("k1", directory.c_str(), "pw", nullptr), 0u) << own.getErrorWhat();
}

// A registration is pending from its request to its answer, taken or refused,
// or to its cancelling; the file receiver takes an answer only meanwhile.
TEST(CertRequest, ARegistrationIsPendingUntilItsAnswerOrItsCancelling) {
    {
        Issued k;
        EXPECT_FALSE(k.client.RegistrationPending());
        k.Request();
        EXPECT_TRUE(k.client.RegistrationPending());
        // An empty answer or one with the wrong flag is no answer.
        EXPECT_EQ(k.client.ReceiveCertificate(0, k.answer.data(), 0), 0u);
        EXPECT_EQ(k.client.ReceiveCertificate(1, k.answer.data(), static_cast<uint32_t>(k.answer.size())), 0u);
        EXPECT_TRUE(k.client.RegistrationPending());
        ASSERT_EQ(k.client.ReceiveCertificate(0, k.answer.data(), static_cast<uint32_t>(k.answer.size())), 1u);
        EXPECT_FALSE(k.client.RegistrationPending());
    }
    {
        Issued k;
        k.Request();
        testpki::Key other = testpki::RsaKey(1024);
        const std::vector<uint8_t> foreign = testpki::Der(testpki::MakeCert(other.get(), "05", "Ivanov").get());
        EXPECT_EQ(k.client.ReceiveCertificate(0, foreign.data(), static_cast<uint32_t>(foreign.size())), 0u);
        // A refused answer ends the pending state although the client keeps the key, as the test
        // with the foreign certificate shows by having the right answer accepted afterwards.
        EXPECT_FALSE(k.client.RegistrationPending());
    }
    Issued k;
    k.Request();
    k.client.CancelRequest();
    EXPECT_FALSE(k.client.RegistrationPending());
}

TEST(CertRequest, DeletingTheKeySetOfAMissingSubdirectoryLeavesItEmpty) {
    Issued k;
    // The request deleted the key set first: the subdirectory was made and stays empty.
    k.Request("fresh");
    // The request creates the directory, but the key files are written only once the certificate
    // is taken, so it is still empty here.
    EXPECT_TRUE(std::filesystem::is_directory(k.dir.path() / "fresh"));
    EXPECT_TRUE(std::filesystem::is_empty(k.dir.path() / "fresh"));
    // Once it exists, deleting the key set removes it when empty.
    EXPECT_EQ(k.client.DeleteKeySet(1), 1u);
    EXPECT_FALSE(std::filesystem::exists(k.dir.path() / "fresh"));
}

}  // namespace
