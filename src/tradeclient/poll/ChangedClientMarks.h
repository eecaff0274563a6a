#pragma once
// What the readers of a poll tell the dispatcher's sets of changed clients. The
// trade client declares it; the dispatcher's output bookkeeping implements it.
// Each mark takes the set's leaf lock only, so the caller holds no cache lock.
#include <cstdint>
#include <string_view>

namespace qxa {

class IChangedClientMarks {
public:
    virtual ~IChangedClientMarks() = default;
    // The connect parameter autopos: money and operations events mark their
    // client's positions or limits for sending again.
    virtual bool IsAutoPositions() const = 0;
    virtual void MarkPositionsChanged(std::string_view clientCode) = 0;
    virtual void MarkLimitsChanged(std::string_view clientCode) = 0;
    // Event 50: the client's security positions changed.
    virtual void MarkDepoChanged(uint32_t clientId) = 0;
};

}  // namespace qxa
