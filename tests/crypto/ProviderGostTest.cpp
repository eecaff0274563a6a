// The provider objects of the GOST kinds over the GOST engine: the blob
// layouts byte by byte, the packet cipher's key meshing against vectors the
// engine computed, the working key duplicated afresh every 100 uses, the wrapped session
// key between a server's and a user's object of each kind, signatures, the
// containers and the store certificates found by their whole serial number.
// The curve point of an engine's key is read through the legacy accessors.
#define OPENSSL_SUPPRESS_DEPRECATED

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <filesystem>
#include <fstream>

#include <openssl/ec.h>

#include "crypto/CertRQClient.h"
#include "crypto/CryptoContext.h"
#include "crypto/CryptoError.h"
#include "crypto/CryptoFactory.h"
#include "crypto/CryptoWin.h"
#include "crypto/GostBlobs.h"
#include "crypto/GostCipher.h"
#include "crypto/GostEngineLoader.h"
#include "crypto/GostKeys.h"
#include "crypto/MyCryptoWin.h"
#include "crypto/QCryptoFunctions.h"
#include "support/TempDir.h"
#include "support/TestPki.h"

using namespace qxa;
using namespace qxa::QCRYPTO;

namespace {

// GTEST_SKIP returns from the function it stands in, so the macro belongs directly in a TEST body
// and ahead of the first engine key. The tests without it touch no engine key: they exercise the
// simple blob, the meshing cipher, the key wrap and the CBC mode with plain bytes.
#define REQUIRE_ENGINE() \
    if (!csp::GostEngineReady()) GTEST_SKIP() << "GOST engine not installed"

// The stream is a temporary, so it is flushed and closed at the end of this statement. A caller
// may hand the path to an init method on its next line.
void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies the half-open range from at to at + n without a bounds check, so a caller has to assert
// the size of the blob first.
std::vector<uint8_t> Cut(const csp::Bytes& b, std::size_t at, std::size_t n) {
    return std::vector<uint8_t>(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
}

// A crypto root of its own with a user's container and the server's key.
struct Root {
    // The destructor body runs before dir is destroyed, so the crypto root no longer names the
    // directory when the directory object goes. The root is a setting outside this object, and a
    // later test would inherit it if it were not cleared.
    testsupport::TempDir dir;
    Root() { csp::SetCryptoRoot(dir.str()); }
    ~Root() { csp::SetCryptoRoot(""); }
};

// Builds the blob from known fields, compares it with a layout written out by hand, and only then
// parses the handwritten bytes. Writer and parser are each held to the layout, so a mistake they
// share can't cancel out.
TEST(ProviderGostBlobs, SimpleBlobIsHeaderMagicWrapAlgUkmKeyMacAndParamSet) {
    csp::GostSimpleBlob b;
    // Rising values make a swapped, shifted or reversed field visible: the UKM runs 10..17 and the
    // key A0..BF.
    for (int i = 0; i < 8; ++i) b.wrapped.ukm[i] = static_cast<uint8_t>(0x10 + i);
    for (int i = 0; i < 32; ++i) b.wrapped.encryptedKey[i] = static_cast<uint8_t>(0xA0 + i);
    b.wrapped.mac = {0xDE, 0xAD, 0xBE, 0xEF};
    const csp::Bytes bytes = csp::GostSimpleBlobBytes(b);
    // Numbers of more than one byte are stored least significant byte first, so algorithm 0x661E
    // appears as 1E 66 00 00. Bytes 0 and 1 are the blob type 1 and the version 0x20.
    std::vector<uint8_t> expected = {0x01, 0x20, 0x00, 0x00, 0x1E, 0x66, 0x00, 0x00,   // header, 0x661E
                                     0xFD, 0x51, 0x4A, 0x37,                           // magic
                                     0x1E, 0x66, 0x00, 0x00,                           // wrapping algorithm
                                     0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};  // UKM
    for (int i = 0; i < 32; ++i) expected.push_back(static_cast<uint8_t>(0xA0 + i));
    for (uint8_t m : {0xDE, 0xAD, 0xBE, 0xEF}) expected.push_back(m);
    // The parameter set is a DER object identifier: tag 06, length 09 and nine bytes of body, 11
    // in all. The whole blob is 8 + 4 + 4 + 8 + 32 + 4 + 11 = 71 bytes, the number Pair::Exchange
    // expects in the frame's length field.
    for (uint8_t o : {0x06, 0x09, 0x2A, 0x85, 0x03, 0x07, 0x01, 0x02, 0x05, 0x01, 0x01}) expected.push_back(o);
    ASSERT_EQ(bytes, expected);

    auto back = csp::GostSimpleBlobFrom(expected.data(), expected.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->wrapped.ukm, b.wrapped.ukm);
    EXPECT_EQ(back->wrapped.encryptedKey, b.wrapped.encryptedKey);
    EXPECT_EQ(back->wrapped.mac, b.wrapped.mac);
    EXPECT_EQ(back->sessionAlg, 0x661Eu);
    // Kind 3's form: SYMMETRICWRAPKEYBLOB with its own ids.
    std::vector<uint8_t> kind3 = expected;
    // Four bytes turn the blob into the other accepted form. Byte 0 becomes type 11, bytes 4 and 5
    // become 35 68 for 0x6835, and byte 12 changes from 1E to 36, which with the untouched 66
    // after it reads 0x6636.
    kind3[0] = 11;
    kind3[4] = 0x35;
    kind3[5] = 0x68;
    kind3[12] = 0x36;
    auto k3 = csp::GostSimpleBlobFrom(kind3.data(), kind3.size());
    ASSERT_TRUE(k3);
    EXPECT_EQ(k3->type, 11);
    EXPECT_EQ(k3->sessionAlg, 0x6835u);
    EXPECT_EQ(k3->wrapAlg, 0x6636u);
    // One byte short or long, another magic, version or parameter set: refused.
    EXPECT_FALSE(csp::GostSimpleBlobFrom(expected.data(), expected.size() - 1));
    std::vector<uint8_t> longer = expected;
    longer.push_back(0);
    EXPECT_FALSE(csp::GostSimpleBlobFrom(longer.data(), longer.size()));
    for (std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{8}, std::size_t{70}}) {
        // The offsets hit the type, the version, the first byte of the magic and the last byte of
        // the parameter set (60 + 11 - 1 = 70). Each round damages a fresh copy, so a refusal is
        // due to that one byte. Flipping 0x40 turns type 1 into 0x41, which is neither of the
        // accepted types 1 and 11.
        std::vector<uint8_t> bad = expected;
        bad[at] ^= 0x40;
        EXPECT_FALSE(csp::GostSimpleBlobFrom(bad.data(), bad.size())) << at;
    }
}

TEST(ProviderGostBlobs, PublicBlobIsHeaderMag1BitsParametersAndLittleEndianPoint) {
    REQUIRE_ENGINE();
    // One row per key type. The algorithm is given as its two low bytes in blob order, so 24 AA
    // stands for 0xAA24, the value GostKeyAlg returns for the same key type. The bits count both
    // coordinates together: 512 means 32 bytes of X and 32 of Y.
    struct Case {
        int type;
        uint8_t alg0, alg1;
        uint32_t bits;
        std::vector<uint8_t> params;
    };
    // The second byte of each params row is the length of the sequence body: 0x12 is 9 + 9, 0x13
    // is 9 + 10 and 0x15 is 11 + 10. With its own two bytes the sequence takes 20, 21 or 23.
    const Case cases[] = {
        // SEQUENCE { id-GostR3410-2001-CryptoPro-A-ParamSet, id-GostR3411-94-CryptoProParamSet }
        {NID_id_GostR3410_2001, 0x24, 0xAA, 512, {0x30, 0x12, 0x06, 0x07, 0x2A, 0x85, 0x03, 0x02, 0x02, 0x23,
                                                  0x01, 0x06, 0x07, 0x2A, 0x85, 0x03, 0x02, 0x02, 0x1E, 0x01}},
        // SEQUENCE { id-GostR3410-2001-CryptoPro-A-ParamSet, id-tc26-gost3411-12-256 }
        {NID_id_GostR3410_2012_256, 0x46, 0xAA, 512, {0x30, 0x13, 0x06, 0x07, 0x2A, 0x85, 0x03, 0x02, 0x02, 0x23, 0x01,
                                                      0x06, 0x08, 0x2A, 0x85, 0x03, 0x07, 0x01, 0x01, 0x02, 0x02}},
        // SEQUENCE { id-tc26-gost-3410-12-512-paramSetA, id-tc26-gost3411-12-512 }
        {NID_id_GostR3410_2012_512, 0x42, 0xAA, 1024, {0x30, 0x15, 0x06, 0x09, 0x2A, 0x85, 0x03, 0x07,
                                                       0x01, 0x02, 0x01, 0x02, 0x01, 0x06, 0x08, 0x2A,
                                                       0x85, 0x03, 0x07, 0x01, 0x01, 0x02, 0x03}},
    };
    for (const Case& c : cases) {
        testpki::Key key = testpki::GostKey(c.type);
        ASSERT_TRUE(key);
        const csp::Bytes blob = csp::GostPublicBlob(key.get());
        const std::size_t width = c.bits / 8;
        // For the three rows this gives 16 + 20 + 64 = 100, 16 + 21 + 64 = 101 and 16 + 23 + 128 =
        // 167 bytes. It has to be an ASSERT, because the cuts below read at fixed offsets.
        ASSERT_EQ(blob.size(), 16 + c.params.size() + width) << c.type;
        // The last four of these 16 bytes are the bit length, low byte first: 512 is 00 02 00 00
        // and 1024 is 00 04 00 00.
        EXPECT_EQ(Cut(blob, 0, 16), (std::vector<uint8_t>{0x06, 0x20, 0x00, 0x00, c.alg0, c.alg1, 0x00, 0x00, 0x4D,
                                                          0x41, 0x47, 0x31, static_cast<uint8_t>(c.bits & 0xFF),
                                                          static_cast<uint8_t>(c.bits >> 8), 0x00, 0x00}))
            << c.type;
        EXPECT_EQ(Cut(blob, 16, c.params.size()), c.params) << c.type;
        // X then Y, least significant byte first, from the curve point itself.
        const auto* ec = static_cast<const EC_KEY*>(EVP_PKEY_get0(key.get()));
        // The EC_KEY is borrowed from the key and must not be freed here; it stays valid as long
        // as key does.
        ASSERT_TRUE(ec);
        BIGNUM* x = BN_new();
        BIGNUM* y = BN_new();
        ASSERT_EQ(EC_POINT_get_affine_coordinates(EC_KEY_get0_group(ec), EC_KEY_get0_public_key(ec), x, y, nullptr), 1);
        std::vector<uint8_t> point(width);
        // The padded form writes exactly width / 2 bytes whatever the size of the number. A
        // coordinate whose top byte is zero would otherwise come out short and no longer match the
        // fixed-width field in the blob.
        BN_bn2lebinpad(x, point.data(), static_cast<int>(width / 2));
        BN_bn2lebinpad(y, point.data() + width / 2, static_cast<int>(width / 2));
        BN_free(x);
        BN_free(y);
        EXPECT_EQ(Cut(blob, 16 + c.params.size(), width), point) << c.type;

        csp::PKey back = csp::GostFromPublicBlob(blob.data(), blob.size());
        ASSERT_TRUE(back) << c.type;
        EXPECT_EQ(EVP_PKEY_eq(back.get(), key.get()), 1);
        // Every field is checked: a header, magic, length or point that does not agree is refused.
        for (std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{8}, std::size_t{12},
                               std::size_t{17}, blob.size() - 1}) {
            // Offset 4 is the algorithm, 12 the bit length (512 becomes 513), and 17 the length
            // byte of the parameter sequence. The last byte is the top byte of Y: for a given X
            // just two values of Y lie on the curve, so the changed point is off it.
            csp::Bytes bad = blob;
            bad[at] ^= 0x01;
            EXPECT_FALSE(csp::GostFromPublicBlob(bad.data(), bad.size())) << c.type << " at " << at;
        }
        EXPECT_FALSE(csp::GostFromPublicBlob(blob.data(), blob.size() - 1));
    }
}

