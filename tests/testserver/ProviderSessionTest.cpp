// The test server's side of crypto kind 1 through a raw client with a real
// provider context: the session key wrapped for the user's certificate key,
// the signed challenge checked (a tampered one, another login, an expired
// certificate each refused with its result), and every transaction's signature
// checked against the user's key.
#include <gtest/gtest.h>

#include <filesystem>

#include "crypto/CryptoContext.h"
#include "crypto/CryptoFactory.h"
#include "crypto/KeyFileStore.h"
#include "crypto/KeyFiles.h"
#include "model/RequestCodes.h"
#include "model/TradeCodes.h"
#include "support/TempDir.h"
#include "support/TestPki.h"
#include "testserver/EventWriting.h"
#include "testserver/MarketFile.h"
#include "testserver/RawClient.h"
#include "testserver/TestServer.h"
#include "transport/SocketStream.h"

using namespace qxa;
using namespace qxa::testserver;
using rawclient::Bytes;

namespace {

// The tests run a TestServer on this small market and log in with two requests: Login sends the
// certificate, imports the session key and keeps the challenge, then Password signs that
// challenge. m_challenge and m_ctx carry the state between the two, so Password may be called only
// after a Login that returned 0, or after the same steps done by hand. SaveKey comes before both,
// because the client's context is opened from the key files it writes. The server knows a
// certificate only once its DER bytes have gone to AddCertificateUser.
const char* const kMarket = R"(<test-market>
  <markets><market id="1" code="M"/></markets>
  <board-types><board-type id="1" code="T"/></board-types>
  <boards><board id="1" market="1" code="B1" type="1"/></boards>
  <security-types><security-type id="0" code="S"/></security-types>
  <securities><security id="1" code="A" type="0" boards="1"/></securities>
  <clients><client id="1" code="C1"/></clients>
</test-market>)";

class ProviderSession : public ::testing::Test {
protected:
    void SetUp() override {
        MarketModel model;
        std::string error;
        ASSERT_TRUE(ParseMarket(kMarket, model, error)) << error;
        m_server.SetMarket(model);
        ASSERT_TRUE(m_server.Start());
    }

    // Key files for the user's key with a certificate of that serial and period.
    std::vector<uint8_t> SaveKey(long notAfter = 86400) {
        // The period is given as offsets from the present: it begins in the past at -3600, and the
        // default end lies ahead, while an end of -60 gives a certificate that has already
        // expired.
        testpki::Cert cert = testpki::MakeCert(m_key.get(), "0102030405", "alice", -3600, notAfter);
        std::vector<uint8_t> der = testpki::Der(cert.get());
        csp::KeyFileImage files;
        // The name k1 and the password pw must match those Login passes to InitMS.
        EXPECT_TRUE(csp::BuildKeyFiles(m_key.get(), "k1", "pw", der.data(), der.size(), files));
        const char* step = nullptr;
        // SaveKeyFiles is given the parent directory; the files are then opened from k1/ under it.
        const std::string keys = m_dir.str() + "/";
        EXPECT_EQ(csp::SaveKeyFiles(keys.c_str(), "k1", files, step), 0u);
        return der;
    }

    // RQ_LOGIN with kind 1 and the certificate serial: the reply's flags; the
    // session key imported and the challenge kept.
    uint8_t Login(rawclient::Client& c, CCryptoContext& ctx) {
        const std::string directory = m_dir.str() + "/k1/";
        EXPECT_EQ(ctx.InitMS("k1", "pw", directory.c_str(), ""), 0u) << ctx.GetErrorText();
        rawclient::WriteLogin(c.Stream(), "");
        EXPECT_TRUE(c.Stream().WriteByte(1) && c.Stream().WriteCertificateBlob(&ctx));
        EXPECT_GE(c.Exchange(RQ_LOGIN), 0);
        uint8_t flags = 0xFF, n = 0;
        EXPECT_TRUE(c.Stream().ReadByte(flags));
        // Either of the bits 4 and 8 ends the reading here, with no session key or challenge
        // taken: flags of 4 give 4 & 12 = 4. The starting 0xFF has both bits set, so a failed read
        // that leaves it untouched ends here too.
        if (flags & 12) return flags;
        EXPECT_TRUE(c.Stream().ReadSessionKey(&ctx)) << ctx.GetErrorText();
        EXPECT_TRUE(c.Stream().ReadByte(n));
        m_challenge.resize(n);
        EXPECT_TRUE(c.Stream().ReadBytes(n, m_challenge.data(), false));
        // The context is attached only now, after its session key has been imported and the login
        // reply read to its end.
        c.Stream().AttachContext(&ctx);
        m_ctx = &ctx;
        return flags;
    }

