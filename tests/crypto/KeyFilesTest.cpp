// The key files of the RSA kind: their layout, the writer's limits, and the
// reader's checks of every length and of the check value.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "TestHex.h"
#include "crypto/CryptoError.h"
#include "crypto/CspKeys.h"
#include "crypto/KeyFileStore.h"
#include "crypto/KeyFiles.h"
#include "crypto/Sha1.h"
#include "support/TempDir.h"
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

namespace {

namespace fs = std::filesystem;

csp::KeyFileImage SomeFiles() {
    csp::KeyFileImage files;
    files.data.assign(100, 0x5A);
    files.header.assign(24, 0x01);
    return files;
}

void Touch(const fs::path& path) { std::ofstream(path) << "keep"; }

// Within its scope a file of this process grows no further than the limit: a
// write past it fails (EFBIG) instead of raising its signal.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldSignal)(int) = SIG_DFL;
};

// A save whose second file cannot be written takes the first away again, and
// the subdirectory with it when nothing else is left there; what it did not
// write stays. Each failure names its step and gives the system's cause.
TEST(KeyFileStore, AFailedWriteLeavesNoFileOfTheSave) {
    testsupport::TempDir dir;
    const char* step = nullptr;

    // The header's name is taken by a directory (with a file the save must not touch).
    fs::create_directories(dir.path() / "k1" / csp::kKeyHeaderFile);
    Touch(dir.path() / "k1" / csp::kKeyHeaderFile / "other");
    EXPECT_EQ(csp::SaveKeyFiles(dir.str().c_str(), "k1", SomeFiles(), step), uint32_t(EISDIR));
    EXPECT_STREQ(step, csp::kKeyHeaderFile);
    EXPECT_FALSE(fs::exists(dir.path() / "k1" / csp::kKeyDataFile));
    EXPECT_TRUE(fs::exists(dir.path() / "k1" / csp::kKeyHeaderFile / "other"));

    // The same straight in the key directory.
    fs::create_directories(dir.path() / csp::kKeyHeaderFile);
    Touch(dir.path() / csp::kKeyHeaderFile / "other");
    EXPECT_EQ(csp::SaveKeyFiles(dir.str().c_str(), nullptr, SomeFiles(), step), uint32_t(EISDIR));
    EXPECT_STREQ(step, csp::kKeyHeaderFile);
    EXPECT_FALSE(fs::exists(dir.path() / csp::kKeyDataFile));

    // The files may grow no further than 30 bytes: the header is cut short
    // after the data went in whole. Both go, and the subdirectory the save made.
    {
        FileSizeLimit limit(30);
        csp::KeyFileImage files;
        files.data.assign(20, 0x5A);
        files.header.assign(40, 0x01);
        EXPECT_EQ(csp::SaveKeyFiles(dir.str().c_str(), "k2", files, step), uint32_t(EFBIG));
    }
    EXPECT_STREQ(step, csp::kKeyHeaderFile);
    EXPECT_FALSE(fs::exists(dir.path() / "k2"));

    // The first file fails: the second is never written, and an old header stays.
    fs::create_directories(dir.path() / "k3" / csp::kKeyDataFile);
    Touch(dir.path() / "k3" / csp::kKeyDataFile / "other");
    Touch(dir.path() / "k3" / csp::kKeyHeaderFile);
    EXPECT_EQ(csp::SaveKeyFiles(dir.str().c_str(), "k3", SomeFiles(), step), uint32_t(EISDIR));
    EXPECT_STREQ(step, csp::kKeyDataFile);
    EXPECT_EQ(fs::file_size(dir.path() / "k3" / csp::kKeyHeaderFile), 4u);

    // The subdirectory cannot be made: a file holds its name.
    Touch(dir.path() / "k4");
    EXPECT_EQ(csp::SaveKeyFiles(dir.str().c_str(), "k4/sub", SomeFiles(), step), uint32_t(ENOTDIR));
    EXPECT_STREQ(step, "CreateSubdir");

    // And a save that works writes both whole.
    EXPECT_EQ(csp::SaveKeyFiles(dir.str().c_str(), "k5", SomeFiles(), step), 0u);
    EXPECT_STREQ(step, "");
    EXPECT_EQ(fs::file_size(dir.path() / "k5" / csp::kKeyDataFile), 100u);
    EXPECT_EQ(fs::file_size(dir.path() / "k5" / csp::kKeyHeaderFile), 24u);
}

}  // namespace
