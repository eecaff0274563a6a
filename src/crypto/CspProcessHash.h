#pragma once
// The one hash of the process that stepwise signing feeds (and a second one
// for verifying): a signature may be begun, fed over several calls and
// finished later. Two objects that sign at the same time share it, as the
// callers arrange they never do; the lock only keeps each step whole.
#include <cstdint>

#include <openssl/evp.h>

#include "platform/Mutex.h"

namespace qxa {

namespace csp {

class ProcessHash {
public:
    ~ProcessHash();
    bool Exists();
    // Starts one when none exists; false when it cannot be made.
    bool Begin(const EVP_MD* md);
    bool Add(const uint8_t* data, uint32_t length);
    // Finishes and forgets the hash; false when none exists or it fails.
    bool Finish(uint8_t* digest, unsigned int* size);
    void Drop();

private:
    platform::Mutex m_lock;
    EVP_MD_CTX* m_ctx QXA_GUARDED_BY(m_lock) = nullptr;
};

ProcessHash& SigningHash();
ProcessHash& VerifyingHash();

}  // namespace csp

}  // namespace qxa
