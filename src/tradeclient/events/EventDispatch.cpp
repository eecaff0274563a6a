#include "tradeclient/events/EventDispatch.h"

#include <stdexcept>
#include <string>

#include "cache/stores/TSCache.h"
#include "tradeclient/events/EventTable.h"
#include "transport/NetStat.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr const char* kInvalidEvent = "RQ_MAIN Invalid Event ID";

// Events decoded by the loop itself; the readers of the others come with their events.
bool HasReader(uint8_t code) {
    switch (code) {
        case kEventSnapshotEnd:
        case kEventQueueMarker:
        case kEventServerDown:
        case kEventConnectionClosed:
        case kEventIgnored:
        case kEventSkip99: return true;
        default: return false;
    }
}

// Reads nothing and finds nothing to inquire.
bool SkipEvent99() { return false; }

}  // namespace

CEventLoop::CEventLoop(CSocketStream& stream, IEventLoopHost& host, CRQStat& stat, CMainData& batch)
    : m_stream(stream), m_host(host), m_stat(stat), m_batch(batch), m_readers(host) {}

void CEventLoop::Run() {
    // Entries the send made after the request was finished leave the write trace.
    m_stream.TraceText(2);
    uint8_t code = 0;
    for (;;) {
        if (code != kEventWrapper) m_position.previous = code;
        // A wrapper's block stays open for the one event after it.
        if (!m_afterWrapper) m_stream.CloseBlock();
        // The event form honours the block end only after a wrapper.
        uint8_t next = m_afterWrapper ? kEventWrapper : 0;
        if (!m_stream.ReadByte(next, true)) break;
        code = next;
        m_position.current = code;
        m_stat.CountCode(code);
        m_afterWrapper = false;
        if (!Handle(code)) break;
    }
}

bool CEventLoop::OpenSize(uint8_t code, bool replace, int width) {
    if (m_stream.OpenBlock(replace, width)) return true;
    m_host.LogLine() << EventInfoOf(code).name << ": incorrect event size";
    m_host.DumpTrace();
    return false;
}

bool CEventLoop::Handle(uint8_t code) {
    const EventInfo& info = EventInfoOf(code);
    if (info.framing == EventFraming::Wrapper) {
        // A size that cannot be read would leave the next event without bounds.
        if (!OpenSize(code, true, 2)) return false;
        if (m_stream.GetCursor() >= m_stream.GetBlockEnd()) {
            // An empty wrapper bounds nothing: the events after it are read on.
            m_stream.CloseBlock();
        } else {
            m_afterWrapper = true;
        }
        return true;
    }
    if (!info.assigned) {
        StepOver(code);
        return true;
    }
    if (info.framing == EventFraming::LoopSize) {
        const bool opened = OpenSize(code, false, 2);
        ++m_position.counter;
        // Without its size the client-asset reader would run unbounded: the reply ends here.
        if (!opened) return code != kEventClientAsset;
        // Size-framed events without a reader yet are stepped over by their size.
        if (info.reader) RunReader(info, code);
        return true;
    }
    if (HasReader(code)) {
        HandleInline(code);
        ++m_position.counter;
        return true;
    }
    // A security event's reader reads the security id before its attribute.
    if (info.reader) {
        RunReader(info, code);
        ++m_position.counter;
        return true;
    }
    if (info.framing == EventFraming::OwnSize1 || info.framing == EventFraming::OwnSize2) {
        // Stepped over by the size its reader would read; the next turn closes the block.
        OpenSize(code, false, info.framing == EventFraming::OwnSize1 ? 1 : 2);
        ++m_position.counter;
        return true;
    }
    // No size tells where this event ends: only a wrapper lets it be stepped over.
    StepOver(code);
    return true;
}

void CEventLoop::StepOver(uint8_t code) {
    if (m_stream.InBlock(true)) {
        m_host.LogLine() << "Unknown event skipped: #" << m_position.counter << ": " << unsigned{code}
                         << ", previous: " << unsigned{m_position.previous} << ".";
        ++m_position.counter;
        return;
    }
    m_host.LogLine() << kInvalidEvent;
    m_host.DumpTrace();
    throw std::runtime_error(kInvalidEvent);
}

void CEventLoop::RunReader(const EventInfo& info, uint8_t code) {
    CEventContext context{m_stream, m_host, m_batch, m_flags, m_readers, code};
    info.reader(context);
}

void CEventLoop::HandleInline(uint8_t code) {
    switch (code) {
        case kEventSnapshotEnd:
            m_flags.snapshotEnd = true;
            m_batch.m_Notices.emplace_back(kEventSnapshotEnd, 0);
            m_host.OnSnapshotAccepted();
            m_host.Cache().Write([](CacheStores& s) { s.session.newSecurityMark = 0; });
            break;
        case kEventQueueMarker: m_batch.m_Notices.emplace_back(kEventQueueMarker, 0); break;
        case kEventServerDown:
            m_flags.serverGoingDown = true;
            m_batch.m_Notices.emplace_back(kEventServerDown, 0);
            break;
        case kEventConnectionClosed:
            m_flags.connectionClosed = true;
            m_batch.m_Notices.emplace_back(kEventConnectionClosed, 0);
            break;
        case kEventSkip99:
            // Its result adds to the flag: an earlier event's request for the template stays.
            m_flags.templateA = m_flags.templateA || SkipEvent99();
            m_flags.categoryRefresh = true;
            break;
        default:  // 62: nothing to read
            break;
    }
}

}  // namespace qxa
