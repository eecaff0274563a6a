/*
 * Drives CCryptoContext through failed initialisation, kind selection and release, and checks the
 * certificate data that cQMyCryptoBase's getters hand out. The tests pick a kind through an init
 * call or by writing the member directly, then look at the held objects and at the codes the
 * forwarding calls return. A small subclass fills the protected certificate fields by hand, so the
 * getters run without a key container.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "crypto/CryptoContext.h"
#include "crypto/CspCertificates.h"
#include "crypto/GostEngineLoader.h"
#include "platform/CodePage.h"
#include "support/TempDir.h"

using namespace qxa;

using namespace QCRYPTO;

// The GOST container kinds fail through the own-key object when the container is missing.
TEST(CCryptoContext, AMissingGostContainerReportsThroughTheErrorText) {
    testsupport::TempDir root;
    csp::SetCryptoRoot(root.str());
    if (!csp::GostEngineReady()) GTEST_SKIP() << "GOST engine not installed";
    for (uint32_t kind : {2u, 3u}) {
        CCryptoContext ctx;
        const uint32_t result = kind == 2 ? ctx.InitCP("container", "server.cer") : ctx.InitSC("key", "server.cer");
        EXPECT_EQ(ctx.kind, kind);
        EXPECT_EQ(result, 0x80090016u);
        // The failure comes back as the return value and in the error text, while the session
        // result stays at zero.
        EXPECT_EQ(ctx.sessionResult, 0u);
        EXPECT_EQ(platform::Cp1251ToUtf8(ctx.GetErrorText()),
                  std::string(kind == 2 ? "cQMyCryptoWin::initCP" : "cQMyCryptoWin::initSC") +
                      ": CryptAcquireContext: Keyset does not exist\n");
    }
    csp::SetCryptoRoot("");
}

TEST(CCryptoContext, HeaderByteKindsAndRelease) {
    CCryptoContext ctx;
    EXPECT_EQ(ctx.GetErrorText(), "");
    for (uint32_t k = 0; k <= 8; ++k) {
        ctx.kind = k;
        EXPECT_EQ(ctx.UsesHeaderByte(), k == 2 || k == 4 || k == 6 || k == 7 || k == 8) << k;
    }
    ctx.InitCPCA("MY", "01", "s.cer");
    EXPECT_EQ(ctx.kind, 6u);
    EXPECT_TRUE(ctx.UsesHeaderByte());
    ctx.Release();
    EXPECT_EQ(ctx.own, nullptr);
    EXPECT_EQ(ctx.session, nullptr);
    // A second release must cope with both pointers being null already.
    ctx.Release();
    // Forwarding without objects answers "no crypto context" instead of crashing.
    uint32_t len = 0;
    EXPECT_EQ(ctx.GetCertSerial(nullptr, &len), QC_NO_CONTEXT);
    EXPECT_EQ(ctx.ImportSessionKey(nullptr), QC_NO_CONTEXT);
    EXPECT_EQ(ctx.GetValidity(nullptr, nullptr), 0);
}

TEST(CCryptoContext, KindWithoutSessionClass) {
    EXPECT_EQ(CreateSessionCrypto(0), nullptr);
    EXPECT_EQ(CreateSessionCrypto(9), nullptr);
    for (uint32_t k = 1; k <= 8; ++k) EXPECT_NE(CreateSessionCrypto(k), nullptr) << k;
}

// The shared parts of the base classes.
namespace {
class SerialHolder : public cQMyCryptoBase {
public:
    // The qualified call runs the base version of reset, which gives the empty state that the
    // first checks rely on.
    SerialHolder() { cQMyCryptoBase::reset(false); }
    void Hold(uint32_t n) {
        m_pbCertSerial = std::make_unique<uint8_t[]>(n);
        // Counting bytes make a full copy easy to tell: index 15 must hold 15.
        for (uint32_t i = 0; i < n; ++i) m_pbCertSerial[i] = static_cast<uint8_t>(i);
        m_cbCertSerial = n;
    }
    void Period(int64_t b, int64_t e) {
        m_tBegin = b;
        m_tEnd = e;
    }
    uint32_t signData(const uint8_t*, uint32_t, uint8_t*, uint32_t*, uint8_t) override { return 0; }
    uint32_t getPublicKeyBlob(uint8_t*, uint32_t*) override { return 0; }
    uint32_t genRandom(uint32_t, uint8_t*) override { return 0; }
};
}  // namespace

TEST(cQMyCryptoBase, CertSerialAndValidity) {
    SerialHolder h;
    uint32_t len = 77;
    EXPECT_EQ(h.getCertSerial(nullptr, &len), 0u);
    EXPECT_EQ(len, 77u);  // nothing held: length untouched
    h.Hold(16);
    // A null buffer makes this a size query, which writes 16 into len.
    EXPECT_EQ(h.getCertSerial(nullptr, &len), 0u);
    EXPECT_EQ(len, 16u);
    uint8_t small[8];
    len = 8;
    // Eight bytes of room cannot take sixteen, so the call reports it instead of cutting the
    // serial short.
    EXPECT_EQ(h.getCertSerial(small, &len), ERROR_MORE_DATA);
    uint8_t buf[32];
    len = 32;
    EXPECT_EQ(h.getCertSerial(buf, &len), 0u);
    EXPECT_EQ(len, 16u);
    EXPECT_EQ(buf[15], 15);

    int64_t b = -1, e = -1;
    EXPECT_EQ(h.getValidity(&b, &e), 0);
    EXPECT_EQ(b, -1);
    h.Period(100, 200);
    // The end pointer may be null when a caller wants only the start.
    EXPECT_EQ(h.getValidity(&b, nullptr), 1);
    EXPECT_EQ(b, 100);
    // Reset drops the period, so the getter answers 0 again.
    h.reset(true);
    EXPECT_EQ(h.getValidity(&b, &e), 0);
    EXPECT_EQ(h.Kind(), 1u);
}
