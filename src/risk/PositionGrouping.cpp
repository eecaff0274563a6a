/*
 * Keeps an entry per underlying security with its candidate combinations and settles which of them
 * keep shared legs. AddPosition has to come first, because AssignGroup and AddRemainder drop what
 * they are given when the secid has no entry. MergeOverlaps works on the filled entries and
 * renumbers last, since dropping groups leaves gaps in the numbers.
 */
#include "risk/PositionGrouping.h"

#include <algorithm>
#include <map>

#include "cache/securities/SecurityStore.h"

namespace qxa {

void PositionGrouping::Reset() {
    ClientId = 0;
    Amounts.fill(0);
    Entries.clear();
}

// The pointer leads into the Entries vector, so adding an entry or resetting may invalidate it.
PositionGroupingEntry* PositionGrouping::Find(uint16_t secid) {
    auto it = std::find_if(Entries.begin(), Entries.end(), [secid](const auto& e) { return e.secid == secid; });
    return it == Entries.end() ? nullptr : &*it;
}

const PositionGroupingEntry* PositionGrouping::Find(uint16_t secid) const {
    return const_cast<PositionGrouping*>(this)->Find(secid);
}

void PositionGrouping::AddPosition(uint16_t secid) {
    if (Find(secid) != nullptr) return;
    PositionGroupingEntry entry;
    entry.secid = secid;
    Entries.push_back(std::move(entry));
}

uint32_t PositionGrouping::MaxGroupNumber(uint16_t secid, uint32_t kind) const {
    const PositionGroupingEntry* entry = Find(secid);
    uint32_t number = 0;
    if (entry == nullptr) return number;
    for (const PositionGroup& g : entry->Groups)
        if (g.Kind == kind) number = std::max(number, g.Number);
    return number;
}

void PositionGrouping::AssignGroup(uint16_t secid, PositionGroup group) {
    group.Number = MaxGroupNumber(secid, group.Kind) + 1;
    if (PositionGroupingEntry* entry = Find(secid)) entry->Groups.push_back(std::move(group));
}

void PositionGrouping::AddRemainder(uint16_t secid, std::pair<const CSecurity*, uint32_t> remainder) {
    if (PositionGroupingEntry* entry = Find(secid)) entry->Remainders.push_back(remainder);
}

void PositionGrouping::MergeOverlaps(const CSecurityStore& securities) {
    for (PositionGroupingEntry& e : Entries) {
        std::vector<PositionGroup>& groups = e.Groups;
        // The stable sort keeps groups of equal saving in the order they were assigned, which
        // makes the outcome repeatable.
        std::stable_sort(groups.begin(), groups.end(),
                         [](const PositionGroup& a, const PositionGroup& b) { return a.Saving() > b.Saving(); });
        // Written as i + 1 < size so that an empty list does not wrap the unsigned size; the size
        // is read anew because the loop erases groups.
        for (size_t i = 0; i + 1 < groups.size(); ++i) {
            const int64_t n = groups[i].Count;
            for (size_t j = i + 1; j < groups.size(); ++j) {
                for (const PositionGroupMember& a : groups[i].Members) {
                    if (a.security != nullptr && a.security->m_wSymbol == e.secid) e.Remaining -= n * a.ratio;
                    const auto& later = groups[j].Members;
                    const bool shared = std::any_of(later.begin(), later.end(), [&a](const PositionGroupMember& b) {
                        return b.security == a.security;
                    });
                    // The subtraction is signed and stops at 0: a later count of 2 less 5 gives 0
                    // instead of wrapping to a huge unsigned number.
                    if (shared) groups[j].Count = static_cast<uint32_t>(std::max<int64_t>(groups[j].Count - n, 0));
                }
            }
            // Runs from the back so that an erase does not shift the indexes still to be visited.
            for (size_t j = groups.size(); j-- > i + 1;)
                if (groups[j].Count == 0) groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(j));
        }
        if (e.Remaining != 0) {
            e.Remainders.emplace_back(securities.Get(e.secid), static_cast<uint32_t>(e.Remaining));
            e.Remaining = 0;
        }
    }
    Renumber();
}

void PositionGrouping::Renumber() {
    for (PositionGroupingEntry& e : Entries) {
        // The counters start afresh for each entry: groups of kinds 7, 7, 9 are numbered 1, 2, 1.
        std::map<uint32_t, uint32_t> counters;
        for (PositionGroup& g : e.Groups) g.Number = ++counters[g.Kind];
    }
}

}  // namespace qxa