// The engine's "gost89" (CFB with CryptoPro key meshing, parameter set Z)
// computed these over one message of 2100 bytes (13 * j + 5) & 0xFF, key
// bytes 0x10..0x2F, vector A0..A7: the key is meshed before the 129th and the
// 257th block, and the message ends in a short block.
TEST(ProviderGostCipher, KeyMeshingEvery1024BytesMatchesTheEngine) {
    uint8_t keyBytes[32], iv[8];
    for (int i = 0; i < 32; ++i) keyBytes[i] = static_cast<uint8_t>(0x10 + i);
    for (int i = 0; i < 8; ++i) iv[i] = static_cast<uint8_t>(0xA0 + i);
    const std::optional<csp::GostKey> key = csp::GostKey::FromBytes(keyBytes, 32);
    ASSERT_TRUE(key);
    std::vector<uint8_t> plain(2100);
    // The cast keeps the low byte, so the text runs 5, 18, 31 and wraps at 256.
    for (std::size_t j = 0; j < plain.size(); ++j) plain[j] = static_cast<uint8_t>(j * 13 + 5);
    // Each key is an offset into the ciphertext. The pieces at 1016 and 2040 start one block
    // before a meshing boundary and run two blocks past it, so 1024 and 2048 both fall inside a
    // checked piece. The piece at 2092 ends the message: 2100 is 262 * 8 + 4, so its last four
    // bytes are the short block.
    const std::map<std::size_t, std::vector<uint8_t>> expected = {
        {0, {0x53, 0x08, 0x8E, 0xB8, 0x23, 0x56, 0x2E, 0x96, 0x36, 0x60, 0x24, 0x7C, 0xB0, 0x59, 0x5F, 0xAE}},
        {1016, {0x5F, 0x4A, 0x39, 0x50, 0x04, 0x56, 0xDD, 0xDA, 0xF5, 0xEB, 0xFF, 0xC4,
                0xFD, 0x60, 0x2A, 0x48, 0xCB, 0x00, 0x47, 0x2F, 0xC0, 0xA1, 0xDC, 0xB4}},
        {2040, {0xE8, 0x7B, 0x01, 0x87, 0x9D, 0xA0, 0x6C, 0xF2, 0xF5, 0x0D, 0xBE, 0xA8,
                0xE6, 0x52, 0x32, 0xC7, 0x7E, 0x6F, 0x28, 0x68, 0x68, 0x89, 0xDD, 0xE6}},
        {2092, {0x95, 0x29, 0xC1, 0xC7, 0x24, 0xFB, 0x6D, 0x6B}},
    };
    // One object serves both rounds on purpose. If the key meshed during a message were kept, the
    // second round would already differ at offset 0.
    csp::GostMeshingCfb working(*key);
    for (int use = 1; use <= 2; ++use) {  // each use meshes from the duplicated key afresh
        std::vector<uint8_t> data = plain;
        // The same iv array is passed to all four calls, so the expected bytes can come out again
        // in the second round only if the calls leave it as it was.
        working.Encrypt(data.data(), data.size(), iv);
        for (const auto& [at, bytes] : expected)
            EXPECT_EQ(std::vector<uint8_t>(data.begin() + static_cast<long>(at),
                                           data.begin() + static_cast<long>(at + bytes.size())),
                      bytes)
                << "use " << use << " at " << at;
        working.Decrypt(data.data(), data.size(), iv);
        EXPECT_EQ(data, plain);
    }
}

