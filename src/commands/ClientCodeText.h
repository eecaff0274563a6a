#pragma once
// A client's code by its id, appended to a text.
#include <cstdint>
#include <string>

namespace qxa {

class CTSCache;

// Appends the code of the client `id`; false, the text unchanged, when the
// cache does not know it.
bool AppendClientCode(const CTSCache& cache, uint32_t id, std::string& text);

}  // namespace qxa
