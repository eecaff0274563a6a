#pragma once
// GOST 28147-89 as the GOST provider kinds use it, over our own cipher, with
// the S-box of id-tc26-gost-28147-param-Z:
//   - the packet cipher of kinds 2 and 6-8: CFB from a vector given per
//     packet, with CryptoPro key meshing every 1024 bytes of gamma. Each
//     packet starts from the working key as it was duplicated: the stream
//     enciphers a body before its header and the peer deciphers them the
//     other way round, so a meshing state carried from one packet to the next
//     would part the two sides after the first KiB;
//   - the packet cipher of kind 3: CBC with PKCS #5 padding, no meshing;
//   - the session key's wrap under an agreed key: the agreed key diversified
//     by an 8-byte UKM, the key in ECB, and a 4-byte MAC of the key.
// Byte order as Gost28147.h: LE words, N1 bytes 0..3, N2 bytes 4..7.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "crypto/Gost28147.h"

namespace qxa {

namespace csp {

inline constexpr std::size_t kGostKeySize = 32;
inline constexpr std::size_t kGostBlockSize = 8;
inline constexpr std::size_t kGostUkmSize = 8;
inline constexpr std::size_t kGostMacSize = 4;
// Bytes of gamma one key serves before it is meshed.
inline constexpr uint32_t kGostMeshingInterval = 1024;

// The S-box in compact form (rows K8 first) and the parameter set's DER OID.
extern const uint8_t kGostParamZ[128];
extern const uint8_t kGostParamZOid[11];

// A GOST 28147-89 key and its vector, wiped when it goes.
class GostKey {
public:
    static std::optional<GostKey> Generate();
    static std::optional<GostKey> FromBytes(const uint8_t* key, std::size_t size);
    GostKey(const GostKey&) = default;
    GostKey& operator=(const GostKey&) = default;
    ~GostKey();

    const uint8_t* KeyBytes() const { return m_key.data(); }
    const std::array<uint8_t, kGostBlockSize>& Iv() const { return m_iv; }
    void SetIv(const uint8_t iv[kGostBlockSize]);

private:
    GostKey() = default;
    std::array<uint8_t, kGostKeySize> m_key{};
    std::array<uint8_t, kGostBlockSize> m_iv{};
};

// The working key of the CFB packet cipher: a duplicate of the session key.
// Every use meshes from the duplicated key afresh.
class GostMeshingCfb {
public:
    explicit GostMeshingCfb(const GostKey& key);
    GostMeshingCfb(const GostMeshingCfb&) = delete;
    GostMeshingCfb& operator=(const GostMeshingCfb&) = delete;
    ~GostMeshingCfb();
    // In place; the length is unchanged.
    void Encrypt(uint8_t* data, std::size_t length, const uint8_t iv[kGostBlockSize]);
    void Decrypt(uint8_t* data, std::size_t length, const uint8_t iv[kGostBlockSize]);

private:
    void Run(bool encrypt, uint8_t* data, std::size_t length, const uint8_t iv[kGostBlockSize]);
    void Mesh(uint32_t& r1, uint32_t& r2);

    std::array<uint8_t, kGostKeySize> m_key{};  // as duplicated
    crypto::Gost28147 m_cipher;
    uint32_t m_count = 0;  // bytes of gamma since the key was set or meshed
};

// CBC with PKCS #5 padding from the key's vector. Encrypt needs room for 1 to
// 8 bytes of padding (false when `capacity` is short); Decrypt is false when
// the length or the padding is not sound.
bool GostCbcEncrypt(const GostKey& key, uint8_t* buffer, uint32_t* length, uint32_t capacity);
bool GostCbcDecrypt(const GostKey& key, uint8_t* buffer, uint32_t* length);

// The agreed key diversified by the UKM (CryptoPro's rule over our S-box).
std::array<uint8_t, kGostKeySize> GostDiversify(const uint8_t kek[kGostKeySize], const uint8_t ukm[kGostUkmSize]);
// The 32-bit MAC (16-round IMIT, the vector as its start value) of whole blocks.
void GostMac(const uint8_t key[kGostKeySize], const uint8_t iv[kGostBlockSize], const uint8_t* data, std::size_t length,
             uint8_t mac[kGostMacSize]);

// The wrapped key: the key encrypted in ECB by the diversified agreed key, and its MAC.
struct GostWrappedKey {
    std::array<uint8_t, kGostUkmSize> ukm{};
    std::array<uint8_t, kGostKeySize> encryptedKey{};
    std::array<uint8_t, kGostMacSize> mac{};
};
GostWrappedKey GostWrap(const uint8_t kek[kGostKeySize], const uint8_t ukm[kGostUkmSize], const GostKey& key);
// None when the MAC does not match (a wrong agreed key or altered bytes).
std::optional<GostKey> GostUnwrap(const uint8_t kek[kGostKeySize], const GostWrappedKey& wrapped);

}  // namespace csp

}  // namespace qxa
