#pragma once
// The GOST provider kinds' key operations over the GOST engine: signatures
// over a GOST R 34.11 digest (least significant byte first, as the RSA kind's),
// the key agreed between an own key and a peer's public key with a UKM (VKO
// GOST R 34.10), and the key containers under the crypto root:
//   <root>/containers/QUARVEL_<name>/exchange.key  the private key, PKCS #8 DER
//   <root>/containers/QUARVEL_<name>/exchange.cer  its certificate, DER
// A container is protected only by the file permissions (0600): the layer's
// own form, which no vendor's provider reads. A private key read from it stays
// in memory and is never written anywhere again.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "crypto/CspBlobs.h"
#include "crypto/CspCertificates.h"
#include "crypto/GostCipher.h"
#include "crypto/SecureBytes.h"

namespace qxa {

namespace csp {

bool GostSignDigest(EVP_PKEY* key, const uint8_t* digest, std::size_t size, Bytes& signature);
bool GostVerifyDigest(EVP_PKEY* key, const uint8_t* digest, std::size_t size, const uint8_t* signature,
                      std::size_t signatureSize);

// Whether a signature has the key's signature size and both halves in (0, q):
// all that can be told of it without the signed text.
bool GostSignatureInRange(EVP_PKEY* key, const uint8_t* signature, std::size_t size);

// The 32-byte key agreed by the own private key and the peer's public key;
// none when the keys are not of one type and parameter set.
std::optional<std::array<uint8_t, kGostKeySize>> GostAgree(EVP_PKEY* own, EVP_PKEY* peer,
                                                           const uint8_t ukm[kGostUkmSize]);

inline constexpr const char* kContainerKeyFile = "exchange.key";
inline constexpr const char* kContainerCertFile = "exchange.cer";

// The directory of the container of a name ("QUARVEL_" + name under the
// root); empty when the name could leave the containers' folder.
std::string ContainerDirectory(const char* name);
// 0 with the key and, when the container holds one, its certificate; 2 when
// there is no such container; 0x8009000D (no key) when its key is unreadable.
uint32_t OpenContainer(const char* name, PKey& key, Cert& cert);
// Writes a container (replacing one of that name); 0 or the system's code.
uint32_t SaveContainer(const char* name, EVP_PKEY* key, const uint8_t* certificate, std::size_t size);
// The certificate of an existing container, replaced; 0 or the system's code.
uint32_t SaveContainerCertificate(const char* name, const uint8_t* certificate, std::size_t size);
// Removes a container; true when one was there.
bool DeleteContainer(const char* name);
// The private key of the container whose key is the certificate's; null when none is.
PKey ContainerKeyOf(const X509* cert);

}  // namespace csp

}  // namespace qxa
