#pragma once
// One risk template's compressed document as the server sends it, piece by
// piece, and its decompression. Every length is checked before anything is
// allocated or written: a piece never lands past the announced compressed
// length, and a delivery that cannot be read is given up with its cause.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qxa {

// The most either announced length may be: templates are a few hundred
// kilobytes; a larger figure is a damaged header, not a document.
inline constexpr int32_t kMaxTemplateBytes = 8 * 1024 * 1024;

// zlib's one-shot uncompress into `out` (at least `length` bytes): true only
// when zlib succeeds and produces exactly `length` bytes; `length` receives
// what it produced.
bool UncompressExact(uint8_t* out, uint32_t& length, const uint8_t* data, uint32_t dataLength);

// The header every piece carries.
struct CTemplatePieceHeader {
    uint8_t kind = 0;
    int32_t textLength = 0;        // of the decompressed document
    int32_t compressedLength = 0;  // of the whole compressed document
    int32_t pieceLength = 0;       // bytes that follow
};

class CTemplatePieces {
public:
    enum class Step { kMore, kComplete, kGivenUp };

    // Checks a piece's header against what came before. kMore: the piece's
    // bytes are wanted (Add them); kGivenUp: Cause() says why.
    Step Check(const CTemplatePieceHeader& header);
    // Appends the piece's bytes (exactly the checked piece length).
    Step Add(const uint8_t* bytes, uint32_t length);
    // The offset the next request asks for.
    uint32_t Received() const { return static_cast<uint32_t>(m_compressed.size()); }
    // The document's text once complete; none (Cause() says why) when it does
    // not decompress to the announced length.
    std::optional<std::string> Text();
    const std::string& Cause() const { return m_cause; }

private:
    Step GiveUp(std::string cause);

    bool m_started = false;
    CTemplatePieceHeader m_first;
    uint32_t m_expected = 0;  // the checked piece length
    std::vector<uint8_t> m_compressed;
    std::string m_cause;
};

}  // namespace qxa
