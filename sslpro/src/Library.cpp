// The library's start and end, its texts and the helpers its procedures share.
#include <openssl/crypto.h>
#include <openssl/ssl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Objects.h"

namespace sslpro {

// Reads the whole file. On failure the vector is left empty and wiped, and an empty file counts as
// a failure.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f) return false;
    uint8_t chunk[4096];
    bool ok = true;
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, f);
        if (got == 0) break;
        // Checked before the chunk is added, so the vector never exceeds the limit; a file of
        // exactly kMaxFileSize bytes passes.
        if (bytes.size() + got > kMaxFileSize) {
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // The chunk may hold part of a private key, so it is wiped on the way out of the loop,
    // whichever way that ended.
    OPENSSL_cleanse(chunk, sizeof chunk);
    // fread answers 0 both at the end and on an error; only ferror tells them apart.
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    if (!ok || bytes.empty()) {
        Forget(bytes);
        return false;
    }
    return true;
}

void Forget(std::vector<uint8_t>& bytes) {
    // clear() alone would leave the bytes in memory, and the compiler may drop a plain memset;
    // OPENSSL_cleanse is kept.
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    bytes.clear();
    bytes.shrink_to_fit();
}

bool UsablePath(const char* path) {
    if (!path || !*path) return false;
    return std::strlen(path) <= kMaxPathLength;
}

// Uses malloc because SPRO_FreeString uses free; the two must change together. Null when there is
// no memory.
char* CopyText(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace sslpro

using namespace sslpro;

extern "C" {

int SPRO_Init(void) { return OPENSSL_init_ssl(0, nullptr) == 1 ? 1 : 0; }

void SPRO_Close(void) {}

void SPRO_FreeString(char* text) { std::free(text); }

// Even the fixed texts are copied, so the caller can free each answer in the same way.
char* SPRO_GetErrorString(int error) {
    switch (error) {
        case 0: return CopyText("no error");
        case SPRO_ERROR_SSL: return CopyText("SSL protocol or verification failure");
        case SPRO_ERROR_WANT_READ: return CopyText("more input is needed");
        case SPRO_ERROR_WANT_WRITE: return CopyText("output is waiting to be taken");
        case SPRO_ERROR_SSL_IN_HANDSHAKE: return CopyText("the handshake has not ended");
        case SPRO_ERROR_SYSCALL: return CopyText("no memory or a bad argument");
        case SPRO_ERROR_NONE_HAVE_MORE_DATA: return CopyText("the peer closed the connection");
        case SPRO_ERROR_INVALID_RECORD_FORMAT: return CopyText("invalid record");
        case SPRO_ERROR_CERT_PERIOD: return CopyText("the peer's certificate is not valid now");
        default: return CopyText("unknown error");
    }
}

// The level is in the upper byte: 0x0228 has level 2 and is fatal, 0x0100 has level 1, a warning.
int SPRO_SslIsAlertFatal(int alert) { return ((alert >> 8) & 0xFF) == SSL3_AL_FATAL ? 1 : 0; }

}  // extern "C"
