#include "model/NewsBody.h"

#include <algorithm>
#include <cstddef>

namespace qxa {

bool CNewsBody::Alloc(bool force) {
    if (length == 0) return !data.empty();
    if (!data.empty() && !force) return true;
    data.resize(length);
    return true;
}

bool CNewsBody::Append(const CNewsBody& other) {
    if (other.newsId != newsId || firstFlag || secondFlag || other.length == 0 || other.data.empty()) return false;
    // Only the part's own bytes count, whatever its data vector holds beyond them.
    const std::size_t add = std::min<std::size_t>(other.length, other.data.size());
    // The data are sized to `length` before they grow: that is what the join keeps.
    if (uint64_t{parts} + other.parts > kMaxParts || uint64_t{length} + add > kMaxItemBytes) return false;
    data.resize(length);
    data.insert(data.end(), other.data.begin(), other.data.begin() + static_cast<std::ptrdiff_t>(add));
    length = static_cast<uint32_t>(data.size());
    parts += other.parts;
    firstFlag = other.firstFlag;
    secondFlag = other.secondFlag;
    return true;
}

}  // namespace qxa
