#pragma once
// A family of symmetric ciphers behind one interface, made by a numeric id:
// a pass-through copy cipher, six GOST 28147-89 members and AES in counter
// mode. Every call encrypts a whole message: its keystream starts again from
// the IV (synchro) of the last SetKey. Each object is used by one thread.
#include <cstdint>
#include <memory>

#include "crypto/Gost28147.h"

namespace qxa {

namespace crypto {

class ICipher {
public:
    virtual ~ICipher() = default;
    // Key (normalised to the key size) and IV; null keeps either.
    virtual bool SetKey(const uint8_t* key, int64_t keyLength, const uint8_t* iv) = 0;
    // in and out may be the same buffer; exactly `length` bytes are written.
    virtual bool Encrypt(const uint8_t* in, int64_t length, uint8_t* out) = 0;
    virtual bool Decrypt(const uint8_t* in, int64_t length, uint8_t* out) = 0;
    virtual uint64_t BlockSize() const = 0;
    virtual bool IsValid() const = 0;
    virtual int64_t KeySize() const = 0;
    // Writes KeySize() bytes.
    virtual bool GetKey(uint8_t* out) const = 0;
    // The member's cipher context, or null.
    virtual void* Context() = 0;
    virtual std::unique_ptr<ICipher> Clone() const = 0;
};

// Id: 0 copy; 1 GOST gamma without substitution; 2 CFB without substitution;
// 3/4 gamma/CFB with S-box set 3; 5/6 with set 1; 7/8 with set 2; 9/10/11 AES
// 128/192/256 (the processor's AES instructions when present); 0x6709..0x670B
// AES on the portable route; 0x6909..0x690B AES on the AES instructions (null
// without them); 0x6B09 AES-128 on the SSSE3 route (null without SSSE3).
// Any other id: null.
std::unique_ptr<ICipher> CreateCipher(uint32_t id);

class CopyCipher final : public ICipher {
public:
    ~CopyCipher() override { m_keyWord = -1; }
    bool SetKey(const uint8_t*, int64_t, const uint8_t*) override {
        m_keyWord = 17;
        return true;
    }
    bool Encrypt(const uint8_t* in, int64_t length, uint8_t* out) override;
    bool Decrypt(const uint8_t* in, int64_t length, uint8_t* out) override;
    uint64_t BlockSize() const override { return 1; }
    bool IsValid() const override { return true; }
    int64_t KeySize() const override { return 4; }
    bool GetKey(uint8_t* out) const override;
    void* Context() override { return &m_keyWord; }
    std::unique_ptr<ICipher> Clone() const override;

