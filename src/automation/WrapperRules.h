#pragma once
// The gates of the automation wrappers and what an exception out of their
// request does. Each wrapper is one GatedRun over a request of the trade
// client; only the rule and the failure value differ.
#include "tradeclient/session/GatedRun.h"

namespace qxa::automation {

inline constexpr uint8_t kSessionAndSnapshot = kGateSession | kGateSnapshot;
inline constexpr uint8_t kSessionAndLoaded = kGateSession | kGateReferenceData;

// The request failure handling ends the session.
constexpr RequestRule EndsSession(uint8_t gates) { return RequestRule{gates, OnRequestError::EndSession, 0}; }
// The failure is logged by the request and swallowed: the session goes on.
constexpr RequestRule KeepsSession(uint8_t gates) { return RequestRule{gates, OnRequestError::KeepSession, 0}; }

}  // namespace qxa::automation
