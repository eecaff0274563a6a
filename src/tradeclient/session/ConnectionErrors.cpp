/*
 * Sorts request results into the time-out family and gives them, and failed connects, words for
 * the trade log.
 */
#include "tradeclient/session/ConnectionErrors.h"

#include <algorithm>

#include "common/ErrorTexts.h"
#include "platform/Cp1251Literal.h"
#include "model/RequestCodes.h"
#include "transport/NetConnect.h"

namespace qxa {

using namespace platform::literals;

// Relies on the four codes being consecutive, from -18 for reconnect up to -15 for wait.
bool IsConnectionError(int32_t result) { return result >= TS_ERR_RECONNECT_TIMEOUT && result <= TS_ERR_WAIT_TIMEOUT; }

const char* ConnectionErrorName(int32_t result) {
    switch (result) {
        case TS_ERR_WAIT_TIMEOUT: return "Wait";
        case TS_ERR_RECV_TIMEOUT: return "Recv";
        case TS_ERR_SEND_TIMEOUT: return "Send";
        case TS_ERR_RECONNECT_TIMEOUT: return "Reconnect";
        default: return "";
    }
}

std::string ConnectErrorText(int32_t code) {
    std::string text;
    if (code == kConnectServerFailed) {
        // The server's own text names the host it could not reach.
        text = std::string("Server:\n\n").append(u8"Сервер недоступен."_w1251);
    } else if (code == kConnectSocketFailed) {
        text = u8"Невозможно создать сокет."_w1251;
    } else if (code > 0) {
        // A code without a resource text leaves the result empty.
        const char* resource = FindResourceText(static_cast<uint32_t>(code));
        if (resource) text = resource;
    }
    // Each break becomes one space, so the two after "Server:" leave two spaces there.
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

}  // namespace qxa
