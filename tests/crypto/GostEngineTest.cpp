#include <gtest/gtest.h>

#include <random>

#include "GostEngine.h"
#include "crypto/Gost28147.h"

using namespace qxa;

using namespace crypto;

// Our gamma and CFB against the GOST engine with the same S-box: the first
// 1024 bytes (before the engine's key meshing) must agree for every key; over
// many keys the gamma's N4 end-around carry occurs too.
TEST(Gost28147Engine, ModesAgreeWithIndependentImplementation) {
    gostengine::Engine engine;
    if (!engine.Available()) GTEST_SKIP() << "GOST engine not installed";
    std::mt19937 rng(77);
    for (int round = 0; round < 20; ++round) {
        uint8_t key[32], iv[8];
        for (auto& b : key) b = static_cast<uint8_t>(rng());
        for (auto& b : iv) b = static_cast<uint8_t>(rng());
        std::vector<uint8_t> plain(1024);
        for (auto& b : plain) b = static_cast<uint8_t>(rng());

        Gost28147 gamma;
        gamma.SetSBox(gostengine::kTc26Z);
        gamma.SetKey(key, 32, iv);
        auto ours = plain, theirs = plain;
        gamma.Gamma(ours.data(), 1024);
        ASSERT_TRUE(engine.Encrypt("gost89-cnt-12", key, iv, theirs.data(), 1024));
        ASSERT_EQ(ours, theirs) << "gamma, round " << round;

        Gost28147 cfb;
        cfb.SetSBox(gostengine::kTestParamSet);
        cfb.SetKey(key, 32, iv);
        ours = plain;
        theirs = plain;
        cfb.CfbEncrypt(ours.data(), 1024);
        ASSERT_TRUE(engine.Encrypt("gost89", key, iv, theirs.data(), 1024));
        ASSERT_EQ(ours, theirs) << "cfb, round " << round;

        // Decryption runs several blocks at once on our side.
        cfb.CfbDecrypt(ours.data(), 1024);
        ASSERT_TRUE(engine.Decrypt("gost89", key, iv, theirs.data(), 1024));
        ASSERT_EQ(ours, theirs) << "cfb decryption, round " << round;
        ASSERT_EQ(ours, plain) << "cfb decryption, round " << round;
    }
}
