#pragma once
// What a command handler may use of the dispatcher: the client's callback, the
// posted commands of the WorkUp thread, the session (the trade client, its cache,
// its news store) and the connection's state. The dispatcher is the one implementation;
// tests put a small one in its place. Texts are Windows-1251.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "dispatcher/ConnectionStateMachine.h"
#include "output/OrderNotes.h"
#include "platform/CriticalSection.h"

class TiXmlElement;

namespace qxa {

class CTSCache;
class CTSClient;
struct CLoginExtParams;

class CommandContext {
public:
    virtual ~CommandContext() = default;

    // --- to the client, through the callback ---
    // A message of kind 0.
    virtual void SendToClient(std::string_view text) = 0;
    // "<error>text</error>"; the text is escaped.
    virtual void SendError(std::string_view text) = 0;
    // One error line: "Exception: what; err: context; file: file:line".
    virtual void LogException(std::string_view what, std::string_view context, std::string_view file,
                              uint32_t line) = 0;

    // --- work for the WorkUp thread ---
    // A command of PostedCommands.h (lParam: the client's id of GETCLIENTLIMITS, else
    // 0); false when it was lost (no WorkUp thread, or its queue full), which is logged.
    virtual bool Post(uint32_t id, int64_t lParam) = 0;
    // The client's derivatives holdings (the empty code: every client's) are to be
    // sent by the next GETFORTSPOS; takes only the set's leaf lock.
    virtual void RequestPositions(const std::string& clientCode) = 0;

    // --- the session ---
    virtual CTSClient& TradeClient() = 0;
    // The trade client's cache.
    virtual CTSCache& Cache() = 0;
    // The id of the server the session is on, as the server status carries it.
    virtual uint32_t ServerId() const = 0;
    // Notes mode (a notes file at connect): broker references are kept as notes
    // under the transaction id instead of being sent.
    virtual bool NotesOn() const = 0;
    virtual void AddNote(const std::string& text, uint32_t transactionId) = 0;
    // A conditional order's note, under what identifies the order until it has a number.
    virtual void AddNoteByKey(const std::string& text, const OrderNoteKey& key) = 0;
    // The password rules switch of the last login (the second session option
    // byte): change_pass applies the rules while it is 1.
    virtual uint8_t PasswordRulesSwitch() const = 0;
    // Times the client gives and is shown are UTC (the connect parameter utc_time).
    virtual bool IsUtcTime() const = 0;

    // --- the connection's state ---
    // Held by a command whose whole exchange must not meet a change of state; the
    // operations below take it again (it is re-entrant).
    virtual platform::CriticalSection& StateMutex() = 0;
    virtual ConnectionState State() const = 0;
    // The current state's answer to a connect or a disconnect: false with the
    // refusal's text in `result`.
    virtual bool Connect(const TiXmlElement& command, std::string& result) = 0;
    virtual bool Disconnect(std::string& result) = 0;
    // Whether a connection's thread is still to be joined; the wait for its end (a
    // negative limit waits without one), true when none is left. After a disconnect
    // this thread had accepted, the wait is for the connection that disconnect ended,
    // never for one a connect on another thread started since.
    virtual bool HasWorkUpThread() const = 0;
    virtual bool WaitWorkUpEnd(std::chrono::milliseconds limit) = 0;
    // One exchange of the second login step with the record as the caller made it;
    // the PIN is wiped once sent. False when the request failed, else the server's
    // status in `status`.
    virtual bool LoginExt(CLoginExtParams& record, int32_t& status) = 0;
    // The PIN was accepted: the WorkUp thread goes on to the initial load at once.
    virtual void AcceptPin() = 0;
    // The `csp` child of the command into the crypto settings of the connections
    // that follow; refused while connected. False with the refusal's text.
    virtual bool SetCsp(const TiXmlElement& command, std::string& error) = 0;
};

}  // namespace qxa
