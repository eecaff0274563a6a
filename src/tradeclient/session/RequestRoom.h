#pragma once
// How many more body bytes a request may write: the stream's own limit and
// the server's packet size, whichever ends first.
#include <algorithm>
#include <cstdint>

#include "transport/SocketStream.h"

namespace qxa {

inline uint32_t RequestRoom(const CSocketStream& stream, uint32_t packetSize) {
    const uint32_t body = packetSize != 0 ? std::min(packetSize, CSocketStream::kMaxBody) : CSocketStream::kMaxBody;
    const uint32_t end = std::min(stream.GetWriteLimit(), CSocketStream::kBodyStart + body);
    return stream.GetCursor() < end ? end - stream.GetCursor() : 0;
}

}  // namespace qxa
