#pragma once
// The event loop of one main data reply: it frames each event by its code,
// runs the event's reader and records in the poll's flags what the follow-ups
// and the hand-over need. Readers of later events plug in here.
#include <cstdint>
#include <ostream>

#include "model/MainData.h"

namespace qxa {

class CSocketStream;
class CRQStat;

// What the loop needs of the trade client, so that it runs on any stream.
class IEventLoopHost {
public:
    virtual ~IEventLoopHost() = default;
    // The trade log's next line (after its prefix).
    virtual std::ostream& LogLine() = 0;
    // The stream's trace on the trade log.
    virtual void DumpTrace() = 0;
    // Event 5: the first snapshot is complete.
    virtual void OnSnapshotAccepted() = 0;
};

// Flags of one poll, all clear at its start.
struct CycleFlags {
    bool snapshotEnd = false;       // event 5
    bool serverGoingDown = false;   // event 20
    bool connectionClosed = false;  // event 21
    bool uploadContinues = false;   // event 32
    bool templateA = false;         // the risk template must be inquired again
    bool templateB = false;
    bool categoryRefresh = false;
    bool edpRateSeen = false;         // event 110
    uint32_t securitiesReceived = 0;  // events 40 whose size was read
};

// Where the loop stands, for the failure log.
struct EventPosition {
    uint32_t counter = 0;  // events handled, wrappers not counted
    uint8_t current = 0;
    uint8_t previous = 0;
};

class CEventLoop {
public:
    CEventLoop(CSocketStream& stream, IEventLoopHost& host, CRQStat& stat, CMainData& batch);

    // Reads the reply's events from the stream's cursor to its data end. A
    // failing reader, or a code that cannot be stepped over, throws.
    void Run();

    const CycleFlags& Flags() const { return m_flags; }
    const EventPosition& Position() const { return m_position; }

private:
    // False when the reading of the reply must end.
    bool Handle(uint8_t code);
    // False when the size could not be read (logged).
    bool OpenSize(uint8_t code, bool replace, int width);
    void HandleInline(uint8_t code);
    void StepOver(uint8_t code);

    CSocketStream& m_stream;
    IEventLoopHost& m_host;
    CRQStat& m_stat;
    CMainData& m_batch;
    CycleFlags m_flags;
    EventPosition m_position;
    bool m_afterWrapper = false;
};

}  // namespace qxa
