#pragma once
// Position items held back until the first snapshot is accepted, by client:
// then each client's items go out as one positions message and the store
// empties. The batch that completes the snapshot reports every client's
// positions itself, so the output holds nothing back today; what is held
// still goes out once, and never before the snapshot. A leaf lock of its own.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/CallbackQueue.h"
#include "platform/Mutex.h"
#include "platform/ThreadSafety.h"

namespace qxa {

class HeldBackPositions {
public:
    // One item of the client's positions message (a sec_position or money line).
    void Hold(uint32_t client, std::string item);
    // With the snapshot accepted: "<positions>" + each client's items +
    // "</positions>" pushed as kind 5 in client order (a client whose items
    // write nothing sends nothing), then the store empties. Before it, the
    // store is kept. How many messages were pushed.
    std::size_t SendPending(bool snapshotAccepted, const std::function<void(const ClientMessage&)>& push);
    std::size_t Size() const;
    void Clear();

private:
    mutable platform::Mutex m_mutex;
    std::map<uint32_t, std::vector<std::string>> m_items QXA_GUARDED_BY(m_mutex);
};

}  // namespace qxa
