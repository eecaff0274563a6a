// The key-file reader against files of any shape. Most inputs are turned into
// files that decrypt and match their check value, so that the key blob and the
// certificate behind them are read too; the rest go in as raw bytes.
//   byte 0: header length for raw files, or (with bit 7 of byte 1) the damage offset
//   byte 1: bit 0 raw files; bit 1 the key part also under the export key; bit 7 damage one byte
//   byte 2: where the rest splits into the key part and the certificate part
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "crypto/CspKeys.h"
#include "crypto/KeyFiles.h"
#include "crypto/Sha1.h"

using namespace qxa;

namespace {

const char kKeyId[] = "k1";
const char kPassword[] = "pw";

std::vector<uint8_t> Encrypted(const csp::TripleDesKey& key, const uint8_t* p, std::size_t n) {
    std::vector<uint8_t> out(p, p + n);
    out.resize(n + 8);
    auto length = static_cast<uint32_t>(n);
    if (!key.Encrypt(out.data(), &length, static_cast<uint32_t>(out.size()))) std::abort();
    out.resize(length);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t first = data[0], mode = data[1];
    const uint8_t* rest = data + 3;
    const std::size_t n = size - 3;
    std::vector<uint8_t> header, files;
    if (mode & 1) {
        const std::size_t h = first < n ? first : n;
        header.assign(rest, rest + h);
        files.assign(rest + h, rest + n);
    } else {
        const std::size_t split = n ? data[2] % (n + 1) : 0;
        std::vector<uint8_t> keyPart(rest, rest + split);
        if ((mode & 2) && keyPart.size() > 8) {
            const csp::TripleDesKey ka = csp::DeriveKeyFromTexts(kPassword, kKeyId);
            std::vector<uint8_t> body = Encrypted(ka, keyPart.data() + 8, keyPart.size() - 8);
            keyPart.resize(8);
            keyPart.insert(keyPart.end(), body.begin(), body.end());
        }
        const csp::TripleDesKey kb = csp::DeriveKeyFromTexts(kKeyId, kPassword);
        std::vector<uint8_t> encKey = Encrypted(kb, keyPart.data(), keyPart.size());
        std::vector<uint8_t> encCert = Encrypted(kb, rest + split, n - split);
        crypto::Sha1 h;
        h.Init();
        h.Update(keyPart.data(), keyPart.size());
        h.Update(rest + split, n - split);
        header.resize(20);
        h.Final(header.data());
        const auto c = static_cast<uint32_t>(encCert.size());
        for (int i = 0; i < 4; ++i) header.push_back(static_cast<uint8_t>(c >> (8 * i)));
        files = encKey;
        files.insert(files.end(), encCert.begin(), encCert.end());
        if ((mode & 0x80) && !files.empty()) files[first % files.size()] ^= 0x01;
    }
    csp::KeyFilesOpened r =
        csp::OpenKeyFiles(header.data(), header.size(), files.data(), files.size(), kKeyId, kPassword);
    // Whatever came back is either a failure with nothing in hand or a key.
    if (r.code != 0 && (r.key || !r.certificate.empty())) std::abort();
    if (r.code == 0 && !r.key) std::abort();
    return 0;
}
