#pragma once
// What the connection states ask of the dispatcher: the steps of one connection
// (preparation, login, the second login step, the initial load, the Ready loop,
// logout) and the messages around them. The dispatcher implements it; the states
// hold the order of the steps and the decisions between them.
#include <cstdint>
#include <string>
#include <string_view>

class TiXmlElement;

namespace qxa {

inline constexpr int32_t kLoginGivenUp = -1;

namespace platform {
class Event;
}

class IConnectionSteps {
public:
    virtual ~IConnectionSteps() = default;

    // --- connect: on the command's thread, under the state mutex ---
    // A connect was accepted: what is left of the last connection (its messages not
    // delivered yet, its bookkeeping, a give-up) is forgotten and the session's abort
    // event reset.
    virtual void ResetForConnect() = 0;
    // The connect command's parameters into the connection settings (ParseConnectParams,
    // ParseConnectString): false with the refusal's text in `result`.
    virtual bool PrepareConnection(const TiXmlElement& element, std::string& result) = 0;

    // --- the steps, on the WorkUp thread ---
    // Init, then Login(0): the login counts as successful when both do. A login
    // that a disconnect gave up returns kLoginGivenUp and has told the client
    // nothing; any other failure has sent its own message.
    virtual bool Init() = 0;
    virtual int32_t Login(int32_t mode) = 0;
    // Whether the login needs no second (PIN) step, and which PIN request it makes.
    virtual bool IsAuthComplete() const = 0;
    virtual bool IsSmsAuth() const = 0;
    // One exchange of the second login step of the kind (0 poll, 2 SMS, 3 other);
    // false when the request failed, else the server's status in `status`.
    virtual bool LoginExt(uint32_t kind, int32_t& status) = 0;
    // The periodic pushes: whether a push period is set; the task runner is started
    // for them, and stopped with the pushes cleared.
    virtual bool HasPushPeriods() const = 0;
    virtual void StartTaskRunner() = 0;
    virtual void StopTaskRunnerAndClearPushes() = 0;
    // The trade client's initial load, then what the client hears of it.
    virtual bool LoadStaticData() = 0;
    virtual void SendMarkets() = 0;
    virtual void SendBoards() = 0;
    virtual void SendCandleKinds() = 0;
    virtual void SendPendingPositions() = 0;
    // Runs until the shutdown event is set or the session fails; closes its own objects.
    virtual void ReadyLoop(platform::Event& shutdown) = 0;
    virtual void Logout(bool force) = 0;
    // The trade client writes its stream trace into its log.
    virtual void DumpStreamTrace() = 0;
    // An exception ended a step on the WorkUp thread: the notes are saved and the
    // client told (the context "workup_thread").
    virtual void ReportWorkUpFailure(std::string_view what) = 0;

    // --- the connection's end ---
    // A disconnect was accepted (on the command's thread, under the state mutex): the
    // session's waits on the server give up at once, and no reconnection starts.
    virtual void GiveUpWaits() = 0;
    // The connection's last message is queued (on its WorkUp thread, or on the
    // connect's when the thread could not start).
    virtual void ConnectionOver() = 0;

    // --- to the client, from any thread ---
    virtual void SendToClient(std::string_view text) = 0;
    virtual void SendServerStatus() = 0;
    // A server status message of its own (kind 1).
    virtual void SendStatusMessage(std::string_view text) = 0;
};

}  // namespace qxa
