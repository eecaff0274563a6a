#include "tradeclient/requests/TemplatePieces.h"

#include <zlib.h>

#include <utility>

namespace qxa {

bool UncompressExact(uint8_t* out, uint32_t& length, const uint8_t* data, uint32_t dataLength) {
    const uLongf wanted = length;
    uLongf produced = length;
    const int result = uncompress(out, &produced, data, dataLength);
    length = static_cast<uint32_t>(produced);
    return result == Z_OK && produced == wanted;
}

CTemplatePieces::Step CTemplatePieces::GiveUp(std::string cause) {
    m_cause = std::move(cause);
    m_compressed.clear();
    m_compressed.shrink_to_fit();
    return Step::kGivenUp;
}

CTemplatePieces::Step CTemplatePieces::Check(const CTemplatePieceHeader& header) {
    if (!m_cause.empty()) return Step::kGivenUp;
    const auto bounded = [](int32_t n) { return n > 0 && n <= kMaxTemplateBytes; };
    if (!m_started) {
        if (!bounded(header.textLength) || !bounded(header.compressedLength)) {
            return GiveUp("announced lengths out of bounds (text " + std::to_string(header.textLength) +
                          ", compressed " + std::to_string(header.compressedLength) + ")");
        }
        m_first = header;
        m_started = true;
        m_compressed.reserve(static_cast<uint32_t>(header.compressedLength));
    } else if (header.kind != m_first.kind) {
        return GiveUp("kind changed between pieces (" + std::to_string(m_first.kind) + " then " +
                      std::to_string(header.kind) + ")");
    }
    const uint32_t left = static_cast<uint32_t>(m_first.compressedLength) - Received();
    if (header.pieceLength <= 0 || static_cast<uint32_t>(header.pieceLength) > left) {
        return GiveUp("piece of " + std::to_string(header.pieceLength) + " bytes at offset " +
                      std::to_string(Received()) + " of " + std::to_string(m_first.compressedLength));
    }
    m_expected = static_cast<uint32_t>(header.pieceLength);
    return Step::kMore;
}

CTemplatePieces::Step CTemplatePieces::Add(const uint8_t* bytes, uint32_t length) {
    if (!m_cause.empty()) return Step::kGivenUp;
    if (length != m_expected || m_expected == 0) return GiveUp("piece not as its header announced");
    m_compressed.insert(m_compressed.end(), bytes, bytes + length);
    m_expected = 0;
    return Received() == static_cast<uint32_t>(m_first.compressedLength) ? Step::kComplete : Step::kMore;
}

std::optional<std::string> CTemplatePieces::Text() {
    if (!m_cause.empty()) return std::nullopt;
    if (!m_started || Received() != static_cast<uint32_t>(m_first.compressedLength)) {
        GiveUp("document incomplete");
        return std::nullopt;
    }
    std::string text(static_cast<uint32_t>(m_first.textLength), '\0');
    uint32_t length = static_cast<uint32_t>(m_first.textLength);
    if (!UncompressExact(reinterpret_cast<uint8_t*>(text.data()), length, m_compressed.data(), Received())) {
        GiveUp("compressed data damaged or not of the announced length (" + std::to_string(m_first.textLength) +
               " announced, " + std::to_string(length) + " produced)");
        return std::nullopt;
    }
    return text;
}

}  // namespace qxa
