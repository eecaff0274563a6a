#pragma once
// The two category tables: client category and union category -> {risk
// template id, users}. No lock of its own: the cache holds it under its lock.
#include "cache/stores/KeyCounters.h"

namespace qxa {

struct CCategoryTables {
    CCategoryMap clients;
    CCategoryMap unions;

    void Clear() {
        clients.clear();
        unions.clear();
    }
};

}  // namespace qxa
