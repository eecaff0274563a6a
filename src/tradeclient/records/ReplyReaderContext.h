#pragma once
// The reader context of one reply: built at the first reader that asks for
// it and built again after an event that changed one of its lists, so that
// a snapshot of many securities copies the lists once.
#include <cstdint>
#include <optional>

#include "tradeclient/records/ReaderContext.h"

namespace qxa {

class IEventLoopHost;

class ReplyReaderContext {
public:
    explicit ReplyReaderContext(IEventLoopHost& host) : m_host(host) {}

    // Its log goes to the host's trade log.
    const ReaderContext& Get();
    // An event changed a list the context holds: the next reader takes it anew.
    void ListsChanged() { m_context.reset(); }
    // How many times the context was built for this reply.
    uint32_t Builds() const { return m_builds; }

private:
    IEventLoopHost& m_host;
    std::optional<ReaderContext> m_context;
    uint32_t m_builds = 0;
};

}  // namespace qxa