TEST(ProviderGostCipher, WrapUnderTheAgreedKeyOpensOnlyWithThatKeyAndItsMac) {
    // The agreed key is a plain byte array here, so this test covers the wrapping alone, without
    // the key agreement that produces such a key in an exchange.
    uint8_t kek[32], ukm[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < 32; ++i) kek[i] = static_cast<uint8_t>(i * 3);
    const std::optional<csp::GostKey> key = csp::GostKey::Generate();
    ASSERT_TRUE(key);
    // The result carries the UKM and the MAC beside the encrypted key, so GostUnwrap needs nothing
    // but the agreed key and this structure.
    csp::GostWrappedKey w = csp::GostWrap(kek, ukm, *key);
    EXPECT_NE(std::vector<uint8_t>(w.encryptedKey.begin(), w.encryptedKey.end()),
              std::vector<uint8_t>(key->KeyBytes(), key->KeyBytes() + 32));
    std::optional<csp::GostKey> back = csp::GostUnwrap(kek, w);
    ASSERT_TRUE(back);
    EXPECT_EQ(0, std::memcmp(back->KeyBytes(), key->KeyBytes(), 32));
    // Another UKM diversifies to another key: same key, another wrap.
    uint8_t other[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_NE(csp::GostWrap(kek, other, *key).encryptedKey, w.encryptedKey);
    // The bit is flipped, tried and flipped back before the MAC is damaged, so each refusal has a
    // single cause. A wrong agreed key yields no key at all rather than 32 wrong bytes.
    kek[5] ^= 1;
    EXPECT_FALSE(csp::GostUnwrap(kek, w));
    kek[5] ^= 1;
    w.mac[0] ^= 1;
    EXPECT_FALSE(csp::GostUnwrap(kek, w));
}

TEST(ProviderGostCipher, KindThreeCbcPadsByOneToEightBytes) {
    const std::optional<csp::GostKey> key = csp::GostKey::Generate();
    ASSERT_TRUE(key);
    // The lengths lie on both sides of a block edge: 0, 1 and 7 grow to 8, while 8 and 15 grow to
    // 16. A full block gets a whole block of fill, so that decryption can always tell how much to
    // strip.
    for (uint32_t n : {0u, 1u, 7u, 8u, 15u}) {
        // The cipher works in place, so the text is copied first. At most eight bytes of fill are
        // added, hence n + 8 bytes of room.
        std::vector<uint8_t> buf(n + 8, 0x5A), plain = buf;
        uint32_t length = n;
        // The length is the text's size on the way in and the padded size on the way out; the last
        // argument is the capacity of the buffer. Decryption reads the padded size from the same
        // variable and puts the text's size back.
        ASSERT_TRUE(csp::GostCbcEncrypt(*key, buf.data(), &length, n + 8));
        EXPECT_EQ(length, (n / 8 + 1) * 8);
        ASSERT_TRUE(csp::GostCbcDecrypt(*key, buf.data(), &length));
        EXPECT_EQ(length, n);
        EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + n, plain.begin()));
    }
    uint8_t small[8] = {};
    uint32_t length = 8;
    // Eight bytes of text need 16 with the fill, but the stated capacity is 8.
    EXPECT_FALSE(csp::GostCbcEncrypt(*key, small, &length, 8));  // no room for the fill
    // Ciphertext comes in whole blocks, so a length of 7 is refused.
    length = 7;
    EXPECT_FALSE(csp::GostCbcDecrypt(*key, small, &length));
}

