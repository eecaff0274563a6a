#include "testserver/EventWriting.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

EventBytes Written(const std::function<bool(CSocketStream&)>& write) {
    auto stream = std::make_unique<CSocketStream>();
    CSocketStream& s = *stream;
    s.Reset(true);
    if (!write(s)) throw std::length_error("event does not fit a packet");
    s.ResetWrite();
    return EventBytes(s.Body(), s.Body() + s.WrittenSize());
}

EventBytes Sized(uint8_t code, const EventBytes& body) {
    if (body.size() > 0xFFFF) throw std::length_error("event body too long");
    EventBytes event(body.size() + 3);
    event[0] = code;
    event[1] = static_cast<uint8_t>(body.size() >> 8);
    event[2] = static_cast<uint8_t>(body.size());
    std::copy(body.begin(), body.end(), event.begin() + 3);
    return event;
}

}  // namespace testserver

}  // namespace qxa
