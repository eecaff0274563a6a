#pragma once
// What an event reader of a main data reply works with: the reply stream at the
// first byte after the event code (inside the event's size block when it has
// one), the loop's host, the poll's batch and flags, and the reply's reader
// context (ReplyReaderContext.h). A reader reads its event's fields and stores
// what they say; a field it cannot read fails the poll (Fail). Readers are
// registered by code in EventTable.cpp, one header per family.
#include <cstdint>
#include <ostream>
#include <set>
#include <vector>

#include "cache/events/MainData.h"
#include "tradeclient/records/ReplyReaderContext.h"

namespace qxa {

class CConnectionData;
class CSocketStream;
class CTSCache;
class IChangedClientMarks;
class IMainDataSink;

// What the loop and its readers need of the trade client, so that they run on any stream.
class IEventLoopHost {
public:
    virtual ~IEventLoopHost() = default;
    // The trade log's next line (after its prefix).
    virtual std::ostream& LogLine() = 0;
    // The stream's trace on the trade log.
    virtual void DumpTrace() = 0;
    // Event 5: the first snapshot is complete.
    virtual void OnSnapshotAccepted() = 0;
    // Whether the first snapshot has been accepted (by this poll's event 5 or an earlier poll's).
    virtual bool IsSnapshotAccepted() = 0;
    // The cache the readers store into.
    virtual CTSCache& Cache() = 0;
    // The session record: its session date, currency rate pair and server delay.
    virtual CConnectionData& Session() = 0;
    // Event 32's last chunk: the data refresh goes back to its own schedule.
    virtual void ClearRefreshOverride() = 0;
    // Where readers send what goes to the client at once, outside the batch; null without one.
    virtual IMainDataSink* MainDataSink() = 0;
    // The dispatcher's sets of changed clients; null without them.
    virtual IChangedClientMarks* ChangedClientMarks() = 0;
};

// Flags of one poll, all clear at its start.
struct CycleFlags {
    bool snapshotEnd = false;       // event 5
    bool serverGoingDown = false;   // event 20
    bool connectionClosed = false;  // event 21
    bool uploadContinues = false;   // event 32
    // The risk templates are inquired again after the events: flag A when a
    // client category came into use or was mapped (events 2, 18, 98), flag B
    // when a union category did, a union arrived or templates changed (events
    // 2, 18, 103, 104, 105).
    bool templateA = false;
    bool templateB = false;
    bool categoryRefresh = false;      // events 98, 99, 103, 105: the category tables changed
    bool edpRateSeen = false;          // event 110
    uint32_t securitiesReceived = 0;   // events 40 whose size was read
    std::set<uint32_t> droppedNews;    // news items past their bounds: their later parts are skipped
    std::vector<uint8_t> templateIds;  // events 105: every changed template the poll was told of
};

struct CEventContext {
    CSocketStream& stream;
    IEventLoopHost& host;
    CMainData& batch;
    CycleFlags& flags;
    // What the readers check records against, taken once for the reply.
    ReplyReaderContext& readers;
    uint8_t code;

    // Writes the text with the stream's trace to the trade log and throws it.
    [[noreturn]] void Fail(const char* text) const;
};

}  // namespace qxa
