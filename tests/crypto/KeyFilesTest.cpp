// The key files of the RSA kind: their layout, the writer's limits, and the
// reader's checks of every length and of the check value.
#include <gtest/gtest.h>

#include <functional>

#include "TestHex.h"
#include "crypto/CryptoError.h"
#include "crypto/CspKeys.h"
#include "crypto/KeyFiles.h"
#include "crypto/Sha1.h"
#include "support/TestPki.h"

using namespace qxa;

namespace {

struct KeySet {
    testpki::Key key = testpki::RsaKey(1024);
    std::vector<uint8_t> answer;
    csp::KeyFileImage files;
    explicit KeySet(std::size_t answerSize = 0) {
        if (answerSize == 0) {
            testpki::Cert cert = testpki::MakeCert(key.get(), "0A0B0C", "Ivanov");
            answer = testpki::Der(cert.get());
        } else {
            answer.assign(answerSize, 0x42);
        }
    }
    bool Build() { return csp::BuildKeyFiles(key.get(), "k1", "secret", answer.data(), answer.size(), files); }
    csp::KeyFilesOpened Open(const char* password = "secret") const {
        return csp::OpenKeyFiles(files.header.data(), files.header.size(), files.data.data(), files.data.size(), "k1",
                                 password);
    }
};

TEST(KeyFiles, LayoutIsTheExportedKeyAndTheAnswerUnderTheFileKey) {
    KeySet k(1000);
    ASSERT_TRUE(k.Build());
    ASSERT_EQ(k.files.header.size(), 24u);
    const uint32_t c = csp::GetLe32(k.files.header.data() + 20);
    EXPECT_EQ(c, 1008u);  // 1000 bytes padded to the next block
    const csp::TripleDesKey kb = csp::DeriveKeyFromTexts("k1", "secret");
    const csp::TripleDesKey ka = csp::DeriveKeyFromTexts("secret", "k1");
    std::vector<uint8_t> data(k.files.data.begin(), k.files.data.end());
    uint32_t keyLength = static_cast<uint32_t>(data.size() - c), certLength = c;
    ASSERT_TRUE(kb.Decrypt(data.data(), &keyLength));
    ASSERT_TRUE(kb.Decrypt(data.data() + data.size() - c, &certLength));
    EXPECT_EQ(certLength, 1000u);
    EXPECT_EQ(std::vector<uint8_t>(data.end() - c, data.end() - c + 1000), k.answer);
    // The key part: a PRIVATEKEYBLOB header in the clear, the rest under Ka.
    EXPECT_EQ(testhex::Hex(data.data(), 8), "0702000000a40000");
    csp::PKey key = csp::ImportPrivateBlob(data.data(), keyLength, ka);
    ASSERT_TRUE(key);
    EXPECT_EQ(EVP_PKEY_eq(key.get(), k.key.get()), 1);
    // The check value: SHA-1 over the exported key, then the plain answer.
    crypto::Sha1 h;
    h.Init();
    h.Update(data.data(), keyLength);
    h.Update(k.answer.data(), k.answer.size());
    uint8_t digest[20];
    h.Final(digest);
    EXPECT_EQ(testhex::Hex(digest, 20), testhex::Hex(k.files.header.data(), 20));
}

TEST(KeyFiles, AnAnswerOf2047BytesIsKeptAndOneOf2048Refused) {
    KeySet ok(2047), tooLong(2048);
    EXPECT_TRUE(ok.Build());
    EXPECT_EQ(csp::GetLe32(ok.files.header.data() + 20), 2048u);
    EXPECT_FALSE(tooLong.Build());
    EXPECT_TRUE(tooLong.files.data.empty());
}

TEST(KeyFiles, ReaderGivesTheKeyAndTheCertificateBack) {
    KeySet k;
    ASSERT_TRUE(k.Build());
    csp::KeyFilesOpened opened = k.Open();
    ASSERT_EQ(opened.code, 0u) << opened.step;
    EXPECT_EQ(EVP_PKEY_eq(opened.key.get(), k.key.get()), 1);
    EXPECT_EQ(std::vector<uint8_t>(opened.certificate.begin(), opened.certificate.end()), k.answer);
}

TEST(KeyFiles, ReaderRefusesWhatDoesNotHoldTogether) {
    KeySet k;
    ASSERT_TRUE(k.Build());
    const std::size_t d = k.files.data.size();
    struct Row {
        const char* what;
        std::function<void(csp::KeyFileImage&)> damage;
        uint32_t code;
        const char* step;
    };
    const Row rows[] = {
        {"header shorter than its size", [](csp::KeyFileImage& f) { f.header.resize(23); }, QCRYPTO::QC_BAD_KEY_FILES,
         "checkKeyFiles"},
        {"certificate length beyond the data",
         [d](csp::KeyFileImage& f) { csp::PutLe32(f.header.data() + 20, static_cast<uint32_t>(d + 8)); },
         QCRYPTO::QC_BAD_KEY_FILES, "checkKeyFiles"},
        {"certificate length the whole data",
         [d](csp::KeyFileImage& f) { csp::PutLe32(f.header.data() + 20, static_cast<uint32_t>(d)); },
         QCRYPTO::QC_BAD_KEY_FILES, "checkKeyFiles"},
        {"check value changed", [](csp::KeyFileImage& f) { f.header[0] ^= 1; }, QCRYPTO::QC_BAD_KEY_FILES,
         "checkKeyFiles"},
        {"data cut by a byte", [](csp::KeyFileImage& f) { f.data.pop_back(); }, QCRYPTO::QC_BAD_KEY_FILES,
         "checkKeyFiles"},
    };
    for (const Row& r : rows) {
        csp::KeyFileImage files = k.files;
        r.damage(files);
        const csp::KeyFilesOpened opened = csp::OpenKeyFiles(files.header.data(), files.header.size(),
                                                             files.data.data(), files.data.size(), "k1", "secret");
        EXPECT_EQ(opened.code, r.code) << r.what;
        EXPECT_STREQ(opened.step, r.step) << r.what;
        EXPECT_FALSE(opened.key) << r.what;
    }
}

TEST(KeyFiles, AWrongPasswordIsBadDataOrAMismatchNeverAKey) {
    KeySet k;
    ASSERT_TRUE(k.Build());
    // The padding of a wrong key's last block comes out sound now and then;
    // the check value catches those.
    int badData = 0;
    for (int i = 0; i < 20; ++i) {
        const std::string wrong = "wrong" + std::to_string(i);
        const csp::KeyFilesOpened opened = k.Open(wrong.c_str());
        EXPECT_FALSE(opened.key);
        EXPECT_TRUE(opened.code == QCRYPTO::NTE_BAD_DATA || opened.code == QCRYPTO::QC_BAD_KEY_FILES);
        badData += opened.code == QCRYPTO::NTE_BAD_DATA;
    }
    EXPECT_GT(badData, 10);
}

}  // namespace
