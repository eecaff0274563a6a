/*
 * Empties the sets of changed client codes, asks the trade client for each client's holdings or
 * limits, and pushes the answers as XML messages. The FORTS paths meet in SendFortsPositionsOf,
 * which checks, requests, writes and pushes for one client. The cache and the PositionsPort are
 * passed in, and DispatcherPositions is the port that leads to the dispatcher and its trade
 * client.
 */
#include "dispatcher/PositionDrains.h"

#include <set>
#include <string>
#include <vector>

#include "cache/stores/TSCache.h"
#include "common/Log.h"
#include "dispatcher/ChangedClients.h"
#include "dispatcher/PositionNotices.h"
#include "dispatcher/SrvDsp.h"
#include "output/ClientLimitsMessage.h"
#include "output/FortsPositionsMessage.h"
#include "output/SecPositionElement.h"

namespace qxa {

namespace {

constexpr uint16_t kPositionsKind = 5;
constexpr uint16_t kLimitsKind = 6;
constexpr uint8_t kHoldingsCallerByte = 5;

// Each code of the set, as the cache knows it; a code it does not know writes nothing.
void SendByCodes(const std::set<std::string>& codes, CTSCache& cache, PositionsPort& port) {
    for (const std::string& code : codes) {
        // The lookup ends before the request is made, so the cache is not being read while the
        // answer is awaited.
        const auto client = cache.Read([&](const CacheStores& s) { return s.clients.FindClientByCode(code); });
        if (client) SendFortsPositionsOf(cache, port, *client);
    }
}

}  // namespace

// The client's id goes in twice, as the client asked about and as the caller's value. One request
// covers all securities.
CClientHoldingsRequest HoldingsRequestOf(const CClient& client) {
    CClientHoldingsRequest request;
    request.kind = 0;
    request.clientId = client.m_id;
    request.callerValue = client.m_id;
    request.callerByte = kHoldingsCallerByte;
    request.securityId = CClientHoldingsRequest::kAllSecurities;
    return request;
}

// True only when a message was pushed. A failed check, a missing reply and an empty body all give
// false.
bool SendFortsPositionsOf(CTSCache& cache, PositionsPort& port, const CClient& client) {
    // All three conditions are tested before the request, so a client that fails one costs no call
    // to the server.
    if (!port.IsPositionsEnabled() || !WantsHoldings(client) || !port.CanRequestPositions()) return false;
    const std::optional<CClientHoldings> reply = port.GetClientHoldings(HoldingsRequestOf(client));
    if (!reply) return false;
    const FortsPositionsText text = WriteFortsPositionsXml(cache, client, *reply);
    // Securities the answer named without the cache knowing them: the next poll asks for them.
    AddPendingSecurities(cache, text.unknownSecurities);
    // Tested after the unknown securities are recorded, so they are asked for even when this
    // answer produces no message.
    if (text.body.empty()) return false;
    port.Push(ClientMessage("<positions>" + text.body + "</positions>", kPositionsKind));
    return true;
}

bool WriteFortsPositionsById(CTSCache& cache, PositionsPort& port, uint32_t clientId) {
    const auto client = cache.Read([&](const CacheStores& s) { return s.clients.GetClient(clientId); });
    return client && SendFortsPositionsOf(cache, port, *client);
}

void FortsPositionsByCodeCallback::operator()(const std::string& code) {
    const auto client = m_cache.Read([&](const CacheStores& s) { return s.clients.FindClientByCode(code); });
    // The flag is only ever set, not cleared here, so after several codes it tells whether at
    // least one message was pushed.
    if (client && SendFortsPositionsOf(m_cache, m_port, *client)) m_written = true;
}

void SendFortsPositions(ChangedClients& changed, CTSCache& cache, PositionsPort& port) {
    // Taken out before any request is made, so a code marked while the requests run stays in the
    // set for the next drain.
    std::set<std::string> codes = changed.Positions().TakeAll();
    if (codes.empty()) return;
    // An empty code stands for every client. The codes taken along with it are not visited one by
    // one, as the full list replaces them.
    if (codes.count(std::string())) {
        const auto clients = cache.Read([](const CacheStores& s) { return s.clients.GetClientList(false); });
        if (clients.empty()) {
            // Nothing to send yet: every client's holdings are still wanted.
            changed.Positions().Add(std::string());
            return;
        }
        for (const CClient& client : clients) SendFortsPositionsOf(cache, port, client);
        return;
    }
    SendByCodes(codes, cache, port);
}

// Drains the Limits() set, but what goes out for each code is a positions message of kind 5, not
// the limits message that SendClientLimits writes.
void SendChangedFortsPositions(ChangedClients& changed, CTSCache& cache, PositionsPort& port) {
    SendByCodes(changed.Limits().TakeAll(), cache, port);
}

// An unknown client is reported to the user as an error, while a missing reply is only logged. In
// both cases nothing is pushed.
void SendClientLimits(uint32_t clientId, CTSCache& cache, PositionsPort& port) {
    const auto client = cache.Read([&](const CacheStores& s) { return s.clients.GetClient(clientId); });
    if (!client) {
        port.SendError("Internal error in sendClientLimits(): client " + std::to_string(clientId) + " not found");
        return;
    }
    CClientLimitsRequest request;
    request.clientId = clientId;
    const std::optional<CClientLimits> reply = port.GetClientLimits(request);
    if (!reply) {
        xclog::LogQuietly(xclog::warning, "Client limits response is empty");
        return;
    }
    port.Push(ClientMessage(WriteClientLimitsXml(client->Code(), clientId, *reply), kLimitsKind));
}

bool DispatcherPositions::IsPositionsEnabled() const { return m_dsp.Changed().IsPositionsEnabled(); }

// The qualifier is needed: inside the class the member of the same name hides the free function.
bool DispatcherPositions::CanRequestPositions() { return qxa::CanRequestPositions(m_dsp.TradeClient()); }

std::optional<CClientHoldings> DispatcherPositions::GetClientHoldings(const CClientHoldingsRequest& request) {
    return m_dsp.TradeClient().GetClientHoldings(request);
}

std::optional<CClientLimits> DispatcherPositions::GetClientLimits(const CClientLimitsRequest& request) {
    return m_dsp.TradeClient().GetClientLimits(request);
}

void DispatcherPositions::Push(const ClientMessage& message) { m_dsp.PushCallbackMessage(message); }

void DispatcherPositions::SendError(std::string_view text) { m_dsp.SendError(text); }

}  // namespace qxa
