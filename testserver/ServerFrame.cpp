#include "testserver/ServerFrame.h"

#include "crypto/Checksum.h"
#include "crypto/SharedGostCipher.h"

namespace qxa {

namespace testserver {

std::vector<uint8_t> BuildServerFrame(uint8_t flags, uint8_t code, const uint8_t* body, uint32_t length,
                                      const FrameKeys& keys, const FrameDamage& damage) {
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