// A server's object (its own key) and a user's (a container's key) of one kind.
struct Pair {
    // Declared first, so the crypto root is set before the container is saved and is given up
    // after the provider objects are destroyed.
    Root root;
    testpki::Key serverKey, userKey;
    std::string serverCert;
    // The session objects below are handed pointers to these two. Members are destroyed in reverse
    // order, so each session goes before the own-key object it was attached to.
    cQMyCryptoWin serverOwn, userOwn;
    cQCryptoWin server, user;

    // The constructor can only use EXPECT, because a fatal ASSERT contains a return statement that
    // a constructor does not allow. The notAfter argument is an offset from now; a negative one
    // makes a user certificate that has already expired.
    Pair(uint32_t kind, int keyType, long notAfter = 86400) {
        serverKey = testpki::GostKey(keyType);
        userKey = testpki::GostKey(keyType);
        serverCert = root.dir.str() + "/server.cer";
        WriteFile(serverCert, testpki::Der(testpki::MakeCert(serverKey.get(), "7F", "server").get()));
        // The server's key doubles as the issuer of the user's certificate, so no third key is
        // needed.
        const std::vector<uint8_t> der =
            testpki::Der(testpki::MakeCert(userKey.get(), "01A2B3", "alice", -3600, notAfter, serverKey.get()).get());
        EXPECT_EQ(csp::SaveContainer("u1", userKey.get(), der.data(), der.size()), 0u);
        // The server takes its private key straight from memory and needs no container; the user's
        // key goes through one, which is the path that OpenUser exercises.
        EXPECT_EQ(serverOwn.initPeerKey(kind, serverKey.get()), 0u);
        EXPECT_EQ(server.initCln(&serverOwn, nullptr), 0u);
    }

    // Opens the user's container and then attaches the session to the server's certificate, the
    // source of the peer's public key. The first nonzero code is returned, and the session is not
    // touched if the container did not open. Kinds taken from a certificate store do not come
    // through here; they use initCPCA.
    uint32_t OpenUser(uint32_t kind) {
        SystemTime now = CurrentSystemTime();
        const uint32_t r = kind == 3 ? userOwn.initSC("u1", &now) : userOwn.initCP("u1", &now);
        if (r != 0) return r;
        return user.initSvr(&userOwn, serverCert.c_str(), nullptr);
    }

