/*
 * Builds the bytes of server events from plain structs and byte vectors. Each event is written
 * field by field on a fresh stream by a writer handed to Written, which copies out the result. The
 * field writes are chained so that the first failure stops the rest and Written throws: a caller
 * gets complete events or an exception. Nothing is kept between calls.
 */
#include "testserver/EventEncoders.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "transport/SocketStream.h"
#include "transport/XMessage.h"

namespace qxa {

namespace testserver {

namespace {

constexpr uint8_t kMessage = 1;
constexpr uint8_t kUpload = 32;
constexpr uint8_t kNews = 53;
constexpr uint8_t kNewsUpload = 54;
constexpr uint8_t kTick = 90;
constexpr uint8_t kSysParams = 91;
// The kind byte after code 54 decides what follows: 2 the item's id alone, 3 all the header
// fields. Both then end with the size word and the bytes.
constexpr uint8_t kNewsBodyOnly = 2;
constexpr uint8_t kNewsHeaderAndBody = 3;
constexpr uint16_t kTickListEnd = 65535;

// The bytes the writer leaves in a stream, with the protocol's own field encoding.
EventBytes Written(const std::function<bool(CSocketStream&)>& write) {
    CSocketStream s;
    s.Reset(true);
    if (!write(s)) throw std::length_error("event does not fit a packet");
    s.ResetWrite();
    return EventBytes(s.Body(), s.Body() + s.WrittenSize());
}

bool WriteHeaderFields(CSocketStream& s, const NewsHeaderEvent& h) {
    return s.WritePacked32(static_cast<int32_t>(h.id)) && s.WritePacked32(h.time) &&
           s.WriteString(16, h.source.c_str()) && s.WriteString(128, h.title.c_str()) && s.WriteByte(h.flags);
}

// The size word shares one packed number between length and flags, so flags must stay out of the
// low 16 bits. Ten bytes as the last part give 0x80000A; an empty body writes the size word alone.
bool WriteBody(CSocketStream& s, const std::vector<uint8_t>& bytes, uint32_t flags) {
    const auto length = static_cast<uint32_t>(bytes.size());
    return s.WritePacked32(static_cast<int32_t>((length & 0xFFFF) | flags)) &&
           (bytes.empty() || s.WriteBytes(length, bytes.data(), false));
}

void Append(EventBytes& to, const EventBytes& more) { to.insert(to.end(), more.begin(), more.end()); }

}  // namespace

EventBytes EncodeServerMessage(const ServerMessageEvent& m) {
    return Written([&](CSocketStream& s) {
        return s.WriteByte(kMessage) && s.WriteByte(m.flags) && s.WriteString(20, m.from.c_str()) &&
               s.WritePacked32(m.time) && s.WriteString(1024, m.text.c_str());
    });
}

EventBytes EncodeNewsHeader(const NewsHeaderEvent& header) {
    return Written([&](CSocketStream& s) { return s.WriteByte(kNews) && WriteHeaderFields(s, header); });
}

EventBytes EncodeNewsBodyPart(uint32_t id, const std::vector<uint8_t>& bytes, uint32_t flags) {
    // Checked before WriteBody masks the length to 16 bits: 65536 bytes would otherwise be
    // announced as 0.
    if (bytes.size() > 0xFFFF) throw std::length_error("a news part holds at most 65535 bytes");
    return Written([&](CSocketStream& s) {
        return s.WriteByte(kNewsUpload) && s.WriteByte(kNewsBodyOnly) && s.WritePacked32(static_cast<int32_t>(id)) &&
               WriteBody(s, bytes, flags);
    });
}

EventBytes EncodeNewsBody(uint32_t id, const std::vector<uint8_t>& body, uint32_t partSize) {
    if (partSize == 0 || partSize > 0xFFFF) throw std::invalid_argument("part size 1 to 65535");
    EventBytes events;
    std::size_t at = 0;
    // Runs at least once, so an empty body still gives one empty part with the last-part flag. 250
    // bytes in parts of 100 give 100, 100 and 50.
    do {
        const std::size_t n = std::min<std::size_t>(partSize, body.size() - at);
        const std::vector<uint8_t> part(body.begin() + static_cast<std::ptrdiff_t>(at),
                                        body.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        // The position has already moved past this part, so the flag falls on the part that
        // reaches the end, also when the body is an exact multiple of partSize.
        Append(events, EncodeNewsBodyPart(id, part, at == body.size() ? kNewsLastPart : 0));
    } while (at < body.size());
    return events;
}

EventBytes EncodeNewsHeaderWithBody(const NewsHeaderEvent& header, const std::vector<uint8_t>& body) {
    if (body.size() > 0xFFFF) throw std::length_error("a news part holds at most 65535 bytes");
    return Written([&](CSocketStream& s) {
        return s.WriteByte(kNewsUpload) && s.WriteByte(kNewsHeaderAndBody) && WriteHeaderFields(s, header) &&
               WriteBody(s, body, kNewsLastPart);
    });
}

// The word is sent as given: the caller must make its low 15 bits match the number of bytes.
EventBytes EncodeUpload(uint16_t word, const std::vector<uint8_t>& bytes) {
    return Written([&](CSocketStream& s) {
        return s.WriteByte(kUpload) && s.WriteWord(word) &&
               (bytes.empty() || s.WriteBytes(static_cast<uint32_t>(bytes.size()), bytes.data(), false));
    });
}

EventBytes EncodeSysParams(const xMessage& parameters) {
    std::vector<uint8_t> packed(parameters.PackedSize());
    if (!parameters.Pack(packed.data(), static_cast<uint32_t>(packed.size())))
        throw std::runtime_error("the container does not pack");
    return Written([&](CSocketStream& s) {
        return s.WriteByte(kSysParams) && s.WritePacked32(static_cast<int32_t>(packed.size())) &&
               s.WriteBytes(static_cast<uint32_t>(packed.size()), packed.data(), false);
    });
}

// All the ticks share one event, so a list too long for a packet throws as a whole.
EventBytes EncodeTicks(const std::vector<TickEvent>& ticks) {
    return Written([&](CSocketStream& s) {
        if (!s.WriteByte(kTick)) return false;
        int64_t tradeNo = 0;
        int32_t time = 0;
        for (const TickEvent& t : ticks) {
            // The subtraction is done unsigned because a signed overflow would be undefined. Both
            // start from 0, so the first tick carries its whole values: trade numbers 1000 and
            // 1003 go out as 1000 and 3.
            const auto tradeNoChange = static_cast<int64_t>(static_cast<uint64_t>(t.tradeNo) - uint64_t(tradeNo));
            const auto timeChange = static_cast<int32_t>(static_cast<uint32_t>(t.time) - uint32_t(time));
            tradeNo = t.tradeNo;
            time = t.time;
            if (!s.WriteWord(t.secid) || !s.WriteWord(t.board) || !s.WritePacked64(tradeNoChange) ||
                !s.WritePacked32(timeChange) || !s.WritePacked32(t.price) || !s.WritePacked32(t.quantity) ||
                !s.WriteChar(t.period) || !s.WriteChar(t.side) || !s.WritePacked32(t.openInterest) ||
                !s.WritePacked32(t.milliseconds))
                return false;
        }
        // The end mark stands where the next secid would, so 65535 cannot serve as a secid.
        return s.WriteWord(kTickListEnd);
    });
}

}  // namespace testserver

}  // namespace qxa
