#pragma once
// The GOST engine of OpenSSL (Debian's libengine-gost-openssl), loaded once
// for the process: GOST R 34.10-2001/2012 keys, signatures and key agreement
// and the GOST R 34.11-94/2012 hashes. It is registered for the GOST
// algorithms only, so no other algorithm of the host process changes hands.
#include <cstdint>

#include <openssl/evp.h>

namespace qxa {

namespace csp {

// Whether the engine could be loaded; the GOST kinds fail cleanly without it.
bool GostEngineReady();
// The engine's hash of a CryptoAPI hash id (0x801E GOST R 34.11-94, 0x8021
// and 0x8022 GOST R 34.11-2012 with 256 and 512 bits), or none.
const EVP_MD* GostDigestOfAlg(uint32_t hashAlg);
// A fresh key pair of a GOST key type (NID_id_GostR3410_2001,
// NID_id_GostR3410_2012_256 or _512) on the named parameter set ("A" ...);
// null on failure. Used where a key is made: enrolment and the tests.
EVP_PKEY* GostGenerateKey(int keyType, const char* paramSet);

}  // namespace csp

}  // namespace qxa
