#include "tradeclient/GatedRun.h"

namespace qxa {

bool GatesOpen(const CTSClient& session, uint8_t gates) {
    if ((gates & kGateSession) && !session.IsSessionEstablished()) return false;
    if ((gates & kGateReferenceData) && !session.IsReferenceDataLoaded()) return false;
    if ((gates & kGateSnapshot) && !session.IsSnapshotAccepted()) return false;
    return true;
}

}  // namespace qxa
