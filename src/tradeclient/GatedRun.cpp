#include "tradeclient/GatedRun.h"

namespace qxa {

static_assert(kGateSession == CTSClient::kSessionGate && kGateReferenceData == CTSClient::kReferenceDataGate &&
              kGateSnapshot == CTSClient::kSnapshotGate);

bool GatesOpen(const CTSClient& session, uint8_t gates) {
    // One reading of the gates: never one gate of a session and another of the next.
    return (session.Gates() & gates) == gates;
}

}  // namespace qxa