    // RQ_PWD: the login, the challenge's signature (one bit changed on request), the workstation.
    uint8_t Password(rawclient::Client& c, const char* login, bool tamper = false) {
        CSocketStream& s = c.Stream();
        s.Reset(true);
        s.WriteString(12, login);
        uint8_t signature[1024];
        uint32_t length = sizeof signature;
        EXPECT_EQ(m_ctx->Sign(m_challenge.data(), static_cast<uint32_t>(m_challenge.size()), signature, &length, 7),
                  0u);
        // The bit is flipped after signing, so the length stays right and the server has to refuse
        // by the signature's content.
        if (tamper) signature[10] ^= 0x04;
        s.WriteWord(static_cast<uint16_t>(length));
        s.WriteBytes(length, signature, false);
        s.WriteString(16, "pc");
        s.WriteString(32, "me");
        s.WriteString(80, "os");
        s.WritePacked64(0);
        s.WritePacked32(0);
        s.WriteByte(1);
        EXPECT_GE(c.Exchange(RQ_PWD), 0);
        // The starting value is none of the results the tests expect, so a failed read cannot pass
        // for success, which is 0.
        uint8_t result = 0xFF;
        EXPECT_TRUE(s.ReadByte(result));
        return result;
    }

    testsupport::TempDir m_dir;
    // One key serves the whole test, so certificates from repeated SaveKey calls differ in their
    // period but not in their key.
    testpki::Key m_key = testpki::RsaKey(1024);
    TestServer m_server;
    Bytes m_challenge;
    CCryptoContext* m_ctx = nullptr;  // the context of the client being logged in
};

TEST_F(ProviderSession, ASignedChallengeOpensASessionAndTheWrongOnesAreRefused) {
    ASSERT_TRUE(m_server.AddCertificateUser("alice", SaveKey()));
    struct Row {
        const char* what;
        const char* login;
        bool tamper;
        uint8_t result;
    };
    // Each row has its own connection and context, and so signs the challenge of its own login.
    for (const Row& r : {Row{"tampered signature", "alice", true, 11}, Row{"another login", "bob", false, 2},
                         Row{"signed and named", "alice", false, 0}}) {
        rawclient::Client c(m_server.Port());
        CCryptoContext ctx;
        ASSERT_EQ(Login(c, ctx), 0) << r.what;
        EXPECT_EQ(Password(c, r.login, r.tamper), r.result) << r.what;
        // The context is declared after the client and is destroyed first, so the stream must let
        // go of it here.
        c.Stream().AttachContext(nullptr);
    }
    // The two refused logins leave no session behind; the third row's session is still counted
    // although its client object is gone.
    EXPECT_EQ(m_server.LiveSessions(), 1u);
}

