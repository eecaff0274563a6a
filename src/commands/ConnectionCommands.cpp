#include "commands/ConnectionCommands.h"

#include <chrono>
#include <cstring>

#include "common/Log.h"
#include "dispatcher/CommandContext.h"
#include "dispatcher/DispatcherTexts.h"
#include "model/LoginExtParams.h"
#include "platform/CriticalSection.h"

namespace qxa {

namespace {

using xclog::LogQuietly;

}  // namespace

bool ConnectCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    return context.Connect(command, output);
}

bool AuthenticateCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    // Held for the whole exchange: the WorkUp thread's own polls wait meanwhile.
    platform::CriticalSectionLock lock(context.StateMutex());
    if (context.State() != ConnectionState::Authentication) {
        output = "Illegal context for \"sendpin\" command";
        return false;
    }
    const char* pin = command.Attribute("pin");
    if (!pin) {
        output = "attribute \"pin\" not found";
        return false;
    }
    // A code cut to its field would be refused by the server for no visible reason.
    if (std::strlen(pin) > CLoginExtParams::kPinMax) {
        output = "PIN is longer than " + std::to_string(CLoginExtParams::kPinMax) + " characters.";
        return false;
    }
    CLoginExtParams record;
    record.kind = 1;
    record.SetPin(pin);
    int32_t status = 0;
    std::string refusal;
    if (!context.LoginExt(record, status)) {
        LogQuietly(xclog::error, "authentication status=\"error\": Authentication request failed");
        context.SendToClient(dsptext::kAuthRequestFailed);
        context.Disconnect(refusal);
        return false;
    }
    switch (status) {
        case 2:
            LogQuietly(xclog::info, dsptext::PinStatusLogText(status));
            context.SendToClient(dsptext::kAuthPinExpired);
            context.Disconnect(refusal);
            return false;
        case 3:
            // The state stays: the client may send another code.
            LogQuietly(xclog::info, dsptext::PinStatusLogText(status));
            context.SendToClient(dsptext::kAuthPinWrong);
            return false;
        case 4:
            LogQuietly(xclog::info, dsptext::PinStatusLogText(status));
            // Before the message: the client may act on it at once.
            context.AcceptPin();
            context.SendToClient(dsptext::kAuthOk);
            return true;
        case 5:
            LogQuietly(xclog::info, dsptext::PinStatusLogText(status));
            context.SendToClient(dsptext::kAuthPinExceeded);
            context.Disconnect(refusal);
            return false;
        default:
            LogQuietly(xclog::error,
                       "authentication status=\"error\": unknown server response (" + std::to_string(status) + ")");
            context.SendToClient(dsptext::AuthUnknownResponse(status));
            context.Disconnect(refusal);
            return false;
    }
}

bool DisconnectCommand(CommandContext& context, TiXmlElement& /*command*/, std::string& output) {
    LogQuietly(xclog::info, "Disconnecting...");
    // The states take the mutex for the request alone.
    const bool accepted = context.Disconnect(output);
    // Outside the mutex: the thread takes it for its last changes of state.
    if (accepted && context.HasWorkUpThread()) {
        LogQuietly(xclog::info, "Waiting for WorkUp...");
        context.WaitWorkUpEnd(std::chrono::milliseconds(-1));
    }
    LogQuietly(xclog::info, "Disconnect OK");
    return accepted;
}

}  // namespace qxa
