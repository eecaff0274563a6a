#pragma once
// The routing schemes of each routing group, replaced as a whole by each set of
// routing-scheme events. A leaf lock of its own: callers may hold the cache's
// lock, nothing is taken while this one is held.
#include <cstdint>
#include <map>
#include <vector>

#include "model/ReferenceRecords.h"
#include "platform/Mutex.h"

namespace qxa {

using CRoutingSchemeList = std::vector<CRoutingScheme>;

class CRoutingSchemes {
public:
    void Put(uint32_t group, const CRoutingSchemeList& schemes);
    // False when the group has no list.
    bool Get(uint32_t group, CRoutingSchemeList& out) const;
    // The text of a scheme of the group; false, out unchanged, when absent.
    bool FindText(uint32_t group, uint8_t scheme, std::array<char, 13>& out) const;
    // The id of the first scheme of the group with the text (exact); 0 when none.
    uint8_t FindId(uint32_t group, const char* text) const;
    size_t GroupCount() const;
    void Clear();

private:
    mutable platform::Mutex m_mutex;
    std::map<uint32_t, CRoutingSchemeList> m_groups QXA_GUARDED_BY(m_mutex);
};

}  // namespace qxa
