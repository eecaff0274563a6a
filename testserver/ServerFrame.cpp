#include "testserver/ServerFrame.h"

#include <algorithm>

#include "crypto/Checksum.h"
#include "crypto/CryptoContext.h"
#include "crypto/SharedGostCipher.h"

namespace qxa {

namespace testserver {

namespace {

// With a provider's session: the body enciphered by it (its length may grow),
// the header's seven bytes with only the checksum's low byte, enciphered apart.
std::vector<uint8_t> BuildProviderFrame(uint8_t flags, uint8_t code, const uint8_t* body, uint32_t length,
                                        const FrameKeys& keys, const FrameDamage& damage) {
    CCryptoContext& context = *keys.context;
    // Room for the session cipher to lengthen the body (64 bytes: kind 5's records).
    std::vector<uint8_t> f(8 + length + 64, 0);
    f[0] = flags;
    f[1] = code;
    uint16_t bodyCrc = crypto::Crc16Ccitt(body, length);
    if (damage.bodyCrc) ++bodyCrc;
    for (uint32_t i = 0; i < length; ++i) f[8 + i] = body[i];
    uint32_t sent = length;
    if (length && !(flags & kPlainBodyFlag) && (!context.session || context.session->encrypt(f.data() + 8, &sent) != 0))
        return {};
    if (sent > 65520) return {};
    f.resize(8 + sent);
    f[2] = static_cast<uint8_t>(sent >> 8);
    f[3] = static_cast<uint8_t>(sent);
    f[4] = static_cast<uint8_t>(bodyCrc >> 8);
    f[5] = static_cast<uint8_t>(bodyCrc);
    uint16_t headerCrc = crypto::Crc16Ccitt(f.data(), 6);
    if (damage.headerCrc) ++headerCrc;
    if (keys.headerKey) {
        // The header under its own key, with the whole checksum.
        f[6] = static_cast<uint8_t>(headerCrc >> 8);
        f[7] = static_cast<uint8_t>(headerCrc);
        crypto::SharedCipherEncrypt(static_cast<int32_t>(keys.mode), f.data(), 8, keys.headerSynchro, keys.headerKey);
        return f;
    }
    f[6] = static_cast<uint8_t>(headerCrc);
    f[7] = 0;
    // The cipher turns the seven bytes into a block of eight, or keeps seven.
    uint8_t header[16] = {};
    std::copy(f.begin(), f.begin() + 7, header);
    uint32_t headerLength = 7;
    if (!context.session || context.session->encrypt(header, &headerLength) != 0 || headerLength > 8) return {};
    std::copy(header, header + headerLength, f.begin());
    return f;
}

}  // namespace

std::vector<uint8_t> BuildServerFrame(uint8_t flags, uint8_t code, const uint8_t* body, uint32_t length,
                                      const FrameKeys& keys, const FrameDamage& damage) {
    if (keys.context) return BuildProviderFrame(flags, code, body, length, keys, damage);
    std::vector<uint8_t> f(8 + length + damage.extraBytes, 0);
    f[0] = flags;
    f[1] = code;
    const uint32_t announced = damage.overLong ? 65521u : length;
    f[2] = static_cast<uint8_t>(announced >> 8);
    f[3] = static_cast<uint8_t>(announced);
    uint16_t bodyCrc = crypto::Crc16Ccitt(body, length);
    if (damage.bodyCrc) ++bodyCrc;
    f[4] = static_cast<uint8_t>(bodyCrc >> 8);
    f[5] = static_cast<uint8_t>(bodyCrc);
    uint16_t headerCrc = crypto::Crc16Ccitt(f.data(), 6);
    if (damage.headerCrc) ++headerCrc;
    f[6] = static_cast<uint8_t>(headerCrc >> 8);
    f[7] = static_cast<uint8_t>(headerCrc);
    for (uint32_t i = 0; i < length; ++i) f[8 + i] = body[i];
    for (uint32_t i = 0; i < damage.extraBytes; ++i) f[8 + length + i] = static_cast<uint8_t>(0xE0 + i);
    if (keys.mode != 0) {
        const auto mode = static_cast<int32_t>(keys.mode);
        crypto::SharedCipherEncrypt(mode, f.data(), 8, keys.synchro, keys.key);
        if (length && !(flags & kPlainBodyFlag))
            crypto::SharedCipherEncrypt(mode, f.data() + 8, length, keys.synchro, keys.key);
    }
    return f;
}

}  // namespace testserver

}  // namespace qxa
