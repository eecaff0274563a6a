#pragma once
// The bytes of main data events the client reads inline, for a test to queue
// on MainService::QueueReply: server messages, news headers and bodies (whole
// or in parts), uploads, system parameters and ticks. Each function gives one
// event (or, for a body in parts, one event per part) with its code.
#include <cstdint>
#include <string>
#include <vector>

namespace qxa {

class xMessage;

namespace testserver {

using EventBytes = std::vector<uint8_t>;

struct ServerMessageEvent {
    uint8_t flags = 0;  // 1 or 8: urgent
    std::string from;   // at most 20 characters are sent
    int32_t time = 0;   // a server wall time, or seconds of the day
    std::string text;   // at most 1024 characters are sent
};
EventBytes EncodeServerMessage(const ServerMessageEvent& message);

struct NewsHeaderEvent {
    uint32_t id = 0;
    int32_t time = 0;  // seconds since 1970
    std::string source;  // at most 16 characters are sent
    std::string title;   // at most 128 characters are sent
    uint8_t flags = 0;   // 0x80: the body is packed
};
// Event 53.
EventBytes EncodeNewsHeader(const NewsHeaderEvent& header);

// The size word of a body part: the length in the low 16 bits, the last-part
// flag in bit 23, the closed flag in bit 19.
inline constexpr uint32_t kNewsLastPart = 1u << 23;
inline constexpr uint32_t kNewsClosed = 1u << 19;
// Event 54 with kind 2: one body part of the item `id` with the size word's flags.
EventBytes EncodeNewsBodyPart(uint32_t id, const std::vector<uint8_t>& bytes, uint32_t flags);
// A body in parts of at most partSize bytes (1 to 65535), the last one flagged
// as the last part: one event 54 after the other.
EventBytes EncodeNewsBody(uint32_t id, const std::vector<uint8_t>& body, uint32_t partSize);
// Event 54 with kind 3: a header and its body in one part.
EventBytes EncodeNewsHeaderWithBody(const NewsHeaderEvent& header, const std::vector<uint8_t>& body);

// Event 32: the size word (bit 15 the last chunk, the low 15 bits the length) and the bytes.
EventBytes EncodeUpload(uint16_t word, const std::vector<uint8_t>& bytes);
// Event 91: the container's packed form.
EventBytes EncodeSysParams(const xMessage& parameters);

struct TickEvent {
    uint16_t secid = 0;
    uint16_t board = 0;
    int64_t tradeNo = 0;  // whole values: the encoder sends the changes
    int32_t time = 0;
    int32_t price = 0;
    int32_t quantity = 0;
    char period = 'N';
    char side = 'B';
    int32_t openInterest = 0;
    int32_t milliseconds = 0;
};
// Event 90: the ticks, each trade number and time as the change from the tick before, then the end.
EventBytes EncodeTicks(const std::vector<TickEvent>& ticks);

}  // namespace testserver

}  // namespace qxa
