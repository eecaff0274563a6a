#pragma once
// Certificates of the provider kinds, held in memory only: read from a file
// or from bytes (DER X.509, a PKCS #7 bundle, or PEM), found in a named store
// by their whole serial number, and checked against a time. A store is a
// folder of DER or PEM files under the crypto root, which a setting moves.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <openssl/x509.h>

#include "crypto/CryptoInterfaces.h"
#include "crypto/SecureBytes.h"

namespace qxa {

namespace csp {

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
using Cert = std::unique_ptr<X509, X509Free>;

// The root of key containers and certificate stores: the setting's value, or
// the environment's QXA_CRYPTO_ROOT, or "$HOME/.qxa-crypto".
std::string CryptoRoot();
void SetCryptoRoot(const std::string& root);
// root + "/stores/" + name.
std::string StoreDirectory(const char* storeName);

// The first certificate of the bytes, or none.
Cert CertFromBytes(const uint8_t* data, std::size_t size);
// The first certificate of a file of at most 1 MiB; `error` gets the system's
// code when the file cannot be read, 0x80092004 (not found) when it holds none.
Cert CertFromFile(const char* path, uint32_t& error);

// The serial number as the provider gives it: the integer's content bytes,
// least significant first.
Bytes SerialLittleEndian(const X509* cert);
// Hexadecimal text, most significant digit first, into least-significant-first
// bytes. False for an empty or odd-length text or a character that is no digit.
bool SerialFromHex(const char* text, Bytes& out);

// The certificate of the store whose whole serial number is the text's.
// 0 with the certificate; 13 for an odd-length or non-hex text; 2 when the
// store does not exist; 0x80092004 when no certificate has that serial.
uint32_t CertFromStore(const char* storeName, const char* serialHex, Cert& out);

// Strictly after NotBefore and strictly before NotAfter, the time read as local time.
bool CheckPeriod(const X509* cert, const QCRYPTO::SystemTime& time);
// A certificate date as calendar seconds of its fields read as local time; 0 on failure.
int64_t LocalCalendarTime(const ASN1_TIME* t);
// NotAfter into the caller's time record.
void PutNotAfter(const X509* cert, QCRYPTO::SystemTime& time);

inline constexpr uint32_t kCertNotFound = 0x80092004;  // CRYPT_E_NOT_FOUND

}  // namespace csp

}  // namespace qxa
