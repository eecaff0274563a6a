#include "tradeclient/session/GatedRun.h"

namespace qxa {

static_assert(kGateSession == SessionGates::kSession && kGateReferenceData == SessionGates::kReferenceData &&
              kGateSnapshot == SessionGates::kSnapshot);

bool GatesOpen(const CTSClient& session, uint8_t gates) {
    // One reading of the gates: never one gate of a session and another of the next.
    return (session.Gates().Word() & gates) == gates;
}

}  // namespace qxa
