/*
 * Keeps one OpenSSL digest context alive across separate calls. Begin creates it, Add feeds it,
 * and Finish or Drop frees it; a null m_ctx means that no hash is under way. The lock is released
 * between steps, so threads sharing an object would mix their data in one hash.
 */
#include "crypto/CspProcessHash.h"

namespace qxa {

namespace csp {

ProcessHash::~ProcessHash() { Drop(); }

bool ProcessHash::Exists() {
    platform::MutexLock g(m_lock);
    return m_ctx != nullptr;
}

bool ProcessHash::Begin(const EVP_MD* md) {
    platform::MutexLock g(m_lock);
    // A running hash keeps its data and algorithm; md is then ignored.
    if (m_ctx) return true;
    if (!md) return false;
    m_ctx = EVP_MD_CTX_new();
    if (m_ctx && EVP_DigestInit_ex(m_ctx, md, nullptr) == 1) return true;
    EVP_MD_CTX_free(m_ctx);
    m_ctx = nullptr;
    return false;
}

bool ProcessHash::Add(const uint8_t* data, uint32_t length) {
    platform::MutexLock g(m_lock);
    return m_ctx && (length == 0 || (data && EVP_DigestUpdate(m_ctx, data, length) == 1));
}

bool ProcessHash::Finish(uint8_t* digest, unsigned int* size) {
    platform::MutexLock g(m_lock);
    if (!m_ctx) return false;
    const bool ok = EVP_DigestFinal_ex(m_ctx, digest, size) == 1;
    // The context goes even when finalizing fails, so the next Begin starts afresh.
    EVP_MD_CTX_free(m_ctx);
    m_ctx = nullptr;
    return ok;
}

void ProcessHash::Drop() {
    platform::MutexLock g(m_lock);
    EVP_MD_CTX_free(m_ctx);
    m_ctx = nullptr;
}

ProcessHash& SigningHash() {
    static ProcessHash h;
    return h;
}

ProcessHash& VerifyingHash() {
    static ProcessHash h;
    return h;
}

}  // namespace csp

}  // namespace qxa
