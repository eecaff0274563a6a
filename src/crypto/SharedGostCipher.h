#pragma once
// The one process-wide GOST 28147-89 context of the built-in packet cipher
// (S-box set 3), re-keyed under its lock on every call. The socket stream, the
// login and the message-protection session all go through it.
//
// Modes: 1 gamma both ways; 2 CFB, encrypting when sending and decrypting when
// receiving (the decrypt call negates the mode). Mode 0 does nothing at all;
// any other mode loads key and synchro and leaves the data as it is.
// The cipher works on whole 8-byte blocks of its gamma but never touches a byte
// past `length`. The caller's synchro and key are not changed.
//
// Every packet starts again from the stored synchro, as the server expects, so
// under one session key the gamma repeats from packet to packet. That is the
// wire protocol's design and cannot change on this side alone; connections
// that need more protection use a crypto provider instead.
#include <cstdint>

#include "crypto/Gost28147.h"
#include "platform/CriticalSection.h"
#include "platform/ThreadSafety.h"

namespace qxa {

namespace crypto {

class SharedGostCipher {
public:
    static SharedGostCipher& Instance();

    // Loads key and synchro and runs the mode (1/-1 gamma, 2 CFB encrypt,
    // -2 CFB decrypt) in place, all under the lock. The key is wiped from the
    // shared context before the lock is released.
    void Run(int32_t mode, uint8_t* data, uint32_t length, const uint8_t synchro[8], const uint8_t key[32]);

    // For tests: the section that serialises every run.
    platform::CriticalSection& Section() { return m_section; }

private:
    SharedGostCipher();

    platform::CriticalSection m_section;
    Gost28147 m_cipher QXA_GUARDED_BY(m_section);
};

void SharedCipherEncrypt(int32_t mode, uint8_t* data, uint32_t length, const uint8_t synchro[8], const uint8_t key[32]);
void SharedCipherDecrypt(int32_t mode, uint8_t* data, uint32_t length, const uint8_t synchro[8], const uint8_t key[32]);

}  // namespace crypto

}  // namespace qxa
