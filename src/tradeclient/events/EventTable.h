#pragma once
// The server's event codes in a main data reply: the name each one has in the
// log and how the event is framed, which decides whether an event without a
// reader can be stepped over.
#include <cstdint>

namespace qxa {

struct CEventContext;
// Reads one event; a field it cannot read throws (CEventContext::Fail).
using EventReader = void (*)(CEventContext&);

enum class EventFraming : uint8_t {
    None,        // no size: the event's end is known only to its reader
    LoopSize,    // a 2-byte size the loop reads before the reader runs
    OwnSize1,    // a 1-byte size the reader reads itself
    OwnSize2,    // a 2-byte size the reader reads itself
    SecurityId,  // the loop reads the security id, the reader the rest
    Wrapper,     // R_WRAPPER: a 2-byte size bounding the one event after it
};

inline constexpr uint8_t kEventSnapshotEnd = 5;
inline constexpr uint8_t kEventQueueMarker = 17;
inline constexpr uint8_t kEventServerDown = 20;
inline constexpr uint8_t kEventConnectionClosed = 21;
inline constexpr uint8_t kEventClientAsset = 59;
inline constexpr uint8_t kEventIgnored = 62;
inline constexpr uint8_t kEventWrapper = 95;
inline constexpr uint8_t kEventSkip99 = 99;

struct EventInfo {
    const char* name;  // the log's name of the event; empty for unnamed ones
    EventFraming framing;
    bool assigned;                 // the code has a handler in the protocol
    EventReader reader = nullptr;  // none yet: the loop steps over the event where its framing allows
};

const EventInfo& EventInfoOf(uint8_t code);

}  // namespace qxa
