/*
 * Loads template documents from disk and turns them into the stream and header values a client is
 * sent. LoadTemplateText checks the XML and yields Windows-1251 text; CompressTemplate deflates
 * such text into a TemplateWire. Damage and then the explicit lengths are applied last, to a wire
 * that is correct until then. Loading reports failure through its error string, compression by
 * throwing.
 */
#include "testserver/RiskTemplates.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

#include <pugixml.hpp>

#include "common/TextBoundary.h"

namespace qxa {

namespace testserver {

TemplateWire CompressTemplate(const TemplateDocument& document) {
    const std::string& text = document.text;
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw std::length_error("a template document longer than a length field can announce");
    // compressBound gives the worst case, so compress2 cannot run out of room; it then sets `size`
    // to the real length. Even an empty text yields a non-empty stream, which keeps back() below
    // valid.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    TemplateWire wire;
    wire.bytes.resize(size);
    const int r = compress2(wire.bytes.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
                            static_cast<uLong>(text.size()), Z_DEFAULT_COMPRESSION);
    if (r != Z_OK) throw std::runtime_error("a template document that zlib cannot compress");
    wire.bytes.resize(size);
    wire.kind = document.kind;
    wire.laterKind = document.kind;
    wire.textLength = static_cast<int32_t>(text.size());
    wire.compressedLength = static_cast<int32_t>(wire.bytes.size());
    switch (document.damage) {
        case TemplateDamage::None: break;
        case TemplateDamage::Data:
            // The last byte belongs to the Adler-32 check value: every inflater finds it wrong.
            wire.bytes.back() = static_cast<uint8_t>(~wire.bytes.back());
            break;
        // The cast wraps, so kind 255 is followed by 0 and the two still differ.
        case TemplateDamage::Kind: wire.laterKind = static_cast<uint8_t>(document.kind + 1); break;
        // Only the announcement changes: a stream of 100 bytes is announced as 99 and still
        // carries 100.
        case TemplateDamage::Overrun: wire.compressedLength -= 1; break;
    }
    if (document.textLength) wire.textLength = *document.textLength;
    if (document.compressedLength) wire.compressedLength = *document.compressedLength;
    return wire;
}

bool LoadTemplateText(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "'" + path + "' cannot be read";
        return false;
    }
    const std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "'" + path + "' cannot be read";
        return false;
    }
    pugi::xml_document doc;
    // The parsed tree serves only the checks. The text handed on is converted from the file's own
    // bytes, so its comments and whitespace survive.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
    if (!parsed) {
        error = "'" + path + "' is not well-formed XML: " + parsed.description();
        return false;
    }
    if (std::string_view(doc.document_element().name()) != "template") {
        error = "'" + path + "': the root element must be <template>";
        return false;
    }
    // Comparing counts lets genuine question marks through: a text with one '?' and one unmappable
    // character has one before and two after, and is refused.
    std::string converted = Utf8ToCp1251(utf8);
    // The converter writes '?' for what the code page lacks.
    if (std::count(converted.begin(), converted.end(), '?') != std::count(utf8.begin(), utf8.end(), '?')) {
        error = "'" + path + "' is not representable in Windows-1251";
        return false;
    }
    if (converted.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        error = "'" + path + "' is too long";
        return false;
    }
    // `text` is assigned only after the checks have passed, so a failed load leaves the caller's
    // string as it was.
    text = std::move(converted);
    return true;
}

}  // namespace testserver

}  // namespace qxa
