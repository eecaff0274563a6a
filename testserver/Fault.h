#pragma once
// Misbehaviours of the test server and the script that selects them per
// request code and occurrence, so that a test can break any point of an
// exchange ("drop the connection on the 2nd RQ_MAIN, after processing it").
#include <cstdint>
#include <list>

#include "platform/Mutex.h"

namespace qxa {

namespace testserver {

enum class Misbehaviour {
    None,
    Close,                 // close the connection instead of replying (the request was processed)
    Delay,                 // reply after a pause
    Bye,                   // answer with the BYE flags and an empty body; the request is not processed
    DamageHeader,          // header checksum wrong
    DamageBody,            // body checksum wrong
    OverLong,              // length field above the largest body
    ExtraBytes,            // bytes after the announced body
    WrongCode,             // reply carries another request code
    DropBeforeProcessing,  // close right after receiving the request; it is not processed
    DropAfterProcessing,   // process the request, then close: its reply is lost
    CutReply,              // process the request, send half of its reply, then close
    Stall,                 // process the request, hold the reply until released or a time
    ReloginOtherServer,    // RQ_RELOGIN answers with another server id
    ReloginNoServerId,     // RQ_RELOGIN answers without a server id
    RepeatReply,           // send the reply, then, once released (as Stall), the same reply again, unasked
    RepeatReplyLate,       // send the reply; its copy leaves, unasked, as the next request arrives, whose
                           // reply is then held until released (or a time, as Stall)
};

inline constexpr int kAnyCode = -1;

// One scripted misbehaviour.
struct Fault {
    Misbehaviour kind = Misbehaviour::None;
    int code = kAnyCode;      // the request code it applies to, or kAnyCode
    uint32_t occurrence = 1;  // the n-th matching request from the Script call on (1: the next one)
    uint32_t times = 1;       // how many matching requests in a row from there
    uint32_t delayMs = 0;     // Delay: the pause; Stall: the longest stall (0: until released)
    int serverId = -1;        // ReloginOtherServer: the id sent (-1: the session's id + 1)
};

// What applies to one request.
struct FaultHit {
    Misbehaviour kind = Misbehaviour::None;
    uint32_t delayMs = 0;
    int serverId = -1;
};

class FaultScript {
public:
    void Add(const Fault& fault);
    // Replaces the fault added by the previous call of this kind (the server's
    // one-shot Misbehave) and leaves the other scripted faults.
    void ReplaceSingle(const Fault& fault);
    void Clear();
    // Counts the request against every matching fault; the first one due fires.
    FaultHit Take(uint8_t code);

private:
    struct Entry {
        Fault fault;
        uint32_t skip = 0;
        bool single = false;
    };
    platform::Mutex m_lock;
    std::list<Entry> m_entries QXA_GUARDED_BY(m_lock);
};

}  // namespace testserver

}  // namespace qxa
