#pragma once
// The routes of each routing scheme (a client record names its scheme), each
// scheme replaced as a whole by its event; a new list of schemes first empties
// them all. No lock of its own: the cache holds it under its lock.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "model/ReferenceRecords.h"

namespace qxa {

using CRoutingSchemeList = std::vector<CRoutingScheme>;

class CRoutingSchemes {
public:
    // The automatic scheme, known to every group.
    static constexpr uint8_t kAutoRouting = 240;

    // Replaces the group's list; always true.
    bool PutRoutingScheme(uint32_t group, const CRoutingSchemeList& schemes);
    // False when the group has no list.
    bool GetRoutingSchemes(uint32_t group, CRoutingSchemeList& out) const;
    // Scheme 240 is "AUTO" in any group; false, out unchanged, for an unknown scheme.
    bool GetGroupRoutingText(uint32_t group, uint8_t scheme, std::array<char, 13>& out) const;
    // "Auto" (exactly) is 240; otherwise the id of the first scheme of the group
    // with the text (exact); 0 when none.
    uint8_t GetGroupRoutingId(uint32_t group, const char* text) const;
    size_t GroupCount() const { return m_groups.size(); }
    // Every scheme in id order, with its entries.
    template <typename Visit>
    void Walk(Visit&& visit) const {
        for (const auto& [group, schemes] : m_groups) visit(group, schemes);
    }
    void Clear() { m_groups.clear(); }

private:
    std::map<uint32_t, CRoutingSchemeList> m_groups;
};

}  // namespace qxa
