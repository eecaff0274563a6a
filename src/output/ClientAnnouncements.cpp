/*
 * Writes the messages about clients and the unions they belong to, and starts the periodic pushes
 * that depend on them. Each client's move between unions goes through ClientUnions, which updates
 * the shared counts and returns how many clients the two unions now have; a union is announced
 * when its first client joins and removed when its last one leaves. Until the snapshot is complete
 * the moves are only counted. The batch that completes it announces all counted unions at its end,
 * and later batches announce single moves.
 */
#include "output/ClientAnnouncements.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cache/events/MainData.h"
#include "cache/ops/ClientOps.h"
#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"
#include "output/ClientMessages.h"
#include "output/ClientUnions.h"
#include "output/GuardedRun.h"
#include "output/OutputHost.h"

namespace qxa {

namespace {

// The union's code in the cache's table; empty for a union it does not hold.
std::string UnionCode(const CacheStores& s, uint32_t unionId) {
    const CUnionRecord* record = s.unions.FindRecord(unionId);
    return record ? std::string(record->Code()) : std::string();
}

// For callers outside a Read; code already inside one uses the overload above.
std::string UnionCode(const CTSCache& cache, uint32_t unionId) {
    return cache.Read([&](const CacheStores& s) { return UnionCode(s, unionId); });
}

void PushUnion(IOutputHost& host, std::string_view code, bool remove) {
    host.PushCallbackMessage(ClientMessage(UnionXml(code, remove), kUnionMessageKind));
}

void SendClient(const AccountOutput& out, uint32_t clientId) {
    std::optional<CClient> client;
    std::optional<std::string> unionCode;
    // Client and union code are taken in one Read, so that they belong to the same state of the
    // cache.
    out.cache.Read([&](const CacheStores& s) {
        client = s.clients.GetClient(clientId);
        unionCode = GetClientUnion(s, clientId, false);
    });
    // A change of a client the cache does not hold has nothing to show.
    if (!client) return;
    std::string text = WriteClientXml(*client, unionCode);
    // This only notes the id; the positions themselves are written by a later block of the batch,
    // after the client message.
    out.host.Accounts().ReportPositions(clientId);
    out.host.PushCallbackMessage(ClientMessage(std::move(text), kClientMessageKind));
}

// The announcements a move of one client between unions makes; `leftCode` names
// the union left when the caller knows its code, else the cache's table does.
void AnnounceMove(const AccountOutput& out, const ClientUnions::Move& move, bool announcing,
                  const std::optional<std::string>& leftCode = std::nullopt) {
    // The counts have been changed by the caller already, so returning here holds back the
    // messages but loses no move.
    if (!announcing) return;
    // Id 0 stands for no union. If a client leaves union 5 as its last member and becomes the
    // third in union 7, leftCount is 0 and joinedCount is 3: the removal of 5 is pushed and
    // nothing is said about 7.
    if (move.left != 0 && move.leftCount == 0)
        PushUnion(out.host, leftCode ? *leftCode : UnionCode(out.cache, move.left), true);
    if (move.joined != 0 && move.joinedCount == 1) PushUnion(out.host, UnionCode(out.cache, move.joined), false);
}

void CountNewClient(const AccountOutput& out, IdRefCounter* counts, uint32_t clientId, bool announcing) {
    const std::optional<CClient> client =
        out.cache.Read([&](const CacheStores& s) { return s.clients.GetClient(clientId); });
    if (!client) return;
    if (counts) {
        const ClientUnions::Move move = out.unions.MoveClient(*counts, clientId, client->m_unionId);
        AnnounceMove(out, move, announcing);
        // The same test that announces the union starts its push, so this happens with the union's
        // first client.
        if (announcing && move.joined != 0 && move.joinedCount == 1 &&
            out.host.Accounts().GetUnitedLimitsPushPeriod() != 0)
            out.host.Accounts().ScheduleUnitedLimits(move.joined);
    }
    // Only the new client: the pushes of the union clients before it are running already.
    if (announcing && client->m_unionId != 0 && out.host.Accounts().GetPositionsPushPeriod() != 0)
        out.host.Accounts().ScheduleClientPositions(*client);
}

}  // namespace

// False for the batch that ends the snapshot too, because SendUnionsAtBatchEnd then announces
// every counted union, and a union announced here as well would reach the client twice.
bool IsAnnouncingAllowed(const IOutputHost& host, uint32_t snapshotCompleted) {
    return host.IsReady() && snapshotCompleted == 0;
}

void SendClients(const AccountOutput& out, const CMainData& batch, uint32_t snapshotCompleted) {
    for (const auto& [clientId, mark] : batch.m_ClientMarks) {
        // Client messages do not wait for announcing to be allowed; only the union announcements
        // and the schedules do.
        if ((mark & (kClientNew | kClientChanged)) == 0) continue;
        // A plain copy, since before C++20 a lambda cannot capture a structured binding.
        const uint32_t id = clientId;
        RunGuarded(out.host, out.blockName, out.blockLine, [&] { SendClient(out, id); });
    }
    const bool announcing = IsAnnouncingAllowed(out.host, snapshotCompleted);
    IdRefCounter* counts = out.host.Accounts().UnionCounts();
    ForEachGuarded(out.host, out.blockName, out.blockLine, batch.m_NewClientIds,
                   [&](uint32_t clientId) { CountNewClient(out, counts, clientId, announcing); });
    if (!counts) return;
    // Runs after the new clients have been counted. Without counts there is nothing to move, and
    // the function has already returned.
    ForEachGuarded(out.host, out.blockName, out.blockLine, batch.m_UnionChanges, [&](const auto& entry) {
        const auto& [clientId, change] = entry;
        const ClientUnions::Move move = out.unions.MoveClient(*counts, clientId, change.newUnion);
        // The union left is named as it was before the change.
        std::optional<std::string> leftCode;
        // The old code fits only if the union the counts had for the client is the one the change
        // names; otherwise the code is looked up in the cache.
        if (move.left != 0 && move.left == change.oldUnion) leftCode = std::string(FixedCharsView(change.oldUnionCode));
        AnnounceMove(out, move, announcing, leftCode);
    });
}

void SendRemovedClients(const AccountOutput& out, const CMainData& batch, uint32_t snapshotCompleted) {
    // All client removals go out before any union removal that follows from them, and they are
    // sent even when no counts are kept.
    ForEachGuarded(out.host, out.blockName, out.blockLine, batch.m_DeletedClients, [&](const CDeletedClient& c) {
        out.host.PushCallbackMessage(ClientMessage(ClientRemovedXml(FixedCharsView(c.code)), kClientMessageKind));
    });
    IdRefCounter* counts = out.host.Accounts().UnionCounts();
    if (!counts) return;
    const bool announcing = IsAnnouncingAllowed(out.host, snapshotCompleted);
    ForEachGuarded(out.host, out.blockName, out.blockLine, batch.m_DeletedClients, [&](const CDeletedClient& c) {
        // Moving a client to union 0 takes it out of its union, which is removed if this was the
        // last member.
        AnnounceMove(out, out.unions.MoveClient(*counts, c.id, 0), announcing);
    });
}

// An ordinary batch only sends the united limits of the unions its orders and trades touched. The
// batch that ends the snapshot announces all unions and starts the pushes held back until then.
void SendUnionsAtBatchEnd(const AccountOutput& out, uint32_t snapshotCompleted) {
    IOutputHost& host = out.host;
    if (!host.IsReady()) return;
    const bool limits = host.Accounts().GetUnitedLimitsPushPeriod() != 0;
    if (snapshotCompleted == 0) {
        if (!limits) return;
        for (const uint32_t unionId : host.Accounts().TouchedUnions()) host.Accounts().PostUnitedPositions(unionId);
        return;
    }
    if (IdRefCounter* counts = host.Accounts().UnionCounts()) {
        std::vector<std::pair<uint32_t, std::string>> unions;
        for (const uint32_t unionId : counts->GetIds()) unions.emplace_back(unionId, std::string());
        // One Read fills in all the codes, so that no message is pushed while the cache is held.
        out.cache.Read([&](const CacheStores& s) {
            for (auto& [unionId, code] : unions) code = UnionCode(s, unionId);
        });
        ForEachGuarded(host, out.blockName, out.blockLine, unions, [&](const std::pair<uint32_t, std::string>& u) {
            PushUnion(host, u.second, false);
            if (!limits) return;
            // Both calls are needed: the first sends the limits now, while the schedule sends its
            // first only after one period.
            host.Accounts().PostUnitedPositions(u.first);
            host.Accounts().ScheduleUnitedLimits(u.first);
        });
    }
    // Reached also when no union counts are kept, as the position pushes depend only on their own
    // period.
    if (host.Accounts().GetPositionsPushPeriod() == 0) return;
    const std::vector<CClient> clients =
        out.cache.Read([](const CacheStores& s) { return s.clients.GetClientList(false); });
    ForEachGuarded(host, out.blockName, out.blockLine, clients, [&](const CClient& client) {
        // Clients without a union get no periodic push, the same rule CountNewClient applies to a
        // new client.
        if (client.m_unionId != 0) host.Accounts().ScheduleClientPositions(client);
    });
}

}  // namespace qxa