    // The server wraps a session key for the user's public key; the user opens it.
    uint32_t Exchange() {
        // A null buffer asks for the size alone; the second call fills the vector.
        uint32_t n = 0;
        userOwn.getPublicKeyBlob(nullptr, &n);
        std::vector<uint8_t> pub(n);
        if (userOwn.getPublicKeyBlob(pub.data(), &n) != 0) return 1;
        std::vector<uint8_t> blob(1024);
        // Holds the capacity going in and the bytes written coming out.
        uint32_t length = static_cast<uint32_t>(blob.size());
        if (server.exportSessionKey(pub.data(), n, blob.data(), &length) != 0) {
            // Callers print the user's error text when Exchange fails. A failure on the server's
            // side would leave no trace there, so it is reported here with the server's own text.
            ADD_FAILURE() << server.getErrorWhat();
            return 1;
        }
        // The frame is a four-byte length, the 71-byte simple blob and an eight-byte vector, 83
        // bytes in all.
        EXPECT_EQ(length, 4u + 71u + 8u);
        EXPECT_EQ(csp::GetLe32(blob.data()), 71u);
        // No size is passed along, so the length at the front of the frame is what tells the
        // importer where the blob ends and the vector begins.
        return user.importSessionKey(blob.data());
    }
};

TEST(ProviderGost, KindsTwoAndThreeExchangeTheSessionKeyAndCipherBothWays) {
    REQUIRE_ENGINE();
    struct Case {
        uint32_t kind;
        int keyType;
        // True where the ciphertext is as long as the text. Kind 2 turns 7 bytes into 7, while
        // kind 3 pads them to 8.
        bool keepsLength;
    };
    for (const Case& c : {Case{2, NID_id_GostR3410_2012_512, true}, Case{3, NID_id_GostR3410_2001, false}}) {
        Pair p(c.kind, c.keyType);
        ASSERT_EQ(p.OpenUser(c.kind), 0u) << p.userOwn.getErrorWhat() << p.user.getErrorWhat();
        EXPECT_EQ(p.userOwn.Kind(), c.kind);
        // The context of the kind names the kind's provider type.
        CCryptoContext context;
        ASSERT_EQ(c.kind == 2 ? context.InitCP("u1", p.serverCert.c_str()) : context.InitSC("u1", p.serverCert.c_str()),
                  0u)
            << context.GetErrorText();
        EXPECT_EQ(context.providerType, c.kind == 2 ? 81u : 128u);
        ASSERT_EQ(p.Exchange(), 0u) << p.user.getErrorWhat();
        // The block length is given in bits: 64 is the eight-byte block to which kind 3 pads.
        EXPECT_EQ(p.user.getBlockLen(), 64u);
        for (int round = 0; round < 3; ++round) {
            // The call to encrypt is given no capacity, so the caller must leave room for the
            // fill: up to eight bytes beyond the text.
            std::vector<uint8_t> packet(7 + 8, 0);
            for (int i = 0; i < 7; ++i) packet[static_cast<std::size_t>(i)] = static_cast<uint8_t>(round * 10 + i);
            const std::vector<uint8_t> plain(packet.begin(), packet.begin() + 7);
            uint32_t length = 7;
            ASSERT_EQ(p.user.encrypt(packet.data(), &length), 0u);
            EXPECT_EQ(length, c.keepsLength ? 7u : 8u);
            // The length still holds the enciphered size, 7 or 8, and decrypt sets it back to 7 in
            // both cases.
            ASSERT_EQ(p.server.decrypt(packet.data(), &length, nullptr), 0u);
            ASSERT_EQ(length, 7u);
            EXPECT_TRUE(std::equal(plain.begin(), plain.end(), packet.begin()));
            // And back from the server.
            ASSERT_EQ(p.server.encrypt(packet.data(), &length), 0u);
            ASSERT_EQ(p.user.decrypt(packet.data(), &length, nullptr), 0u);
            EXPECT_TRUE(std::equal(plain.begin(), plain.end(), packet.begin()));
        }
    }
}

TEST(ProviderGost, TheWorkingKeyIsDuplicatedForUseOneAndAfterEvery100Uses) {
    REQUIRE_ENGINE();
    Pair p(2, NID_id_GostR3410_2012_512);
    ASSERT_EQ(p.OpenUser(2), 0u);
    ASSERT_EQ(p.Exchange(), 0u);
    // Uses 1 to 100 share one duplicate, use 101 takes a fresh one; encipher
    // and decipher count alike, and every packet starts from the same vector.
    std::vector<uint8_t> first;
    for (int u = 1; u <= 101; ++u) {
        // Sixteen equal bytes each time, so a ciphertext that differs between uses can come only
        // from the key or the starting vector.
        std::vector<uint8_t> data(16, 0x33);
        uint32_t length = 16;
        ASSERT_EQ(p.user.encrypt(data.data(), &length), 0u);
        // The counter reads 1 after the first use and 100 after the hundredth, and is back at 1
        // after use 101.
        EXPECT_EQ(p.user.TempKeyUses(), u <= 100 ? u : u - 100) << u;
        if (u == 1) first = data;
        // Must hold for use 101 as well: a fresh duplicate starts from the same state as the one
        // it replaces, so the peer notices nothing of the change.
        EXPECT_EQ(data, first) << u;
        // Decrypting on the server advances the server's count in step, so both sides change their
        // duplicate at the same packet here.
        ASSERT_EQ(p.server.decrypt(data.data(), &length, nullptr), 0u);
        EXPECT_EQ(data, std::vector<uint8_t>(16, 0x33)) << u;
    }
    // A packet of several KiB is meshed within itself and comes back whole.
    std::vector<uint8_t> big(5000);
    // 5000 bytes are four stretches of 1024 and 904 more, so the key is meshed four times within
    // the packet. The user's decrypt is its 102nd use, on the duplicate taken for use 101.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> data = big;
    auto length = static_cast<uint32_t>(data.size());
    ASSERT_EQ(p.server.encrypt(data.data(), &length), 0u);
    ASSERT_EQ(length, big.size());
    ASSERT_EQ(p.user.decrypt(data.data(), &length, nullptr), 0u);
    EXPECT_EQ(data, big);
}

