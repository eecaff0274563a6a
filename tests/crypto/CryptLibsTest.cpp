#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/CryptLibs.h"
#include "crypto/CryptoError.h"

using namespace qxa;
using namespace QCRYPTO;

namespace {

std::string Stub(const char* name) { return std::string(QXA_CRYPTLIB_STUB_DIR) + "/" + name + ".so"; }

// Every test starts from nothing loaded and leaves nothing loaded.
class CryptLibs : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        FreeCryptLibs();
        UnloadMsgProLib();
        UnloadSslProLib();
        SetMsgProLibraryName("");
        SetSslProLibraryName("");
    }
};

}  // namespace

TEST_F(CryptLibs, LooksTheProceduresUpInTheOrderOfTheTables) {
    const std::vector<std::string> msgPro = {"FreeBuffer",
                                             "AddPSEPrivateKeyFromBufferEx",
                                             "AddCertificateFromBuffer",
                                             "DecryptBuffer",
                                             "ClearPrivateKeys",
                                             "GetCertificateInfoBufferEx",
                                             "FreeCertificateInfo",
                                             "GetSignCTX",
                                             "AddSigner",
                                             "CheckBufferSignEx",
                                             "GetSignatureCount",
                                             "GetSignatureStatus",
                                             "FreeSignCTX",
                                             "AddCAFromBuffer",
                                             "GetCipherCTX",
                                             "AddRecipient",
                                             "EncryptBuffer",
                                             "ClearCertificates",
                                             "ClearCAs",
                                             "FreeCipherCTX",
                                             "PKCS7Init",
                                             "PKCS7Final",
                                             "SignBufferEx",
                                             "GetMessageProLastError",
                                             "SetCertificateVerifyFlags"};
    ASSERT_EQ(msgPro.size(), std::size_t{MP_PROC_COUNT});
    for (std::size_t i = 0; i < msgPro.size(); ++i) EXPECT_EQ(kMsgProProcNames[i], msgPro[i]) << i;

    const std::vector<std::string> sslPro = {"SPRO_FreeString",
                                             "SPRO_SslShutdown",
                                             "SPRO_SslHandshake",
                                             "SPRO_SslFree",
                                             "SPRO_SslRead",
                                             "SPRO_CertGetNotAfter",
                                             "SPRO_SslHaveReadData",
                                             "SPRO_SslWrite",
                                             "SPRO_SslNew",
                                             "SPRO_Close",
                                             "SPRO_Init",
                                             "SPRO_CertGetNotBefore",
                                             "SPRO_CertGetSerialNumber",
                                             "SPRO_PrivateKeyFree",
                                             "SPRO_PSEFree",
                                             "SPRO_SslCtxAddCertPrivateKey",
                                             "SPRO_CertVerify",
                                             "SPRO_CertPrivateKeyPair",
                                             "SPRO_CRLFree",
                                             "SPRO_SslCtxAddCRL",
                                             "SPRO_CRLRead",
                                             "SPRO_CRLNew",
                                             "SPRO_CertFree",
                                             "SPRO_SslCtxAddTrustedCA",
                                             "SPRO_CertRead",
                                             "SPRO_CertSetPath",
                                             "SPRO_CertNew",
                                             "SPRO_PrivateKeyRead",
                                             "SPRO_PrivateKeySetPSE",
                                             "SPRO_PrivateKeySetPasswdCallback",
                                             "SPRO_PrivateKeySetPath",
                                             "SPRO_PrivateKeyNew",
                                             "SPRO_PSERead",
                                             "SPRO_PSESetPasswdCallback",
                                             "SPRO_PSESetPath",
                                             "SPRO_PSENew",
                                             "SPRO_SslCtxSetVerifyFlags",
                                             "SPRO_SslCtxFree",
                                             "SPRO_SslCtxNew",
                                             "SPRO_SslIsAlertFatal",
                                             "SPRO_SslCtxSetCipherSuites",
                                             "SPRO_CRLSetPath",
                                             "SPRO_SslGetPeerCertificate",
                                             "SPRO_GetErrorString"};
    ASSERT_EQ(sslPro.size(), std::size_t{SP_PROC_COUNT});
    for (std::size_t i = 0; i < sslPro.size(); ++i) EXPECT_EQ(kSslProProcNames[i], sslPro[i]) << i;
}

// The decorated name stands in for a missing GetMessageProLastError only;
// the look-up stops at the first name that neither finds.
TEST(CryptLibsLookup, FallbackNameAndFirstMissingName) {
    static int marker = 0;
    std::vector<std::string> asked;
    const std::string missing = "GetMessageProLastError";
    auto lookup = [&](const char* name) -> void* {
        asked.emplace_back(name);
        return name == missing ? nullptr : &marker;
    };
    void* addresses[MP_PROC_COUNT] = {};
    EXPECT_TRUE(FindProcs(lookup, kMsgProProcNames, MP_PROC_COUNT, MP_GetMessageProLastError, kMsgProLastErrorFallback,
                          addresses));
    ASSERT_EQ(asked.size(), std::size_t{MP_PROC_COUNT} + 1);
    EXPECT_EQ(asked[MP_GetMessageProLastError], "GetMessageProLastError");
    EXPECT_EQ(asked[MP_GetMessageProLastError + 1], "_GetMessageProLastError@0");
    EXPECT_EQ(addresses[MP_GetMessageProLastError], &marker);

    // Without the fallback name too: false there, the earlier addresses kept, none after.
    void* partial[MP_PROC_COUNT] = {};
    auto none = [&](const char* name) -> void* {
        const std::string n = name;
        return n == missing || n == kMsgProLastErrorFallback ? nullptr : &marker;
    };
    EXPECT_FALSE(
        FindProcs(none, kMsgProProcNames, MP_PROC_COUNT, MP_GetMessageProLastError, kMsgProLastErrorFallback, partial));
    EXPECT_EQ(partial[MP_SignBufferEx], &marker);
    EXPECT_EQ(partial[MP_SetCertificateVerifyFlags], nullptr);
}

