#pragma once
// The session record: what the dispatcher and the trade client share about one
// connection. One per dispatcher, reused by every connection. A field joins it
// with the code that reads it.
#include "platform/Event.h"

namespace qxa {

class CConnectionData {
public:
    CConnectionData();
    ~CConnectionData();
    CConnectionData(const CConnectionData&) = delete;
    CConnectionData& operator=(const CConnectionData&) = delete;

    // Signalled while the trade client recovers a lost connection; meanwhile the
    // callback channel reports the reconnection to the client.
    platform::Event recoveryEvent{platform::EventMode::ManualReset, false};
};

}  // namespace qxa
