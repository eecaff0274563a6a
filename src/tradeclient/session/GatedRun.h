#pragma once
// The one way a request runs on the session: the gates it needs are checked
// first (a closed gate answers the request's failed value without touching
// the stream), an exception out of it becomes the request failure its rule
// names, and the rule says which executor results are answers.
#include <cstdint>
#include <exception>
#include <string>

#include "tradeclient/session/TSClient.h"

namespace qxa {

// The session's gates, or-ed together as a request names the ones it needs.
enum RequestGate : uint8_t {
    kGateNone = 0,
    kGateSession = 1,        // the session is established
    kGateReferenceData = 2,  // the start-up data is loaded
    kGateSnapshot = 4,       // the first snapshot is accepted
};

// What an exception out of a request does.
enum class OnRequestError : uint8_t {
    EndSession,            // the request failure handling (CTSClient::OnRequestFailure)
    EndSessionOnStdError,  // the same for a std::exception; any other goes on to the caller
    KeepSession,           // the session goes on; the failure's text is in the log
    PassOn,                // the caller gets the exception
};

struct RequestRule {
    uint8_t gates = kGateSession;
    OnRequestError onError = OnRequestError::EndSession;
    // The least executor result that is an answer: the reply's length, so 0
    // for a request whose reply may have an empty body.
    int32_t leastAnswer = 1;
};

bool GatesOpen(const CTSClient& session, uint8_t gates);

// The end reason of a failure that is no standard exception.
inline constexpr const char* kUnknownRequestFailure = "unknown exception";

// Whether the executor's result answers the request under its rule.
inline bool IsAnswer(const RequestRule& rule, int32_t executorResult) { return executorResult >= rule.leastAnswer; }

// Runs `run` (which takes the session's lock itself when it needs it) when
// the rule's gates are open: its result, or `failed` for a closed gate or an
// exception the rule catches.
template <typename Result, typename Run>
Result GatedRun(CTSClient& session, const RequestRule& rule, Result failed, Run&& run) {
    if (!GatesOpen(session, rule.gates)) return failed;
    std::string reason;
    try {
        return run();
    } catch (const std::exception& e) {
        if (rule.onError == OnRequestError::PassOn) throw;
        reason = e.what();
    } catch (...) {
        if (rule.onError == OnRequestError::PassOn || rule.onError == OnRequestError::EndSessionOnStdError) throw;
        reason = kUnknownRequestFailure;
    }
    // The request has logged its failure; its text is the session's end reason.
    if (rule.onError != OnRequestError::KeepSession) session.OnRequestFailure(reason);
    return failed;
}

}  // namespace qxa