TEST(ProviderGost, StoreKindsTakeTheirKindFromTheCertificateAndSignWithItsHash) {
    REQUIRE_ENGINE();
    struct Case {
        int keyType;
        uint32_t provType, kind;
        std::size_t signatureSize;
    };
    for (const Case& c : {Case{NID_id_GostR3410_2001, 75, 6, 64}, Case{NID_id_GostR3410_2012_256, 80, 7, 64},
                          Case{NID_id_GostR3410_2012_512, 81, 8, 128}}) {
        // The pair still saves container u1 with the user's private key. The store file written
        // below is a bare certificate, so that container is the one place the signing key can come
        // from.
        Pair p(c.kind, c.keyType);
        std::filesystem::create_directories(p.root.dir.path() / "stores" / "MY");
        const std::vector<uint8_t> der = testpki::Der(
            testpki::MakeCert(p.userKey.get(), "0A01A2B3", "alice", -3600, 86400, p.serverKey.get()).get());
        // Same key as in container u1 but another serial: the container's certificate has 01A2B3,
        // which is also the tail of this one. Finding the private key therefore can't rest on
        // equal serials.
        WriteFile(p.root.dir.path() / "stores" / "MY" / "a.cer", der);
        testpki::Cert parsed = testpki::MakeCert(p.userKey.get(), "0A01A2B3", "alice");
        EXPECT_EQ(getCertProvType(parsed.get()), c.provType);
        EXPECT_EQ(getCertStoreKind("MY", "0A01A2B3"), static_cast<int32_t>(c.kind));
        // The whole serial, never a suffix.
        SystemTime now = CurrentSystemTime();
        EXPECT_EQ(p.userOwn.initCPCA("MY", "01A2B3", &now), csp::kCertNotFound);
        ASSERT_EQ(p.userOwn.initCPCA("MY", "0A01A2B3", &now), 0u) << p.userOwn.getErrorWhat();
        EXPECT_EQ(p.userOwn.Kind(), c.kind);
        ASSERT_EQ(p.user.initSvr(&p.userOwn, p.serverCert.c_str(), nullptr), 0u);
        ASSERT_EQ(p.Exchange(), 0u) << p.user.getErrorWhat();
        // The context's kind is 6 for all three; the certificate's key names the provider type.
        CCryptoContext context;
        ASSERT_EQ(context.InitCPCA("MY", "0A01A2B3", p.serverCert.c_str()), 0u) << context.GetErrorText();
        EXPECT_EQ(context.kind, 6u);
        EXPECT_EQ(context.certKind, static_cast<int32_t>(c.kind));
        EXPECT_EQ(context.providerType, c.provType);

        // The array includes its terminating zero, so sizeof text is 24. Signing takes 10 + 14
        // bytes and verification takes all 24; both sides have to count the zero.
        const char text[] = "signed transaction text";
        uint8_t signature[256];
        uint32_t length = sizeof signature;
        // The step argument is a set of bits: 3 begins the hash and adds data, 6 adds data and
        // finishes, and SIGN_ALL does it all in one call. A piece that does not finish has no
        // signature to return, hence the null buffers.
        ASSERT_EQ(p.userOwn.signData(reinterpret_cast<const uint8_t*>(text), 10, nullptr, nullptr, 3), 0u);
        ASSERT_EQ(
            p.userOwn.signData(reinterpret_cast<const uint8_t*>(text) + 10, sizeof text - 10, signature, &length, 6),
            0u);
        ASSERT_EQ(length, c.signatureSize);
        // The server checks it with the user's certificate key.
        now = CurrentSystemTime();  // the initialisation gave it the certificate's end
        // A new session without a peer certificate, so the key it verifies with has to come from
        // the file given to verifyReplica.
        cQCryptoWin check;
        const std::string userCert = (p.root.dir.path() / "stores" / "MY" / "a.cer").string();
        ASSERT_EQ(check.initCln(&p.serverOwn, nullptr), 0u);
        EXPECT_EQ(check.verifyReplica(userCert.c_str(), reinterpret_cast<const uint8_t*>(text), sizeof text, signature,
                                      length, &now),
                  0u)
            << check.getErrorWhat();
        signature[5] ^= 0x01;
        // verifySign takes no certificate. It works with the key the preceding verifyReplica
        // loaded, so the order of the two calls matters.
        EXPECT_EQ(check.verifySign(reinterpret_cast<const uint8_t*>(text), sizeof text, signature, length, SIGN_ALL),
                  0x80090006u);
        EXPECT_STREQ(check.getErrorWhat(), "CryptVerifySignature");
    }
}

