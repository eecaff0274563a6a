#pragma once
// The position events of the server applied to the clients' positions, the
// membership pairs that fold a client's positions into an aggregate's, and the
// position reads of the readers, the output and the commands. They take the
// stores, not the cache: the caller holds the cache's lock (Write for the
// writers, Read for the reads).
//
// A change whose security the cache does not know yet waits in the positions
// table (CAssets) and is applied by ReplayPendingPositions once the security
// has arrived; a change still without its security keeps waiting until the
// cache is cleared.
#include <cstdint>
#include <optional>

#include "cache/positions/Asset.h"
#include "cache/positions/AssetChange.h"
#include "cache/positions/AssetKey.h"
#include "cache/stores/CacheStores.h"

namespace qxa {

// A client asset event: the server's figures (`values`) of the registers and
// the header the change list names, applied to the client's position as the
// difference against its current figures (so a repeated event changes
// nothing). With `fanOut` the same difference reaches every aggregate of the
// client, and a client of account type 3 keeps its own figures. False, nothing
// changed, for an unknown client, an id out of range (a money position named
// by an invalid currency index among them), an empty change list or a register
// above 7 in it (8 is the header); true when applied or, for a security not
// known yet, kept to be applied when it arrives.
bool PutClientAsset(CacheStores& stores, uint32_t client, CAssetId id, const CAsset& values, const CChangeList& changes,
                    bool fanOut);

// The membership pair {client, aggregate}: joining adds the client's positions
// into the aggregate's (creating those it lacks), leaving takes them off those
// it has. False, nothing changed, for an unknown client or aggregate or a
// client paired with itself.
bool PutClientBelongs(CacheStores& stores, uint32_t client, uint32_t aggregate, bool add);

// The operations value of a derivatives position; false, nothing changed, for
// an unknown client or a security not known or not of market 4 or 5.
bool PutOper(CacheStores& stores, uint32_t client, uint16_t secId, int64_t value);
// The opening balance of register T0 of the security position (the balance
// moves with it), and with `hasPrice` its price; the same refusals as PutOper.
bool PutInitPos(CacheStores& stores, uint32_t client, uint16_t secId, int32_t position, bool hasPrice, double price);
// Derivatives money of the client's position in the first money currency:
// mask 1 variation margin, 2 margin requirement, 4 financial result (without 1
// the variation margin becomes 0). False, nothing changed, for an unknown client.
bool PutFortsValues(CacheStores& stores, uint32_t client, uint8_t mask, int64_t variationMargin,
                    int64_t marginRequirement, int64_t financialResult);
// The current derivatives session, which derivatives trades must belong to; a
// new number drops the empty positions of markets 4 and 5. True when it changed.
bool SetFortsSession(CacheStores& stores, uint32_t number);

// A copy of the client's position; none when it has none.
std::optional<CAsset> GetAsset(const CacheStores& stores, uint32_t client, CAssetId id);
// The register-7 value of the client's security position, -1 without one.
int64_t GetAssetValue(const CacheStores& stores, uint32_t client, uint16_t secId);
// The next position of a client (CAssets::GetNextAsset).
bool GetNextAsset(const CacheStores& stores, int32_t& client, uint16_t& id, CAsset& out, bool security);
// The same walk, giving only the money position of money id 1 and the
// positions in securities of market 1.
bool GetNextMarket1Asset(const CacheStores& stores, int32_t& client, uint16_t& id, CAsset& out, bool security);

// Whether one of the client's aggregates is a known client: of any account
// type (mode 0), of type 3 (mode 1) or of type 2 (mode 2).
bool HasOwnerOfSubtype(const CacheStores& stores, uint32_t client, uint8_t mode);
inline bool HasAggregateOfKind(const CacheStores& stores, uint32_t client, uint8_t kind) {
    return HasOwnerOfSubtype(stores, client, kind);
}
// Sums over membership into `sum`. Members: every known member's position of
// the id (money ones unless skipMoney); false when the owner has no members.
bool SumMemberAssets(const CacheStores& stores, uint32_t owner, uint16_t id, CAsset& sum, bool security,
                     bool skipMoney);
// SumMemberAssets for every aggregate of the client; false when it has none.
bool SumGroupAssets(const CacheStores& stores, uint32_t client, uint16_t id, CAsset& sum, bool security,
                    bool skipMoney);
// The positions of the client's known aggregates (none with skip); false when
// it has none.
bool SumOwnerAssets(const CacheStores& stores, uint32_t client, uint16_t id, CAsset& sum, bool security, bool skip);
// The balance shown beside a trade: the summed opening-and-trades balance of a
// security position (money: the money balance); 0 when the client, a known
// non-swap security or the position is missing.
int64_t GetPositionSaldo(const CacheStores& stores, uint32_t client, uint16_t id, bool security);

// Takes the removed client's positions off its aggregates and erases them, with
// its memberships, maxima and change count; false when it had no position.
// Called before the client record goes.
bool RemoveClientPositions(CacheStores& stores, uint32_t client);

// Applies the changes that wait for securities now known; those whose security
// is still unknown keep waiting, in order. The number still waiting.
std::size_t ReplayPendingPositions(CacheStores& stores);
// Asks for the unknown securities of the client's security positions (every
// client's for all bits set): each goes to the inquiry set. How many were found.
uint32_t InquirePositionSecurities(CacheStores& stores, uint32_t client);

}  // namespace qxa
