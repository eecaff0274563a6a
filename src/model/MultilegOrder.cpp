/*
 * Counts leading legs: securities 7, 9, none, 4 give 2.
 */
#include "model/MultilegOrder.h"

namespace qxa {

std::size_t LegsInUse(const CMultilegLegs& legs) {
    std::size_t n = 0;
    while (n < legs.size() && legs[n].secId != kNoSecurity) ++n;
    return n;
}

}  // namespace qxa
