#pragma once
// How a risk template finds the security of an instrument entry: by market and
// code, the secid or nothing. The cache's lookup takes the cache's lock for
// each call, so it is never called with a risk store's lock held.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace qxa {

class CTSCache;

using SecurityIdLookup = std::function<std::optional<uint16_t>(uint8_t market, std::string_view code)>;

// The cache's securities by market and code (the code cut to 25 characters).
SecurityIdLookup CacheSecurityLookup(const CTSCache& cache);

}  // namespace qxa
