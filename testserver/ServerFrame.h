#pragma once
// The server's side of the packet frame: a reply header over a body written
// with the client's own field writers, in the server's cipher direction
// (requests arrive in gamma mode, replies leave in cipher-feedback mode).
#include <cstdint>
#include <vector>

namespace qxa {

class CCryptoContext;

namespace testserver {

// Reply flags: low bits 2 answer a request, 3 say BYE; bit 7 sends the body
// as it is (only the header enciphered).
inline constexpr uint8_t kReplyFlags = 2;
inline constexpr uint8_t kByeFlags = 3;
inline constexpr uint8_t kPlainBodyFlag = 0x80;

// Damage done on request, so that each client check can be provoked.
struct FrameDamage {
    bool headerCrc = false;   // header checksum off by one
    bool bodyCrc = false;     // body checksum off by one
    bool overLong = false;    // length field 65521
    uint32_t extraBytes = 0;  // bytes after the announced body
};

struct FrameKeys {
    uint32_t mode = 0;  // 0 none, 1 gamma, 2 cipher feedback
    const uint8_t* synchro = nullptr;
    const uint8_t* key = nullptr;
    // A provider's session: it enciphers header and body instead of the built-in cipher.
    CCryptoContext* context = nullptr;
    // With a provider's session whose headers have a key of their own (kind 5):
    // the 8 header bytes go through the built-in cipher with these, in `mode`.
    const uint8_t* headerSynchro = nullptr;
    const uint8_t* headerKey = nullptr;
};

// The whole packet as it goes on the wire.
std::vector<uint8_t> BuildServerFrame(uint8_t flags, uint8_t code, const uint8_t* body, uint32_t length,
                                      const FrameKeys& keys, const FrameDamage& damage = {});

}  // namespace testserver

}  // namespace qxa
