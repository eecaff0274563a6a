#pragma once
// Where a main data poll hands its change batch. The trade client declares it;
// the dispatcher implements it by calling the message output, so that neither
// room knows the other.
#include <cstdint>

#include "cache/events/MainData.h"

namespace qxa {

class IMainDataSink {
public:
    virtual ~IMainDataSink() = default;
    // The batch of one poll; `snapshotEnd` when its reply ended the first
    // snapshot. Called on the polling thread with the trade client's lock held.
    virtual void OnCallbackAtom(CMainData& batch, bool snapshotEnd) = 0;
    // After the hand-over of the poll that ended the first snapshot.
    virtual void OnSnapshotDone() = 0;
    // The server changed whether the security takes market orders: the client
    // is told at once, during the poll, not with the batch.
    virtual void SendMarketOrderPermit(uint16_t secid, bool permit) = 0;
};

}  // namespace qxa
