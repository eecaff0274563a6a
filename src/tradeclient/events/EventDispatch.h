#pragma once
// The event loop of one main data reply: it frames each event by its code,
// runs the event's reader and records in the poll's flags what the follow-ups
// and the hand-over need. Readers of later events plug in here.
#include <cstdint>

#include "cache/events/MainData.h"
#include "tradeclient/events/EventReader.h"

namespace qxa {

class CSocketStream;
class CRQStat;
struct EventInfo;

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
    // How many times the reply's reader context was built.
    uint32_t ReaderContextBuilds() const { return m_readers.Builds(); }

private:
    // False when the reading of the reply must end.
    bool Handle(uint8_t code);
    // False when the size could not be read (logged).
    bool OpenSize(uint8_t code, bool replace, int width);
    void HandleInline(uint8_t code);
    void RunReader(const EventInfo& info, uint8_t code);
    void StepOver(uint8_t code);

    CSocketStream& m_stream;
    IEventLoopHost& m_host;
    CRQStat& m_stat;
    CMainData& m_batch;
    CycleFlags m_flags;
    ReplyReaderContext m_readers;
    EventPosition m_position;
    bool m_afterWrapper = false;
};

}  // namespace qxa
