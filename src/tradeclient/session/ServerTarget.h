#pragma once
// Where a connection of the session goes: the server, through the session's
// proxy when one is set.
#include <cstdint>

#include "model/ProxySettings.h"
#include "tradeclient/session/GiveUpSignal.h"
#include "transport/NetConnect.h"

namespace qxa {

// SOCKS4 carries no credentials, whatever the settings say.
bool ProxyCarriesLogin(const CProxySettings& proxy);

// The target keeps pointers into the proxy settings and the give-up, which must
// outlive the connect.
CConnectTarget ServerTarget(const CProxySettings& proxy, const char* host, uint32_t port, const GiveUpSignal& giveUp);

}  // namespace qxa
