#include "crypto/SharedGostCipher.h"

#include "common/RWLock.h"

#include <climits>
#include <mutex>

namespace qxa {

namespace crypto {

SharedGostCipher::SharedGostCipher() { m_cipher.SetSBox(3); }

SharedGostCipher& SharedGostCipher::Instance() {
    // Set up once, thread-safely, and never destroyed: a connection thread may
    // still send while the process exits.
    union Holder {
        SharedGostCipher value;
        Holder() : value() {}
        ~Holder() {}
    };
    static Holder holder;
    return holder.value;
}

void SharedGostCipher::Run(int32_t mode, uint8_t* data, uint32_t length, const uint8_t synchro[8],
                           const uint8_t key[32]) {
    CCritSecLock lock(&m_section);
    m_cipher.SetKey(key, 32, synchro);
    switch (mode) {
        case 1:
        case -1: m_cipher.Gamma(data, length); break;
        case 2: m_cipher.CfbEncrypt(data, length); break;
        case -2: m_cipher.CfbDecrypt(data, length); break;
        default: break;
    }
    m_cipher.Wipe();
}

void SharedCipherEncrypt(int32_t mode, uint8_t* data, uint32_t length, const uint8_t synchro[8],
                         const uint8_t key[32]) {
    if (mode == 0) return;
    SharedGostCipher::Instance().Run(mode, data, length, synchro, key);
}

void SharedCipherDecrypt(int32_t mode, uint8_t* data, uint32_t length, const uint8_t synchro[8],
                         const uint8_t key[32]) {
    if (mode == 0) return;
    // The most negative mode has no negation; it selects no operation either way.
    SharedGostCipher::Instance().Run(mode == INT32_MIN ? mode : -mode, data, length, synchro, key);
}

}  // namespace crypto

}  // namespace qxa
