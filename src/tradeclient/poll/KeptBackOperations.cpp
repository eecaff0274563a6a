/*
 * Holds operations in a queue by security id; a replay splits it into those to run and those to
 * keep, preserving order in both.
 */
#include "tradeclient/poll/KeptBackOperations.h"

#include <utility>

namespace qxa {

bool CKeptBackOperations::Keep(uint16_t secid, Operation operation) {
    if (m_kept.size() >= kCapacity) return false;
    m_kept.push_back({secid, std::move(operation)});
    return true;
}

size_t CKeptBackOperations::Replay(const std::function<bool(uint16_t)>& held) {
    // Taken out first: an operation may keep itself back again.
    std::deque<Kept> waiting;
    waiting.swap(m_kept);
    std::deque<Kept> ready;
    for (Kept& k : waiting) {
        if (held(k.secid)) {
            ready.push_back(std::move(k));
        } else {
            m_kept.push_back(std::move(k));
        }
    }
    // Running starts after the split, so an operation that calls Keep lands behind those still
    // waiting.
    for (Kept& k : ready) k.operation();
    return ready.size();
}

}  // namespace qxa
