#pragma once
// Which union each announced client is counted under, so that a union's count in
// the host's counter stays the number of its clients: a client counted again
// under the same union is not counted twice, a client moved gives its old union
// back, and a removed client gives back the union it was counted under although
// the cache has forgotten the client by the time its removal is written.
#include <cstdint>
#include <map>

#include "common/Helpers.h"
#include "platform/Mutex.h"
#include "platform/ThreadSafety.h"

namespace qxa {

class ClientUnions {
public:
    // What a move did: the union given back (0: none) with the clients it has
    // left, and the union joined (0: none) with the clients it has now.
    struct Move {
        uint32_t left = 0;
        int32_t leftCount = 0;
        uint32_t joined = 0;
        int32_t joinedCount = 0;
    };

    // The client is counted under `unionId` from now on (0: under none).
    Move MoveClient(IdRefCounter& counts, uint32_t clientId, uint32_t unionId);
    // A new connection counts from nothing; the host's counter is emptied with it.
    void Clear();

private:
    // A leaf lock, released before the counter (a leaf lock of its own) is asked.
    // The batch output's callers take turns under the trade client's lock; this
    // lock lets a new connection empty the map from another thread.
    platform::Mutex m_mutex;
    std::map<uint32_t, uint32_t> m_unionOf QXA_GUARDED_BY(m_mutex);
};

}  // namespace qxa
