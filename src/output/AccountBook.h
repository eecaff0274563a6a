#pragma once
// What the message output needs of the accounts' bookkeeping, which the
// dispatcher keeps for the connection: union counts, position reports, the
// touched unions and the pushes of positions and united limits. A host without
// accounts keeps none: every operation has a default that does nothing.
#include <cstdint>
#include <set>
#include <string_view>

#include "common/Helpers.h"
#include "model/ClientRecord.h"
#include "output/PositionSettings.h"

namespace qxa {

class IAccountBook {
public:
    virtual ~IAccountBook() = default;

    // The clients announced per union for the connection (the periodic pushes of
    // united limits end with a union's count). None: unions are not announced.
    virtual IdRefCounter* UnionCounts() { return nullptr; }
    // The push periods of united limits and of positions, in seconds; 0: none.
    virtual uint64_t GetUnitedLimitsPushPeriod() const { return 0; }
    virtual uint64_t GetPositionsPushPeriod() const { return 0; }
    // The client's positions are to be sent with the next report of positions.
    virtual void ReportPositions(uint32_t clientId) { (void)clientId; }
    // The unions whose orders or trades changed in the batch being written;
    // emptied before each batch.
    virtual std::set<uint32_t> TouchedUnions() const { return {}; }
    virtual void ClearTouchedUnions() {}
    virtual void AddTouchedUnion(uint32_t unionId) { (void)unionId; }
    // The connect parameter autopos: a batch's derivatives orders and trades mark
    // their clients' positions changed, to be asked for again.
    virtual bool IsAutoPositions() const { return false; }
    virtual void MarkPositionsChanged(std::string_view clientCode) { (void)clientCode; }
    // The united limits of the union, sent once, at once.
    virtual void PostUnitedPositions(uint32_t unionId) { (void)unionId; }
    // The periodic push of the union's united limits, first after one period;
    // a union whose push is running is not scheduled again.
    virtual void ScheduleUnitedLimits(uint32_t unionId) { (void)unionId; }
    // The client's positions at once and then periodically; a client whose push
    // is running is not scheduled again.
    virtual void ScheduleClientPositions(const CClient& client) { (void)client; }

    // What the position messages of the connection depend on.
    virtual PositionSettings PositionOptions() const { return {}; }
    // The clients gathered by ReportPositions; the set is left empty.
    virtual std::set<uint32_t> TakePositionReports() { return {}; }
    // Clients wait for their derivatives holdings (GETFORTSPOS); the post asks
    // the WorkUp thread to send them.
    virtual bool HasChangedPositions() const { return false; }
    virtual void PostFortsPositions() {}
    // The holdings of the changed-limits clients are to be asked for once the
    // batch is written: the output itself makes no server request.
    virtual void FlushChangedLimits() {}
};

}  // namespace qxa
