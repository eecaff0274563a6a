#pragma once
// The texts the connection states answer and send, Windows-1251. The refusals go into
// the result of the connect and disconnect commands; the authentication and start-up
// messages go to the client's callback as they are (they hold no outside text).
#include <cstdint>
#include <string>
#include <string_view>

namespace qxa {

namespace dsptext {

// Refusals of connect and disconnect, by state.
extern const std::string_view kAlreadyConnecting;     // connect while Connecting or Authentication
extern const std::string_view kAlreadyConnected;      // connect while Loading or Ready
extern const std::string_view kDisconnectInProgress;  // connect while Disconnecting
extern const std::string_view kNotConnected;          // disconnect while Disconnected
extern const std::string_view kAlreadyDisconnecting;  // disconnect while Disconnecting
// The connection's thread could not be started, or the last connection's thread did
// not end in time (a new one cannot start beside it).
extern const std::string_view kThreadStartFailed;
extern const std::string_view kPreviousConnectionBusy;

// The text of the connection's last server status when the session ended of
// its own accord: "Session ended: " and what ended it.
std::string SessionEndText(std::string_view reason);

// Kind-1 message when the connection's thread cannot be started.
extern const std::string_view kFailedToStartThreads;

// The second login step.
extern const std::string_view kAuthRequestFailed;  // the request itself failed
extern const std::string_view kAuthOk;
extern const std::string_view kAuthPinSent;
extern const std::string_view kAuthPinExpired;
extern const std::string_view kAuthPinWrong;
extern const std::string_view kAuthPinExceeded;
// "<authentication status="error">Unknown server response (N)</authentication>"
std::string AuthUnknownResponse(int32_t status);

// The log text of a PIN status 1 to 6 ("authentication status="ok"" and so on); empty
// for 0 and any status the server is not known to send.
std::string_view PinStatusLogText(int32_t status);

}  // namespace dsptext

}  // namespace qxa