TEST(ProviderGost, ContainerFailuresCarryTheirStepsAndCodes) {
    REQUIRE_ENGINE();
    Pair p(2, NID_id_GostR3410_2012_512);
    SystemTime now = CurrentSystemTime();
    cQMyCryptoWin own;
    EXPECT_EQ(own.initCP("nobody", &now), 0x80090016u);
    EXPECT_STREQ(own.getErrorWhat(), "CryptAcquireContext");
    // A name that climbs out of the containers directory gets the same code as a container that
    // does not exist.
    EXPECT_EQ(own.initCP("../u1", &now), 0x80090016u);
    // A container of another key type than the kind's.
    EXPECT_EQ(own.initSC("u1", &now), 0x80090003u);
    // The container itself was found, so the failure is recorded at a later step than for a
    // missing one.
    EXPECT_STREQ(own.getErrorWhat(), "CryptGetUserKey");
    // An empty name: a verification-only context without a user key.
    EXPECT_EQ(own.initCP("", nullptr), 0u);
    uint32_t n = 0;
    // Opening without a name succeeded, so a caller learns here, and not from initCP, that there
    // is no key.
    EXPECT_NE(own.getPublicKeyBlob(nullptr, &n), 0u);
    // Before any session key: the packet cipher refuses.
    cQCryptoWin session;
    uint8_t buf[16] = {};
    uint32_t length = 8;
    // The same object has by now failed twice and been opened without a name; a new init replaces
    // what the earlier ones left.
    ASSERT_EQ(own.initCP("u1", &now), 0u);
    ASSERT_EQ(session.initSvr(&own, p.serverCert.c_str(), nullptr), 0u);
    EXPECT_EQ(session.encrypt(buf, &length), QC_NOT_INITIALIZED);
    // A blob wrapped for someone else does not open.
    testpki::Key stranger = testpki::GostKey(NID_id_GostR3410_2012_512);
    cQMyCryptoWin strangerOwn;
    cQCryptoWin strangerSession;
    ASSERT_EQ(strangerOwn.initPeerKey(2, stranger.get()), 0u);
    ASSERT_EQ(strangerSession.initCln(&strangerOwn, nullptr), 0u);
    // The blob is made for the right user, but by a key the user does not expect. The stranger
    // agrees on a key from its own private key and the user's public one. The session combines the
    // user's private key with the public key in server.cer. The two results differ, and the MAC of
    // the wrapped key does not match.
    const csp::Bytes pub = csp::GostPublicBlob(p.userKey.get());
    std::vector<uint8_t> blob(256);
    length = static_cast<uint32_t>(blob.size());
    ASSERT_EQ(strangerSession.exportSessionKey(pub.data(), static_cast<uint32_t>(pub.size()), blob.data(), &length),
              0u);
    EXPECT_EQ(session.importSessionKey(blob.data()), NTE_BAD_DATA);
    EXPECT_STREQ(session.getErrorWhat(), "CryptImportKey(m_hSessionKey)");
    // A peer key of another type cannot agree a key with this one.
    const csp::Bytes other = csp::GostPublicBlob(testpki::GostKey(NID_id_GostR3410_2001).get());
    // The previous export replaced the capacity with the size it wrote, so the capacity is set
    // again.
    length = static_cast<uint32_t>(blob.size());
    EXPECT_EQ(session.exportSessionKey(other.data(), static_cast<uint32_t>(other.size()), blob.data(), &length),
              NTE_BAD_PUBLIC_KEY);
    // A refused export also clears the length, so a caller that goes by the length sends nothing.
    EXPECT_EQ(length, 0u);
}

TEST(ProviderGost, AnExpiredContainerCertificateFailsThePeriodCheck) {
    REQUIRE_ENGINE();
    // The certificate's period runs from an hour before now to a minute before now. Key and
    // container are in order, which leaves the date as the sole reason to refuse.
    Pair p(2, NID_id_GostR3410_2012_512, -60);
    SystemTime now = CurrentSystemTime();
    EXPECT_EQ(p.userOwn.initCP("u1", &now), QC_CERT_EXPIRED);
    EXPECT_STREQ(p.userOwn.getErrorWhat(), "_checkCertPeriod");
}

}  // namespace

