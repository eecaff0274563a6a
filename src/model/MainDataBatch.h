#pragma once
// The change batch of one main data poll, as far as the poll itself fills it:
// the time the exchange took and the server's notices. The readers of later
// events add their own lists; the message output reads the batch.
#include <cstdint>
#include <vector>

namespace qxa {

// A server notice: the event code in the low byte of the kind (a sub-kind in
// the next byte where the event has one) and the event's value.
struct CEventKindPair {
    uint32_t kind = 0;
    uint32_t value = 0;

    CEventKindPair() = default;
    CEventKindPair(uint32_t k, uint32_t v) : kind(k), value(v) {}
    bool operator==(const CEventKindPair& other) const { return kind == other.kind && value == other.value; }
};

struct CMainData {
    uint32_t m_dwMainTime = 0;              // milliseconds the RQ_MAIN exchange took
    std::vector<CEventKindPair> m_Notices;  // in arrival order
};

}  // namespace qxa
