#pragma once
// The messages the dispatcher sends about a client's positions: the wrapping of one
// client's positions and the removal notice of a union, and whether positions may
// be asked for at all.
#include <cstdint>
#include <string_view>

namespace qxa {

class CSrvDsp;
class CTSClient;
class IdRefCounter;

// "<positions>" + body + "</positions>" as a message of kind 5, nothing for an empty
// body. True when a message was pushed.
bool SendClientPositions(CSrvDsp& dispatcher, std::string_view positionsBody);

// Releases one reference of the union (0: the client has none) and, when that was its
// last and the notice is not suppressed, pushes <union id="CODE" remove="true"/> (kind
// 7) while logged in. A union the counter does not hold was never announced and gets
// no notice. True when the notice was pushed.
bool SendUnionRemoval(CSrvDsp& dispatcher, IdRefCounter& unions, uint32_t unionId, std::string_view unionCode,
                      bool loggedIn, bool suppress);

// Positions and limits may be asked for: the first snapshot is in and the rights the
// server gave at login have a bit of 0x30.
bool CanRequestPositions(bool snapshotAccepted, uint32_t serverRights);
bool CanRequestPositions(CTSClient& client);

}  // namespace qxa
