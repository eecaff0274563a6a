#include "cache/securities/SubscriptionList.h"

#include <algorithm>

namespace qxa {

void CSubscriptionList::Merge(const CUniSec& change) {
    auto it = std::find(m_entries.begin(), m_entries.end(), change);
    if (it == m_entries.end()) {
        if (change.HasChange()) m_entries.push_back(change);
        return;
    }
    // The latest wish per kind wins; a kind the change leaves at 0 keeps the entry's.
    for (const SubscriptionKind kind :
         {SubscriptionKind::Quotations, SubscriptionKind::Quotes, SubscriptionKind::AllTrades}) {
        if (change.Change(kind) != 0) it->Change(kind) = change.Change(kind);
    }
    if (!it->HasChange()) m_entries.erase(it);
}

void CSubscriptionList::DropLast(std::size_t n) {
    m_entries.erase(m_entries.end() - static_cast<std::ptrdiff_t>(std::min(n, m_entries.size())), m_entries.end());
}

}  // namespace qxa
