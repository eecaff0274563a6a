#pragma once
// One exchange of a request family on the lock the caller holds: the body is
// written afresh, sent with the session time-out, and a result the request's
// rule does not take as an answer is a failure like an unreadable reply.
// Every failure is logged with its text (and, unless the exchange carries a
// secret, the stream's trace) and thrown as that text.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "tradeclient/session/GatedRun.h"
#include "tradeclient/session/RequestRoom.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

// Whether a failure of the exchange writes the stream's trace: never for one
// whose body or reply holds a password or its digest.
enum class Trace : uint8_t { With, Without };

// Logs the text (with the stream's trace when asked) and throws it.
[[noreturn]] inline void FailExchange(CTSClient& session, const char* text, Trace trace)
    QXA_REQUIRES(session.GetLock()) {
    if (trace == Trace::With) session.Fail(text, true);
    session.LogLine() << text;
    session.Log().flush();
    throw std::runtime_error(text);
}

// Writes the body with `write(stream)` (false: `sendFailed`; or the text it
// returns, nullptr when all was written), runs the
// executor and returns its result, an answer under `rule` (otherwise "<name>
// request failed"). The reply is then at the stream's cursor.
template <typename Write>
int32_t RunExchange(CTSClient& session, const RequestRule& rule, uint32_t code, const char* name,
                    const char* sendFailed, Write&& write, Trace trace = Trace::With) QXA_REQUIRES(session.GetLock()) {
    CSocketStream& stream = session.Stream();
    stream.Reset(true);
    if constexpr (std::is_same_v<decltype(write(stream)), bool>) {
        if (!write(stream)) FailExchange(session, sendFailed, trace);
    } else {
        // A body written in steps names the step that did not fit.
        if (const char* failed = write(stream)) FailExchange(session, failed, trace);
    }
    stream.ResetWrite();
    const int32_t result = session.ExecuteRequest(code, name, kSessionTimeout);
    if (!IsAnswer(rule, result)) FailExchange(session, (std::string(name) + " request failed").c_str(), trace);
    return result;
}

// A reply field that could not be read ends the request with `text`.
inline void NeedReply(CTSClient& session, bool read, const char* text, Trace trace = Trace::With)
    QXA_REQUIRES(session.GetLock()) {
    if (!read) FailExchange(session, text, trace);
}

// Sends `entries` in as many requests as the packet size needs, each entry
// written by `writeOne(stream, entry)` in at most `entrySize` bytes. With
// `dataFailed`, a reply that carries data is that failure.
template <typename Entry, typename WriteOne>
void SendInPackets(CTSClient& session, const RequestRule& rule, uint32_t code, const char* name, const char* sendFailed,
                   const std::vector<Entry>& entries, uint32_t entrySize, WriteOne&& writeOne,
                   const char* dataFailed = nullptr) QXA_REQUIRES(session.GetLock()) {
    size_t next = 0;
    while (next < entries.size()) {
        const int32_t result = RunExchange(session, rule, code, name, sendFailed, [&](CSocketStream& s) {
            const size_t first = next;
            while (next < entries.size() && RequestRoom(s, session.Owner().packetSize) >= entrySize) {
                if (!writeOne(s, entries[next])) return false;
                ++next;
            }
            return next > first;
        });
        if (dataFailed && result > 0) FailExchange(session, dataFailed, Trace::With);
    }
}

// What one reply of a list sent in several replies brought.
struct ListPage {
    bool complete = false;  // its end marker came
    size_t fresh = 0;       // records it added
};

inline constexpr uint32_t kMaxReplyPages = 64;

// Asks for reply after reply with `page` until the list's end marker comes;
// a reply that brings nothing new, or kMaxReplyPages replies, end the asking
// too, which the log tells. Whether the end marker came.
template <typename Page>
bool UntilListEnd(CTSClient& session, const char* name, Page&& page) QXA_REQUIRES(session.GetLock()) {
    size_t total = 0;
    for (uint32_t n = 1; n <= kMaxReplyPages; ++n) {
        const ListPage got = page();
        total += got.fresh;
        if (got.complete) return true;
        if (got.fresh == 0) {
            session.LogLine() << name << ": reply " << n << " brought nothing new, " << total << " records kept.";
            session.Log().flush();
            return false;
        }
    }
    session.LogLine() << name << ": no end of the list after " << kMaxReplyPages << " replies, " << total
                      << " records kept.";
    session.Log().flush();
    return false;
}

}  // namespace qxa
