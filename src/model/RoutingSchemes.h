#pragma once
// The order-routing schemes the server announces: per scheme id its routes,
// each a route id with a code (the text a client's order shows as its venue)
// and a name.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/RWLock.h"
#include "platform/ThreadSafety.h"

namespace qxa {

struct CRoutingEntry {
    uint8_t routeId = 0;
    std::array<char, 13> code{};            // at most 12 characters
    std::array<char, 31> name{};            // at most 30 characters
};

// The route id that means "the server chooses", whatever the scheme.
inline constexpr uint8_t kRouteAuto = 240;
inline constexpr std::string_view kRouteAutoText = "AUTO";

class CRoutingSchemes {
public:
    // Replaces the scheme's routes with a copy of `entries`.
    void Put(uint8_t schemeId, const std::vector<CRoutingEntry>& entries);
    bool Get(uint8_t schemeId, std::vector<CRoutingEntry>& out) const;
    // The first route of the scheme with the route id.
    bool FindRoute(uint8_t schemeId, uint8_t routeId, CRoutingEntry& out) const;
    // The route id of the scheme's first route whose code is `code`; 0 when none.
    uint8_t FindRouteByText(uint8_t schemeId, std::string_view code) const;
    // The text a route shows: "AUTO" for kRouteAuto in any scheme, else the
    // code of the route in the scheme; false when the scheme has no such route.
    bool GetRouteText(uint8_t schemeId, uint8_t routeId, std::string& out) const;
    void Clear();

private:
    // A leaf lock: taken after the cache's lock when the cache calls in, and
    // nothing else is taken while it is held.
    mutable CRWLock m_lock;
    std::map<uint8_t, std::vector<CRoutingEntry>> m_schemes QXA_GUARDED_BY(m_lock);
};

}  // namespace qxa
