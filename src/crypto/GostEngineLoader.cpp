// The engine interface is deprecated in OpenSSL 3 yet is the one the GOST
// engine package offers for keys and signatures.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "crypto/GostEngineLoader.h"

#include <openssl/engine.h>
#include <openssl/err.h>
#include <openssl/obj_mac.h>

namespace qxa {

namespace csp {

namespace {

// Kept for the life of the process: keys and hashes made by it may outlive
// any one connection.
ENGINE* Engine() {
    static ENGINE* engine = [] {
        ENGINE_load_builtin_engines();
        ENGINE* e = ENGINE_by_id("gost");
        if (e && ENGINE_init(e) != 1) {
            ENGINE_free(e);
            e = nullptr;
        }
        // Registered for its own algorithms (none of them is another's).
        if (e) ENGINE_register_complete(e);
        ERR_clear_error();
        return e;
    }();
    return engine;
}

}  // namespace

bool GostEngineReady() { return Engine() != nullptr; }

const EVP_MD* GostDigestOfAlg(uint32_t hashAlg) {
    ENGINE* e = Engine();
    if (!e) return nullptr;
    switch (hashAlg) {
        case 0x801E: return ENGINE_get_digest(e, NID_id_GostR3411_94);
        case 0x8021: return ENGINE_get_digest(e, NID_id_GostR3411_2012_256);
        case 0x8022: return ENGINE_get_digest(e, NID_id_GostR3411_2012_512);
        default: return nullptr;
    }
}

EVP_PKEY* GostGenerateKey(int keyType, const char* paramSet) {
    ENGINE* e = Engine();
    if (!e) return nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(keyType, e);
    EVP_PKEY* key = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_CTX_ctrl_str(ctx, "paramset", paramSet) <= 0 ||
        EVP_PKEY_keygen(ctx, &key) != 1) {
        EVP_PKEY_free(key);
        key = nullptr;
    }
    EVP_PKEY_CTX_free(ctx);
    ERR_clear_error();
    return key;
}

}  // namespace csp

}  // namespace qxa