namespace {

TEST(ProviderGost, ARequestOfKindTwoMakesTheContainerKeyAndTheAnswerJoinsIt) {
    REQUIRE_ENGINE();
    Root root;
    CCertRQClient client;
    std::string request;
    ASSERT_EQ(client.CreateRequest("", "O=Firm, C=RU", "Ivanov", "k2", "", 2, request, nullptr), 0u)
        << client.GetWhat();
    testpki::Request req = testpki::ParseRequest(request);
    ASSERT_TRUE(req);
    // A request is signed with the private half of the key it carries, so it is checked against
    // its own public key. The pointer from get0 belongs to the request and is not freed.
    EXPECT_EQ(X509_REQ_verify(req.get(), X509_REQ_get0_pubkey(req.get())), 1);
    EXPECT_EQ(EVP_PKEY_get_base_id(X509_REQ_get0_pubkey(req.get())), NID_id_GostR3410_2012_512);
    char subject[256];
    X509_NAME_oneline(X509_REQ_get_subject_name(req.get()), subject, sizeof subject);
    // The common name comes from its own argument and is put ahead of the parts of the subject
    // string, which keep their order.
    EXPECT_STREQ(subject, "/CN=Ivanov/O=Firm/C=RU");
    // The key is in its container before any certificate.
    EXPECT_TRUE(std::filesystem::exists(root.dir.path() / "containers" / "QUARVEL_k2" / "exchange.key"));
    SystemTime now = CurrentSystemTime();
    cQMyCryptoWin own;
    EXPECT_EQ(own.initCP("k2", &now), 0x80090003u);  // no certificate yet

    // The issuer needs no certificate or store of its own here; the answer is just the request
    // signed by another key.
    testpki::Key issuer = testpki::GostKey(NID_id_GostR3410_2012_512);
    const std::vector<uint8_t> answer = testpki::Der(testpki::SignRequest(req.get(), issuer.get(), "0B17").get());
    // Kind 2 takes its answer with the certificate flag 1 only.
    EXPECT_EQ(client.ReceiveCertificate(0, answer.data(), static_cast<uint32_t>(answer.size())), 0u);
    // The refused call returned 0 and left the registration open, so the same answer can be
    // offered again. Mind the return values: ReceiveCertificate and DeleteKeySet give 1 for
    // success, while CreateRequest and the init methods give 0.
    EXPECT_TRUE(client.RegistrationPending());
    ASSERT_EQ(client.ReceiveCertificate(1, answer.data(), static_cast<uint32_t>(answer.size())), 1u)
        << client.GetWhat();
    // Installed: the registration has its answer.
    EXPECT_FALSE(client.RegistrationPending());
    now = CurrentSystemTime();
    ASSERT_EQ(own.initCP("k2", &now), 0u) << own.getErrorWhat();
    // Serial 0B17 has two bytes, handed out least significant first: 17, then 0B.
    uint8_t serial[2];
    uint32_t length = sizeof serial;
    ASSERT_EQ(own.getCertSerial(serial, &length), 0u);
    EXPECT_EQ(serial[0], 0x17);
    EXPECT_EQ(serial[1], 0x0B);
    // Lets go of the container's key before the key set is deleted from under it.
    own.reset(true);
    EXPECT_EQ(client.DeleteKeySet(1), 1u);
    EXPECT_FALSE(std::filesystem::exists(root.dir.path() / "containers" / "QUARVEL_k2"));
    // The next request awaits an answer of its own.
    std::string next;
    ASSERT_EQ(client.CreateRequest("", "O=Firm, C=RU", "Ivanov", "k2b", "", 2, next, nullptr), 0u) << client.GetWhat();
    EXPECT_TRUE(client.RegistrationPending());
    // Cancelling ends the registration but leaves the key set in place; the client still knows it,
    // and the delete that follows succeeds.
    client.CancelRequest();
    EXPECT_FALSE(client.RegistrationPending());
    EXPECT_EQ(client.DeleteKeySet(1), 1u);
}

}  // namespace

namespace {

// Per kind: the provider and its type, and the hash it signs with (by size and
// name, the engine's for the GOST kinds); per GOST key type its provider type.
TEST(ProviderGost, AlgorithmTablePerKind) {
    REQUIRE_ENGINE();
    struct Row {
        uint32_t kind, providerType;
        const char* provider;
        // Size and identifier are both checked, because a size alone would not tell the digests
        // apart: kinds 3, 6 and 7 all use 32 bytes.
        int digestSize;
        int digestNid;
    };
    const char* const k2012 = "Crypto-Pro GOST R 34.10-2012 Cryptographic Service Provider";
    for (const Row& r :
         {Row{1, 1, "Microsoft Enhanced Cryptographic Provider v1.0", 20, NID_sha1},
          Row{2, 81, k2012, 64, NID_id_GostR3411_2012_512},
          Row{3, 128, "Signal-COM GOST Cryptographic Provider", 32, NID_id_GostR3411_94},
          Row{6, 75, "Crypto-Pro GOST R 34.10-2001 Cryptographic Service Provider", 32, NID_id_GostR3411_94},
          Row{7, 80, k2012, 32, NID_id_GostR3411_2012_256}, Row{8, 81, k2012, 64, NID_id_GostR3411_2012_512}}) {
        EXPECT_EQ(ProviderType(r.kind), r.providerType) << r.kind;
        EXPECT_STREQ(ProviderName(r.kind), r.provider) << r.kind;
        // The digest is used as a borrowed pointer and not freed. For a kind without one it is
        // null, so callers have to test it.
        const EVP_MD* md = DigestOfKind(r.kind);
        ASSERT_TRUE(md) << r.kind;
        EXPECT_EQ(EVP_MD_get_size(md), r.digestSize) << r.kind;
        EXPECT_EQ(EVP_MD_get_type(md), r.digestNid) << r.kind;
    }
    // Kind 4 has no digest and no provider: the answers are null and 0, not an error.
    EXPECT_EQ(DigestOfKind(4), nullptr);
    EXPECT_EQ(ProviderType(4), 0u);
    struct Key {
        int type;
        uint32_t providerType, kind;
    };
    for (const Key& k : {Key{NID_id_GostR3410_2001, 75, 6}, Key{NID_id_GostR3410_2012_256, 80, 7},
                         Key{NID_id_GostR3410_2012_512, 81, 8}}) {
        testpki::Key key = testpki::GostKey(k.type);
        EXPECT_EQ(getKeyProvType(key.get()), k.providerType);
        // The way back from type to kind is not one to one: kinds 2 and 8 both have type 81, and
        // the type leads to 8. A caller that needs kind 2 has to carry the kind itself.
        EXPECT_EQ(provTypeToKind(getKeyProvType(key.get())), k.kind);
        EXPECT_EQ(csp::GostKeyAlg(key.get()), k.type == NID_id_GostR3410_2001       ? 0xAA24u
                                              : k.type == NID_id_GostR3410_2012_256 ? 0xAA46u
                                                                                    : 0xAA42u);
    }
    EXPECT_EQ(getKeyProvType(testpki::RsaKey(1024).get()), 1u);
}

}  // namespace
