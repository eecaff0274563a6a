#pragma once
// The risk templates the test server holds: each a template document, sent as a
// zlib stream (RFC 1950) in pieces. A template can be set to go out damaged, so
// that the client's handling of a bad template has a server to meet.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qxa {

namespace testserver {

// How a template goes out damaged.
enum class TemplateDamage : uint8_t {
    None,
    Data,     // the stream's check value is wrong: decompression fails
    Kind,     // the pieces after the first carry another kind byte
    Overrun,  // the compressed length announced is one byte short of what the pieces carry
};

// A template as the market file or a test gives it.
struct TemplateDocument {
    uint8_t id = 0;    // 1 to 254
    std::string file;  // the file the market file names it by, as written there
    std::string text;  // the document in Windows-1251, as it goes on the wire
    uint8_t kind = 0;  // the kind byte of every piece
    TemplateDamage damage = TemplateDamage::None;
    // Announced instead of the real lengths, to send what the client must refuse.
    std::optional<int32_t> textLength;
    std::optional<int32_t> compressedLength;
};

// A change of a template during the session: the content is replaced and the
// change announced (event 105) in the reply to the `afterPolls`-th poll after
// a snapshot, counted from when the market was set.
struct TemplateChange {
    TemplateDocument document;
    uint32_t afterPolls = 1;
};

inline constexpr uint32_t kDefaultTemplatePiece = 60000;
inline constexpr uint32_t kMaxTemplatePiece = 65000;

struct RiskTemplatesModel {
    uint32_t pieceSize = kDefaultTemplatePiece;  // compressed bytes a reply carries at most
    std::vector<TemplateDocument> templates;
    std::vector<TemplateChange> changes;  // in file order
};

// What the pieces of one template carry: the header values every piece
// announces and the bytes the pieces are cut from.
struct TemplateWire {
    uint8_t kind = 0;       // of the first piece
    uint8_t laterKind = 0;  // of every later piece
    int32_t textLength = 0;
    int32_t compressedLength = 0;
    std::vector<uint8_t> bytes;
};

// The document compressed with zlib, its real lengths announced, then the damage.
TemplateWire CompressTemplate(const TemplateDocument& document);

// Reads a template file (UTF-8) into `text` in Windows-1251. False with `error`
// set when it cannot be read, is not well-formed XML, has another root element
// than `template`, or holds a character the code page lacks.
bool LoadTemplateText(const std::string& path, std::string& text, std::string& error);

}  // namespace testserver

}  // namespace qxa
