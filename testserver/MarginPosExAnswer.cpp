#include "testserver/MarginPosExAnswer.h"

#include <cstddef>

namespace qxa::testserver {

namespace {

// The length of a packed 32-bit number starting at `at`: its first byte names
// how many follow.
std::size_t PackedLength(const std::vector<uint8_t>& body, std::size_t at) {
    return at < body.size() ? 1 + (body[at] & 7) : 0;
}

void Word(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

}  // namespace

std::vector<uint8_t> MarginPosExAnswer(const std::vector<uint8_t>& body) {
    // Packed zero is one byte 0: two figures, a word, four figures, five words.
    std::vector<uint8_t> out = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::size_t client = PackedLength(body, 0);
    if (client != 0 && client + 1 <= body.size()) {
        for (std::size_t at = client + 1; at + 2 <= body.size(); at += 2) {
            out.push_back(body[at]);
            out.push_back(body[at + 1]);
            out.insert(out.end(), 7, 0);
        }
    }
    Word(out, 65535);
    return out;
}

}  // namespace qxa::testserver
