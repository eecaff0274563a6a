#pragma once
// Runs the event loop of one reply over bytes with a fake host: what it left
// in the batch, the flags, the host's cache and log, the text it threw and how
// often it built the reply's reader context.
#include <memory>
#include <string>
#include <vector>

#include "support/FakeEventHost.h"
#include "tradeclient/LoadTestServer.h"
#include "tradeclient/events/EventDispatch.h"
#include "transport/NetStat.h"
#include "transport/SocketStream.h"

namespace evtest {

using Bytes = std::vector<uint8_t>;

struct EventRun {
    qxa::CSocketStream stream;
    testsupport::FakeEventHost host{stream};
    qxa::CRQStat stat;
    qxa::CMainData batch;
    qxa::CycleFlags flags;
    std::string thrown;
    uint32_t unread = 0;
    uint32_t contextBuilds = 0;  // of the reply's reader context

    std::string Log() const { return host.Log(); }
    bool Logged(const std::string& text) const { return host.Log().find(text) != std::string::npos; }
};

// A run prepared by `prepare` (the host's cache and session) before the events.
template <typename Prepare>
std::unique_ptr<EventRun> RunEvents(const Bytes& body, Prepare prepare) {
    auto run = std::make_unique<EventRun>();
    if (!run->stream.SetExternalData(body.data(), static_cast<uint32_t>(body.size()))) {
        run->thrown = "<too large>";
        return run;
    }
    prepare(*run);
    qxa::CEventLoop loop(run->stream, run->host, run->stat, run->batch);
    try {
        loop.Run();
    } catch (const std::exception& e) {
        run->thrown = e.what();
    }
    run->flags = loop.Flags();
    run->unread = run->stream.GetDataEnd() - run->stream.GetCursor();
    run->contextBuilds = loop.ReaderContextBuilds();
    return run;
}

inline std::unique_ptr<EventRun> RunEvents(const Bytes& body) {
    return RunEvents(body, [](EventRun&) {});
}

inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// R_BOARD: the record's fields after its id, as the start-up list's.
inline Bytes BoardEvent(uint16_t id, const char* code, const char* name) {
    qxa::CSocketStream s;
    s.Reset(true);
    tstest::StartupData::WriteBoard(s, id, 1, code, name, 0, 0, "", 0, 0);
    s.ResetWrite();
    const Bytes record(s.Body(), s.Body() + s.WrittenSize());
    return Join({{52}, record});
}

}  // namespace evtest
