/*
 * Keeps a list of scripted faults and decides, request by request, which one applies. Add and
 * ReplaceSingle append entries, and Take walks them in that order, counting the request against
 * each match but firing one at most. A spent entry is removed. The list is shared between threads,
 * so each method holds m_lock throughout.
 */
#include "testserver/Fault.h"

namespace qxa {

namespace testserver {

void FaultScript::Add(const Fault& fault) {
    if (fault.kind == Misbehaviour::None || fault.times == 0) return;
    platform::MutexLock g(m_lock);
    // Occurrence 2 gives skip 1: the first matching request uses it up and the second fires.
    // Occurrence 0 counts as 1.
    m_entries.push_back({fault, fault.occurrence > 0 ? fault.occurrence - 1 : 0, false});
}

void FaultScript::ReplaceSingle(const Fault& fault) {
    platform::MutexLock g(m_lock);
    m_entries.remove_if([](const Entry& e) { return e.single; });
    if (fault.kind == Misbehaviour::None || fault.times == 0) return;
    m_entries.push_back({fault, fault.occurrence > 0 ? fault.occurrence - 1 : 0, true});
}

void FaultScript::Clear() {
    platform::MutexLock g(m_lock);
    m_entries.clear();
}

FaultHit FaultScript::Take(uint8_t code) {
    platform::MutexLock g(m_lock);
    FaultHit hit;
    bool fired = false;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        Entry& e = *it;
        if (e.fault.code != kAnyCode && e.fault.code != code) {
            ++it;
            continue;
        }
        if (e.skip > 0) {
            --e.skip;
            ++it;
            continue;
        }
        if (fired) {  // due as well: it takes the next matching request
            ++it;
            continue;
        }
        fired = true;
        hit = {e.fault.kind, e.fault.delayMs, e.fault.serverId};
        if (--e.fault.times == 0) {
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    return hit;
}

}  // namespace testserver

}  // namespace qxa
