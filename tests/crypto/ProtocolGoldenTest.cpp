#include <gtest/gtest.h>

#include "TestHex.h"
#include "crypto/ProtocolConstants.h"
#include "crypto/Sha1.h"
#include "crypto/SharedGostCipher.h"

using namespace qxa;

using namespace crypto;
using testhex::Hex;

// The password key of "password": SHA-1 (5baa61e4...) and the stretch, worked
// by hand for the first bytes: byte 20 = rotl3(0x5b + 12) ^ 0xa5 = 0x9e,
// byte 21 = rotl3(0xaa + 11) ^ 0xa5 = 0x08. A change here breaks every login.
TEST(ProtocolGolden, PasswordKey) {
    uint8_t key[32];
    PasswordKey("password", key);
    EXPECT_EQ(Hex(key, 32), "5baa61e4c9b93f3f0682250b6cf8331b7ee68fd89e08feca2ba38f87f5899cc5");
}

// The first bytes of both stream modes under the default initial key and
// synchro (S-box set 3). Client and test server share these constants, so
// only a pinned value shows an accidental change of them.
TEST(ProtocolGolden, InitialStreamCipher) {
    const StreamKeySetting s = DefaultStreamKeySetting();
    uint8_t gamma[24] = {}, cfb[24] = {};
    SharedCipherEncrypt(1, gamma, 24, s.synchro.data(), s.key.data());
    SharedCipherEncrypt(2, cfb, 24, s.synchro.data(), s.key.data());
    EXPECT_EQ(Hex(gamma, 24), "21d6b70526696f246022b1dd565789e1e71cb1f2f01b1695");
    EXPECT_EQ(Hex(cfb, 24), "7fef928c89ce412949f8960ca3020bee4e887ff2bb1199fe");
}
