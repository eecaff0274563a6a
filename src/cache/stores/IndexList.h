#pragma once
// The index list the server sent last (RQ_INDEX_RTS), kept so that a caller
// asking again soon gets it without a request, and when it came whole.
#include <cstdint>
#include <vector>

#include "model/AccountReplies.h"

namespace qxa {

struct CIndexList {
    std::vector<CIndexRecord> records;
    bool complete = false;     // the last fetch came whole
    uint32_t fetchedTick = 0;  // when it did

    void Clear() {
        records.clear();
        complete = false;
        fetchedTick = 0;
    }
};

}  // namespace qxa
