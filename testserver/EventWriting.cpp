#include "testserver/EventWriting.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

EventBytes Written(const std::function<bool(CSocketStream&)>& write) {
    // A stream is a packet's size: one per thread serves event after event (a
    // snapshot may hold a hundred thousand), and a nested call takes a new one.
    thread_local std::unique_ptr<CSocketStream> spare;
    std::unique_ptr<CSocketStream> stream = spare ? std::move(spare) : std::make_unique<CSocketStream>();
    CSocketStream& s = *stream;
    s.Reset(true);
    const bool ok = write(s);
    EventBytes bytes;
    if (ok) {
        s.ResetWrite();
        bytes.assign(s.Body(), s.Body() + s.WrittenSize());
    }
    spare = std::move(stream);
    if (!ok) throw std::length_error("event does not fit a packet");
    return bytes;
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
