#pragma once
// The clients and unions of a batch's output. A new or changed client gets a
// `client` message and joins the next report of positions; a removed one gets its
// removal. A union is announced when it gains its first client and withdrawn when
// it loses its last, but only once the first snapshot is accepted: until then its
// clients are only counted, and the batch that completes the snapshot announces
// every union counted, in id order, and starts the pushes of united limits and of
// the union clients' positions. A new union client after that gets its own pushes.
//
// Each client, union and removal is written on its own: one that fails is logged
// under the block's name and the others, and the rest of the batch, still go out.
#include <cstdint>
#include <string_view>

namespace qxa {

class CMainData;
class CTSCache;
class ClientUnions;
class IOutputHost;

struct AccountOutput {
    IOutputHost& host;
    const CTSCache& cache;
    ClientUnions& unions;
    std::string_view blockName;  // of the failure lines
    uint32_t blockLine;
};

// Unions are announced and withdrawn as their counts change: the first snapshot
// is accepted and this batch did not complete it.
bool IsAnnouncingAllowed(const IOutputHost& host, uint32_t snapshotCompleted);

// The client messages of new and changed clients in id order, then the unions of
// the new clients and of the clients moved to another union.
void SendClients(const AccountOutput& out, const CMainData& batch, uint32_t snapshotCompleted);
// The removals, then the unions the removed clients leave without a client.
void SendRemovedClients(const AccountOutput& out, const CMainData& batch, uint32_t snapshotCompleted);
// Once the snapshot is accepted: the united limits of the unions the batch
// touched, or, in the batch that completed the snapshot, every counted union and
// the start of the pushes.
void SendUnionsAtBatchEnd(const AccountOutput& out, uint32_t snapshotCompleted);

}  // namespace qxa
