#pragma once
// The vocabulary per crypto kind of the provider kinds 1-3 and 6-8 (session
// key and hash algorithms, provider names and types), and the certificate and
// container functions they share. Containers and stores live under the crypto
// root (CspCertificates.h); a container of name n is "QUARVEL_" + n.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "crypto/CryptoError.h"
#include "crypto/CryptoInterfaces.h"
#include "crypto/CspCertificates.h"
#include "crypto/CspKeys.h"

namespace qxa {

namespace QCRYPTO {

// The kind's session key and hash algorithm ids: 0 for kinds 4 and 5, -1 (all
// ones) for a kind without them.
uint32_t GetSessionKeyAlg(uint32_t kind);
uint32_t GetHashAlg(uint32_t kind);
// Provider type of a certificate's key to crypto kind: 75 -> 6, 80 -> 7,
// 81 -> 8, below 25 -> 1, any other -> 8.
uint32_t provTypeToKind(uint32_t providerType);
// The provider of a kind (its enrolment name and its type); empty and 0 for none.
const char* ProviderName(uint32_t kind);
uint32_t ProviderType(uint32_t kind);
// Sets an enrolment's provider type and name by kind; false (recorded) for a
// kind without a provider.
bool setProvider(uint32_t kind, std::string& providerName, uint32_t& providerType, cQCError& error);

// Empties the buffer and writes "QUARVEL_" and the name; the buffer must hold
// at least 9 characters more than the name. Returns the buffer.
char* MakeContainerName(char* buffer, const char* name);
std::string MakeContainerName(const char* name);

// The text as a wide string; empty when there is none.
std::wstring toBstr(const char* text);

// The key derived from SHA-1(text1 || text2); never fails with this layer.
uint32_t deriveSessionKey(const char* text1, const char* text2, csp::TripleDesKey& out);

uint32_t _getCertFromStore(const char* storeName, const char* serial, csp::Cert& out);
uint32_t getCertFromFile(const char* fileName, csp::Cert& out);
bool _checkCertPeriod(const X509* cert, const SystemTime& time);
// The provider type of the certificate's key (its algorithm), 0 when none.
uint32_t getCertProvType(const X509* cert);
// The same of a key: 1 for RSA, 75 GOST R 34.10-2001, 80 and 81 GOST R 34.10-2012 256 and 512.
uint32_t getKeyProvType(const EVP_PKEY* key);
// getCertStoreKind is declared with the creation functions (CryptoFactory.h).

// Kind 1: the subdirectories of the key directory that hold both key files;
// kinds 2, 3, 6-8: the containers under the root without their prefix; other
// kinds: an empty list. False (with the error recorded) when the root cannot be read.
bool getContainerList(uint32_t kind, const char* keyDirectory, std::vector<std::string>& names, cQCError& error);

// Whether the subject names "CN=" + text.
bool isCertSubjectCN(const X509* cert, const char* text);

}  // namespace QCRYPTO

}  // namespace qxa
