#pragma once
// How the encoders of the server's events lay out their bytes: a body written
// with the protocol's own field encoding, and the code-and-size framing.
#include <cstdint>
#include <functional>

#include "testserver/EventEncoders.h"

namespace qxa {

class CSocketStream;

namespace testserver {

// The bytes the writer leaves in a stream; throws when they do not fit a packet.
EventBytes Written(const std::function<bool(CSocketStream&)>& write);

// The code, a big-endian 2-byte size and the body; throws past 65535 bytes.
EventBytes Sized(uint8_t code, const EventBytes& body);

}  // namespace testserver

}  // namespace qxa
