#pragma once
// What the message output needs of the dispatcher, which implements it: the
// callback queue, the state of the connection, the log of failures, the
// bookkeeping of the accounts and the notes. Its operations are called on the
// WorkUp thread, the callback thread and client threads.
#include <cstdint>
#include <string_view>

#include "common/CallbackQueue.h"
#include "output/AccountBook.h"
#include "output/OrderNotes.h"

namespace qxa {

class IOutputHost {
public:
    virtual ~IOutputHost() = default;
    // Appends one message to the callback queue; messages reach the client in
    // the order of these calls.
    virtual void PushCallbackMessage(const ClientMessage& message) = 0;
    // The connection is Ready (the first snapshot is accepted).
    virtual bool IsReady() const = 0;
    // The connect parameter utc_time: times are shown to the client as UTC. Off
    // unless the dispatcher says otherwise.
    virtual bool IsUtcTime() const { return false; }
    // One error line: "Exception: what; err: context; file: file:line".
    virtual void LogException(std::string_view what, std::string_view context, std::string_view file,
                              uint32_t line) = 0;

    // The accounts' bookkeeping and the notes of the connection; a host without
    // them answers with ones that keep nothing.
    virtual IAccountBook& Accounts();
    virtual IOrderNotes& OrderNotes();
};

}  // namespace qxa
