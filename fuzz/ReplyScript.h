#pragma once
// The shared shape of the fuzz targets that play main data replies: the input
// is a script of steps {op, length, bytes}; a step whose op has bit 7 ends the
// reply gathered so far, each step adds one event to it. What the output makes
// of a batch is dropped.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "output/OutputHost.h"

namespace fuzzscript {

class DroppingHost final : public qxa::IOutputHost {
public:
    // The messages are not kept: the memory stays flat over a long run.
    void PushCallbackMessage(const qxa::ClientMessage&) override {}
    bool IsReady() const override { return true; }
    void LogException(std::string_view, std::string_view, std::string_view, uint32_t) override {}
};

// Calls add(reply, op, bytes, length) for each step and read(reply) for each
// reply, at most maxReplies of them.
template <class Add, class Read>
void PlayReplies(const uint8_t* data, size_t size, size_t maxReplies, Add add, Read read) {
    std::vector<uint8_t> reply;
    size_t replies = 0;
    size_t at = 0;
    while (at + 2 <= size && replies < maxReplies) {
        const uint8_t op = data[at];
        const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
        if ((op & 0x80) != 0 && !reply.empty()) {
            read(reply);
            reply.clear();
            ++replies;
        }
        add(reply, op, data + at + 2, n);
        at += 2 + n;
    }
    if (!reply.empty() && replies < maxReplies) read(reply);
}

inline void Word(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// The event as it is, or inside a wrapper when the op's bit 3 is set.
inline void AppendMaybeWrapped(std::vector<uint8_t>& reply, uint8_t op, const std::vector<uint8_t>& event) {
    if (op & 8) {
        reply.push_back(95);
        Word(reply, static_cast<uint16_t>(std::min<size_t>(event.size(), 0xFFFF)));
    }
    reply.insert(reply.end(), event.begin(), event.end());
}

}  // namespace fuzzscript
