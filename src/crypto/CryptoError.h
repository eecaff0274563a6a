#pragma once
// The error record every crypto provider object carries, the result codes of
// the crypto layer and the thread's last system error that a record takes
// when it is given code 0.
//
// Codes: 0 success; 0x20000001..0x20000012 the layer's own; 0x20000013 + n
// (n 0..256) the message-protection library's error n; 0x20000113 + n (n 1..32)
// the SSL library's error n; anything else a system error code
// in the numbering of the platform layer's error texts.
// Texts are Windows-1251.
#include <cstdint>
#include <string_view>

namespace qxa {

namespace QCRYPTO {

inline constexpr uint32_t QC_NO_CONTEXT = 0x20000001;  // no own-key object, provider or session key
inline constexpr uint32_t QC_BAD_KEY_DISK = 0x20000002;
inline constexpr uint32_t QC_CERT_INIT = 0x20000003;
inline constexpr uint32_t QC_CERT_EXPIRED = 0x20000004;
inline constexpr uint32_t QC_BAD_KEY_FILES = 0x20000005;
inline constexpr uint32_t QC_PUBLIC_KEY = 0x20000006;
inline constexpr uint32_t QC_NO_EXCHANGE_KEY = 0x20000007;
inline constexpr uint32_t QC_NOT_INITIALIZED = 0x20000008;
inline constexpr uint32_t QC_BUFFER_TOO_SMALL = 0x20000009;
inline constexpr uint32_t QC_NOT_IMPLEMENTED = 0x2000000A;
inline constexpr uint32_t QC_SSL = 0x2000000B;
inline constexpr uint32_t QC_SSL_NEED_INPUT = 0x2000000C;
inline constexpr uint32_t QC_SSL_HAS_OUTPUT = 0x2000000D;
inline constexpr uint32_t QC_PEER_SERIAL = 0x2000000E;
inline constexpr uint32_t QC_MP_LOAD = 0x2000000F;
inline constexpr uint32_t QC_MP_PROC = 0x20000010;
inline constexpr uint32_t QC_SSL_LOAD = 0x20000011;
inline constexpr uint32_t QC_SSL_PROC = 0x20000012;
inline constexpr uint32_t QC_MP_BASE = 0x20000013;   // + library error 0..256
inline constexpr uint32_t QC_SSL_BASE = 0x20000113;  // + library error 1..32

// System codes the layer and its stand-ins raise.
inline constexpr uint32_t ERROR_CALL_NOT_IMPLEMENTED = 120;
inline constexpr uint32_t ERROR_MORE_DATA = 234;
inline constexpr uint32_t NTE_BAD_DATA = 0x80090005;
inline constexpr uint32_t NTE_BAD_PUBLIC_KEY = 0x80090015;

// The thread's last crypto error code, in the numbering the provider texts use.
uint32_t GetLastError();
void SetLastError(uint32_t code);

// The text of a code as the error record stores it: empty when there is none.
std::string_view ErrorCodeText(uint32_t code);

class cQCError {
public:
    static constexpr std::size_t kNameSize = 64;   // func and what: 63 characters and a zero
    static constexpr std::size_t kTextSize = 256;  // text: 255 and a zero

    cQCError() = default;
    virtual ~cQCError() = default;

    // Records a failure. Code 0 takes the thread's last error. Names longer
    // than 63 characters and texts longer than 255 are cut.
    void set(const char* operation, const char* step, uint32_t code);
    // Forgets the code; the texts stay until the next failure.
    void reset() { code = 0; }

    uint32_t code = 0;
    char func[kNameSize]{};
    char what[kNameSize]{};
    char text[kTextSize]{};
};

}  // namespace QCRYPTO

}  // namespace qxa
