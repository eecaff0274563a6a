#pragma once
// RQ_GET_CONFIG (134): a configuration the server keeps by name; and
// RQ_ATTACH_CLIENT (129): the attaching of a client to the session. Each holds
// the session's lock; a failure is logged with the stream's trace and thrown.
#include <cstdint>
#include <string>

#include "model/ServerConfig.h"

namespace qxa {

class CTSClient;

// The result of AttachClientRequest when nothing was read.
inline constexpr uint16_t kAttachNotRead = 65535;

// True when the configuration's text came; both texts start empty. Any
// failure is logged and thrown as "RQ_GET_CONFIG failed".
bool GetConfigRequest(CTSClient& session, const char* name, CServerConfig& out);
// 1 when the server's status is not 0, else 0; kAttachNotRead after an empty
// reply, or, without sending, while the session's abort event is set (the
// message then says the connection is lost).
uint16_t AttachClientRequest(CTSClient& session, const char* clientCode, uint8_t flag, std::string& message);

}  // namespace qxa