TEST_F(ProviderSession, AnUnknownOrExpiredCertificateIsRefused) {
    {
        // The returned certificate is dropped on purpose: the client has its key files, but the
        // server was never told of the certificate.
        SaveKey();
        rawclient::Client c(m_server.Port());
        CCryptoContext ctx;
        EXPECT_EQ(Login(c, ctx), 4);  // no certificate for the exchange key
    }
    ASSERT_TRUE(m_server.AddCertificateUser("alice", SaveKey(-60)));
    rawclient::Client c(m_server.Port());
    CCryptoContext ctx;
    // The user's own side refuses the expired key at once; the server's check
    // holds for a client that does not.
    const std::string directory = m_dir.str() + "/k1/";
    EXPECT_EQ(ctx.InitMS("k1", "pw", directory.c_str(), ""), QCRYPTO::QC_CERT_EXPIRED);
    CCryptoContext unchecked;
    std::unique_ptr<QCRYPTO::IMyCRYPTO> own;
    // The same expired key opens without an error this way, which lets the test assemble by hand
    // the context that InitMS refused to give.
    ASSERT_EQ(QCRYPTO::CreateMyCryptoMS(own, "k1", directory.c_str(), "pw", nullptr), 0u);
    unchecked.kind = 1;
    unchecked.session = QCRYPTO::CreateSessionCrypto(1);
    ASSERT_EQ(unchecked.session->initCln(own.get(), nullptr), 0u);
    // Moving the unique_ptr hands over the object without relocating it, so the pointer already
    // given to initCln stays good, and the context now keeps it alive.
    unchecked.own = std::move(own);
    rawclient::WriteLogin(c.Stream(), "");
    ASSERT_TRUE(c.Stream().WriteByte(1) && c.Stream().WriteCertificateBlob(&unchecked));
    ASSERT_GE(c.Exchange(RQ_LOGIN), 0);
    uint8_t flags = 0xFF, n = 0;
    // An expired certificate still passes RQ_LOGIN with flags 0; the refusal comes only with the
    // answer to RQ_PWD.
    ASSERT_TRUE(c.Stream().ReadByte(flags) && flags == 0);
    ASSERT_TRUE(c.Stream().ReadSessionKey(&unchecked));
    ASSERT_TRUE(c.Stream().ReadByte(n));
    m_challenge.resize(n);
    ASSERT_TRUE(c.Stream().ReadBytes(n, m_challenge.data(), false));
    c.Stream().AttachContext(&unchecked);
    // With the challenge and the context stored as Login would store them, Password can be used
    // unchanged.
    m_ctx = &unchecked;
    EXPECT_EQ(Password(c, "alice"), 10);  // the key's period has run out
    c.Stream().AttachContext(nullptr);
}

TEST_F(ProviderSession, ATransactionIsTakenOnlyWithTheUsersSignature) {
    ASSERT_TRUE(m_server.AddCertificateUser("alice", SaveKey()));
    rawclient::Client c(m_server.Port());
    CCryptoContext ctx;
    ASSERT_EQ(Login(c, ctx), 0);
    ASSERT_EQ(Password(c, "alice"), 0);
    // Sends the same order each time, varying only the signature, and returns the server's result
    // byte.
    auto transact = [&](bool sign, bool tamper) {
        CSocketStream& s = c.Stream();
        s.Reset(true);
        s.WriteByte(TRN_NEWORDER);
        s.WritePacked32(16);
        s.WriteWord(1);
        s.WriteWord(1);
        s.WritePacked32(1);
        s.WriteChar('B');
        s.WriteByte(0);
        s.WritePacked32(90);
        s.WritePacked32(3);
        s.WriteString(21, "");
        s.WriteByte(0);
        s.WritePacked32(0);
        s.WritePacked32(0);
        s.WriteByte(0);
        s.WriteChar(0);
        s.WritePacked32(0);
        s.WritePacked64(0);
        s.WritePacked32(36000);
        s.WritePacked32(2);
        uint8_t signature[1024];
        uint32_t length = sizeof signature;
        const char text[] = "the order's text";
        // The signature covers 17 bytes, the text and its terminating zero; the text itself is not
        // written into the request.
        EXPECT_EQ(ctx.Sign(reinterpret_cast<const uint8_t*>(text), sizeof text, signature, &length, 7), 0u);
        if (tamper) signature[0] ^= 1;
        // An unsigned order is a length word of 0 with no bytes after it.
        if (!sign) length = 0;
        s.WriteWord(static_cast<uint16_t>(length));
        if (length) s.WriteBytes(length, signature, false);
        EXPECT_GE(c.Exchange(RQ_TRANSACT), 0);
        uint8_t result = 0xFF;
        EXPECT_TRUE(s.ReadByte(result));
        return result;
    };
    EXPECT_EQ(transact(true, false), 0);
    EXPECT_EQ(transact(true, true), 12);
    EXPECT_EQ(transact(false, false), 12);
    c.Stream().AttachContext(nullptr);
    const auto seen = m_server.Trading().Transactions();
    // Refused transactions are recorded as well, with the result they were answered with.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].resume, 0);
    EXPECT_EQ(seen[1].resume, 12);
}

}  // namespace
