#pragma once
// GOST 28147-89 with the two stream modes the protocol uses: gamma (counter)
// and gamma with feedback (CFB). Each mode runs in place from the synchro held
// in the context and never writes it back, so two runs give the same stream.
//
// Byte order: key word Kj is key bytes 4j..4j+3 little-endian; a data block and
// the synchro are two little-endian words N1 (bytes 0..3) and N2 (bytes 4..7).
// A final block of 1..7 bytes is XORed with the leading bytes of its gamma; no
// byte past the data is touched, and the result is still reported rounded up
// to a multiple of 8.
#include <cstdint>

namespace qxa {

namespace crypto {

// Key and synchro: the whole context of the mode routines without substitution.
struct GostKey {
    uint32_t key[8]{};
    uint32_t synchro[2]{};
};

class Gost28147 {
public:
    // 32 bytes of key, 8 of synchro and 1024 of tables.
    static constexpr int32_t kContextSize = 1064;

    Gost28147() = default;
    Gost28147(const Gost28147&) = default;
    Gost28147& operator=(const Gost28147&) = default;
    ~Gost28147() { Wipe(); }

    // Normalises the key to 32 bytes (NormalizeCipherKey) into the key words and
    // copies 8 synchro bytes. A null key or synchro keeps that field; a key the
    // normalisation refuses keeps the key words. Returns 32.
    int32_t SetKey(const uint8_t* key, int32_t keyLength, const uint8_t* synchro) {
        return SetKey(m_key, key, keyLength, synchro);
    }
    // The same on a context without tables.
    static int32_t SetKey(GostKey& ctx, const uint8_t* key, int32_t keyLength, const uint8_t* synchro);

    // 0 keeps the tables and returns 0; 1 (DES rows), 2 (the GOST R 34.11-94
    // test set) and 3 (the protocol's set) load a set and return kContextSize.
    // Another value is treated as 0.
    int32_t SetSBox(int choice);
    // A caller's set in compact form: 128 bytes, rows K8 first, K1 last.
    int32_t SetSBox(const uint8_t* compactSet);

    // Each returns the length rounded up to a multiple of 8, 0 for length <= 0.
    int64_t Gamma(uint8_t* data, int64_t length) const;
    int64_t CfbEncrypt(uint8_t* data, int64_t length) const;
    int64_t CfbDecrypt(uint8_t* data, int64_t length) const;

    // The same modes with the substitution step left out (f(x) = x <<< 11).
    static uint64_t GammaNoSubst(const GostKey& ctx, uint8_t* data, uint64_t length);
    static uint64_t CfbEncryptNoSubst(const GostKey& ctx, uint8_t* data, uint64_t length);
    static uint64_t CfbDecryptNoSubst(const GostKey& ctx, uint8_t* data, uint64_t length);

    // The 32-round encryption cycle on one block (n1, n2), in place.
    void EncryptBlock(uint32_t& n1, uint32_t& n2) const;
    // The 32-round decryption cycle (keys K0..K7 once, then K7..K0 three times).
    void DecryptBlock(uint32_t& n1, uint32_t& n2) const;
    // The 16 rounds of the MAC step (keys K0..K7 twice), no final swap.
    void MacBlock(uint32_t& n1, uint32_t& n2) const;

    // Counter steps of the gamma mode: N3 + C2 mod 2^32, N4 + C1 mod 2^32 - 1.
    static constexpr uint32_t StepN3(uint32_t n3) { return n3 + 0x01010101u; }
    static constexpr uint32_t StepN4(uint32_t n4) {
        const uint32_t s = n4 + 0x01010104u;
        return s < n4 ? s + 1 : s;  // end-around carry
    }

    const GostKey& Key() const { return m_key; }
    GostKey& Key() { return m_key; }
    // Tk substitutes byte k of a word (byte 0 the least significant).
    const uint8_t (&Tables() const)[4][256] { return m_tables; }
    void SetTables(const uint8_t (&tables)[4][256]);

    // Overwrites key and synchro.
    void Wipe();

private:
    void BuildRoundTables();

    GostKey m_key;
    uint8_t m_tables[4][256]{};
    // Substitution and the 11-bit rotation merged per byte position: f(x) is
    // the XOR of four lookups.
    uint32_t m_round[4][256]{};
};

}  // namespace crypto

}  // namespace qxa
