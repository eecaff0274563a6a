/*
 * Folds a subscription change into the first held entry with the same security, board and kind, or
 * appends it when none matches.
 */
#include "cache/securities/PendingCandles.h"

#include <algorithm>

namespace qxa {

bool CPendingCandles::Merge(CPendingCandle item, int32_t& uses) {
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const CPendingCandle& e) {
        return e.secid == item.secid && e.board == item.board && e.kind == item.kind;
    });
    if (it == m_entries.end()) {
        // A position of 3 is stored as -1; -1 and lower values stay as given.
        if (item.position > -1) item.position = -1;
        if (item.change != 0) m_entries.push_back(item);
        uses += item.change;
        return uses == 0;
    }
    if (item.position == 0) {
        it->count += item.count;
        return false;
    }
    if (item.position != -1) return false;
    it->change += item.change;
    uses += it->change;
    const bool zero = uses == 0;
    // A held +1 met by -1 leaves 0.
    if (it->change != 0) {
        it->count = std::max(it->count, item.count);
    } else {
        m_entries.erase(it);
    }
    return zero;
}

}  // namespace qxa