    uint32_t EncryptCalls() const { return m_encryptCalls; }
    uint32_t DecryptCalls() const { return m_decryptCalls; }
    uint64_t BytesEncrypted() const { return m_bytesEncrypted; }
    uint64_t BytesDecrypted() const { return m_bytesDecrypted; }

private:
    int32_t m_keyWord = 0;
    uint32_t m_encryptCalls = 0;
    uint32_t m_decryptCalls = 0;
    uint64_t m_bytesEncrypted = 0;
    uint64_t m_bytesDecrypted = 0;
};

class GostCipherCommon : public ICipher {
public:
    uint64_t BlockSize() const override { return 8; }
    bool IsValid() const override { return true; }
    int64_t KeySize() const override { return 32; }
};

class GostCipherNoSubst : public GostCipherCommon {
public:
    ~GostCipherNoSubst() override;
    bool SetKey(const uint8_t* key, int64_t keyLength, const uint8_t* iv) override;
    bool GetKey(uint8_t* out) const override;
    void* Context() override { return &m_ctx; }

protected:
    GostKey m_ctx;
};

class GostCipherChild final : public GostCipherNoSubst {  // gamma without substitution
public:
    bool Encrypt(const uint8_t* in, int64_t length, uint8_t* out) override;
    bool Decrypt(const uint8_t* in, int64_t length, uint8_t* out) override { return Encrypt(in, length, out); }
    std::unique_ptr<ICipher> Clone() const override;
};

class GostCipherChildB final : public GostCipherNoSubst {  // CFB without substitution
public:
    bool Encrypt(const uint8_t* in, int64_t length, uint8_t* out) override;
    bool Decrypt(const uint8_t* in, int64_t length, uint8_t* out) override;
    std::unique_ptr<ICipher> Clone() const override;
};

class GostCipherSubst : public GostCipherCommon {
public:
    // S-box choice: 0 none (tables left for a copy), 1, 2 or 3.
    explicit GostCipherSubst(int sbox) { m_ctx.SetSBox(sbox); }
    // A caller's S-box in compact form (128 bytes).
    explicit GostCipherSubst(const uint8_t* compactSBox) { m_ctx.SetSBox(compactSBox); }
    bool SetKey(const uint8_t* key, int64_t keyLength, const uint8_t* iv) override;
    bool GetKey(uint8_t* out) const override;
    void* Context() override { return &m_ctx; }

protected:
    Gost28147 m_ctx;
};

class GostCipherGamma final : public GostCipherSubst {
public:
    using GostCipherSubst::GostCipherSubst;
    bool Encrypt(const uint8_t* in, int64_t length, uint8_t* out) override;
    bool Decrypt(const uint8_t* in, int64_t length, uint8_t* out) override { return Encrypt(in, length, out); }
    std::unique_ptr<ICipher> Clone() const override;
};

class GostCipherGammaB final : public GostCipherSubst {
public:
    using GostCipherSubst::GostCipherSubst;
    bool Encrypt(const uint8_t* in, int64_t length, uint8_t* out) override;
    bool Decrypt(const uint8_t* in, int64_t length, uint8_t* out) override;
    std::unique_ptr<ICipher> Clone() const override;
};

// AES-CTR. The counter block is one little-endian 128-bit number stepped by one
// per 16-byte block, whatever the route; the block cipher is OpenSSL's AES.
class AesCtrBase : public ICipher {
public:
    enum class Route { Portable, Ssse3, AesNi };

    AesCtrBase(int keyBytes, Route route);
    AesCtrBase(const AesCtrBase& other);
    AesCtrBase& operator=(const AesCtrBase&) = delete;
    ~AesCtrBase() override;

    bool SetKey(const uint8_t* key, int64_t keyLength, const uint8_t* iv) override;
    bool Encrypt(const uint8_t* in, int64_t length, uint8_t* out) override;
    bool Decrypt(const uint8_t* in, int64_t length, uint8_t* out) override { return Encrypt(in, length, out); }
    uint64_t BlockSize() const override { return 16; }
    bool IsValid() const override { return true; }
    int64_t KeySize() const override { return m_keyBytes; }
    bool GetKey(uint8_t* out) const override;
    void* Context() override { return nullptr; }

    Route GetRoute() const { return m_route; }

    // Reads a key size given in bytes or bits: 32/256, 24/192, else 16.
    static int KeyBytesFromSize(int size);

private:
    bool Schedule();

    int m_keyBytes;
    Route m_route;
    bool m_keyed = false;
    uint8_t m_key[32]{};
    uint8_t m_iv[16]{};
    struct EvpCtx;
    std::unique_ptr<EvpCtx> m_evp;
};

class AesCtrCipher final : public AesCtrBase {
public:
    // 127/191/255 force the portable route for 128/192/256 bits; otherwise a
    // 16-byte key takes the SSSE3 route when the processor has it.
    explicit AesCtrCipher(int size);
    std::unique_ptr<ICipher> Clone() const override { return std::make_unique<AesCtrCipher>(*this); }
};

class IntelAesCtrCipher final : public AesCtrBase {
public:
    explicit IntelAesCtrCipher(int size) : AesCtrBase(KeyBytesFromSize(size), Route::AesNi) {}
    std::unique_ptr<ICipher> Clone() const override { return std::make_unique<IntelAesCtrCipher>(*this); }
};

bool CpuHasAesNi();
bool CpuHasSsse3();

}  // namespace crypto

}  // namespace qxa
