/*
 * Applies signed changes to a board's count: a count of 2 with delta -3 gives -1, so the entry is
 * erased and no deficit remains.
 */
#include "model/SecBoardCounters.h"

namespace qxa {

void CSecBoardCounters::Add(std::map<uint16_t, int32_t>& counts, uint16_t board, int32_t delta) {
    if (delta == 0) return;
    auto it = counts.find(board);
    if (it == counts.end()) {
        if (delta >= 1) counts.emplace(board, delta);
        return;
    }
    const int32_t count = it->second + delta;
    if (count < 1) {
        counts.erase(it);
    } else {
        it->second = count;
    }
}

}  // namespace qxa