TEST_F(CryptLibs, EachFlagLoadsItsLibraryAndSetsItsBit) {
    SetMsgProLibraryName(Stub("stub_mespro_full"));
    SetSslProLibraryName(Stub("stub_sslpro_full"));
    EXPECT_EQ(InitCryptLibs(QC_CRYPTLIBTYPE_COM), 0);
    EXPECT_EQ(g_fInitializedCryptLibs.load(), QC_CRYPTLIBTYPE_COM);
    EXPECT_EQ(InitCryptLibs(QC_CRYPTLIBTYPE_MSGPRO), 0);
    EXPECT_EQ(InitCryptLibs(QC_CRYPTLIBTYPE_SSLPRO), 0);
    EXPECT_EQ(g_fInitializedCryptLibs.load(), 7u);
    for (uint32_t i = 0; i < MP_PROC_COUNT; ++i) EXPECT_NE(MsgProAddress(static_cast<MsgProProc>(i)), nullptr);
    for (uint32_t i = 0; i < SP_PROC_COUNT; ++i) EXPECT_NE(SslProAddress(static_cast<SslProProc>(i)), nullptr);
    FreeCryptLibs();
    EXPECT_EQ(g_fInitializedCryptLibs.load(), 0u);
    EXPECT_EQ(MsgProAddress(MP_FreeBuffer), nullptr);
    EXPECT_EQ(SslProAddress(SP_GetErrorString), nullptr);
}

TEST_F(CryptLibs, FailuresGiveTheirCodesAndLeaveTheBitsClear) {
    struct Row {
        const char* mespro;
        const char* sslpro;
        uint32_t flags;
        int32_t result;
        uint32_t bits;
    };
    const Row rows[] = {
        {"no_such_library", "stub_sslpro_full", 2, static_cast<int32_t>(QC_MP_LOAD), 0},
        {"stub_mespro_no_verify_flags", "stub_sslpro_full", 2, static_cast<int32_t>(QC_MP_PROC), 0},
        {"stub_mespro_init_fails", "stub_sslpro_full", 2, 5, 0},
        // A failure of the message-protection library returns before the SSL library is tried.
        {"no_such_library", "stub_sslpro_full", 6, static_cast<int32_t>(QC_MP_LOAD), 0},
        {"stub_mespro_full", "no_such_library", 4, -1, 0},
        {"stub_mespro_full", "stub_sslpro_no_error_string", 4, -1, 0},
        {"stub_mespro_full", "stub_sslpro_init_fails", 4, -1, 0},
        {"stub_mespro_full", "no_such_library", 7, -1, 3},
    };
    for (const Row& r : rows) {
        Clear();
        SetMsgProLibraryName(Stub(r.mespro));
        SetSslProLibraryName(Stub(r.sslpro));
        EXPECT_EQ(InitCryptLibs(r.flags), r.result) << r.mespro << " " << r.sslpro << " " << r.flags;
        EXPECT_EQ(g_fInitializedCryptLibs.load(), r.bits) << r.mespro << " " << r.sslpro << " " << r.flags;
    }
}

TEST_F(CryptLibs, TheLoadersAnswerWithTheLayerCodes) {
    SetMsgProLibraryName(Stub("no_such_library"));
    EXPECT_EQ(LoadMsgProLib(), QC_MP_LOAD);
    SetMsgProLibraryName(Stub("stub_mespro_no_verify_flags"));
    EXPECT_EQ(LoadMsgProLib(), QC_MP_PROC);
    // The addresses found before the missing one stay set; the bit does not.
    EXPECT_NE(MsgProAddress(MP_GetMessageProLastError), nullptr);
    EXPECT_EQ(MsgProAddress(MP_SetCertificateVerifyFlags), nullptr);
    SetSslProLibraryName(Stub("no_such_library"));
    EXPECT_EQ(LoadSslProLib(), QC_SSL_LOAD);
    SetSslProLibraryName(Stub("stub_sslpro_no_error_string"));
    EXPECT_EQ(LoadSslProLib(), QC_SSL_PROC);
    EXPECT_EQ(g_fInitializedCryptLibs.load(), 0u);
}

TEST_F(CryptLibs, FileNamesDefaultToTheLibrariesNames) {
    unsetenv("QXA_MESPRO_LIBRARY");
    unsetenv("QXA_SSLPRO_LIBRARY");
    EXPECT_EQ(MsgProLibraryName(), "libmespro.so");
    EXPECT_EQ(SslProLibraryName(), "libsslpro.so");
    setenv("QXA_MESPRO_LIBRARY", "/opt/x/libmespro.so", 1);
    EXPECT_EQ(MsgProLibraryName(), "/opt/x/libmespro.so");
    SetMsgProLibraryName("/elsewhere/libmespro.so");
    EXPECT_EQ(MsgProLibraryName(), "/elsewhere/libmespro.so");
    unsetenv("QXA_MESPRO_LIBRARY");
}
