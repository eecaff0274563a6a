#pragma once
// The derivatives holdings and limits the WorkUp thread asks the server for and
// sends: the clients of the changed-positions set (GETFORTSPOS), those of the
// changed-limits set after a batch, and one client's limits (GETCLIENTLIMITS).
//
// A set is swapped out under its leaf lock and released before the first
// request: a client thread that holds the trade client's lock and marks a
// client changed meanwhile only waits for the swap, never for the requests.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/CallbackQueue.h"
#include "model/ClientHoldings.h"
#include "model/ClientLimits.h"
#include "model/ClientRecord.h"

namespace qxa {

class CSrvDsp;
class CTSCache;
class ChangedClients;

// What the drains need of the session: whether holdings may be asked for, the
// server's answers, and the way to the client.
class PositionsPort {
public:
    virtual ~PositionsPort() = default;
    // Position reports are on.
    virtual bool IsPositionsEnabled() const = 0;
    // The first snapshot is in and the server's rights let positions be asked for.
    virtual bool CanRequestPositions() = 0;
    // The server's answers; none when the request failed.
    virtual std::optional<CClientHoldings> GetClientHoldings(const CClientHoldingsRequest& request) = 0;
    virtual std::optional<CClientLimits> GetClientLimits(const CClientLimitsRequest& request) = 0;
    virtual void Push(const ClientMessage& message) = 0;
    // "<error>text</error>", the text escaped (kind 0).
    virtual void SendError(std::string_view text) = 0;
};

// The holdings request of a client: all its securities, with the money block.
CClientHoldingsRequest HoldingsRequestOf(const CClient& client);

// The derivatives holdings of the client as one positions message (kind 5);
// nothing when reports are off, holdings may not be asked for, the client is of
// kind mct, the request fails or the answer holds nothing to show. True when a
// message went out.
bool SendFortsPositionsOf(CTSCache& cache, PositionsPort& port, const CClient& client);

// SendFortsPositionsOf for the client of the id; false for a client the cache
// does not hold.
bool WriteFortsPositionsById(CTSCache& cache, PositionsPort& port, uint32_t clientId);

// SendFortsPositionsOf for the client of each code it is given (a code the
// cache does not know writes nothing), noting whether any message went out.
class FortsPositionsByCodeCallback {
public:
    FortsPositionsByCodeCallback(CTSCache& cache, PositionsPort& port) : m_cache(cache), m_port(port) {}
    void operator()(const std::string& code);
    bool Written() const { return m_written; }

private:
    CTSCache& m_cache;
    PositionsPort& m_port;
    bool m_written = false;
};

// GETFORTSPOS: the holdings of each client of the changed-positions set, in code
// order; the empty code stands for every client of the cache. When the cache
// holds no client yet, the empty code is kept for the next command.
void SendFortsPositions(ChangedClients& changed, CTSCache& cache, PositionsPort& port);

// After a batch: the holdings of each client of the changed-limits set.
void SendChangedFortsPositions(ChangedClients& changed, CTSCache& cache, PositionsPort& port);

// GETCLIENTLIMITS: the limits message of the client (kind 6); an error message
// for a client the cache does not hold, a warning line when the server gave no
// answer.
void SendClientLimits(uint32_t clientId, CTSCache& cache, PositionsPort& port);

// The dispatcher's session as the drains see it.
class DispatcherPositions final : public PositionsPort {
public:
    explicit DispatcherPositions(CSrvDsp& dsp) : m_dsp(dsp) {}
    bool IsPositionsEnabled() const override;
    bool CanRequestPositions() override;
    std::optional<CClientHoldings> GetClientHoldings(const CClientHoldingsRequest& request) override;
    std::optional<CClientLimits> GetClientLimits(const CClientLimitsRequest& request) override;
    void Push(const ClientMessage& message) override;
    void SendError(std::string_view text) override;

private:
    CSrvDsp& m_dsp;
};

}  // namespace qxa
