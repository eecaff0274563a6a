#pragma once
// The server_status message, built from the session's values in the cache and
// the session record, and the overnight status that may precede it.
#include <string>
#include <string_view>

#include "output/ServerStatusBuilder.h"

namespace qxa {

class CConnectionData;
class CTSCache;
class CTimeZoneNames;
class IOutputHost;
namespace xclog {
class Logger;
}

class CServerStatus : public IServerStatusBuilder {
public:
    // Every reference outlives the builder.
    CServerStatus(const CTSCache& cache, CConnectionData& session, CTimeZoneNames& zoneNames, const IOutputHost& host,
                  xclog::Logger& logger)
        : m_cache(cache), m_session(session), m_zoneNames(zoneNames), m_host(host), m_logger(logger) {}

    // <server_status sys_ver="" build="" [server_tz=""] id="" connected="true|false" [recover="true"]/>:
    // server_tz only for a zone the server gave and the system names, connected
    // is true exactly when the connection is Ready, recover is there while the
    // trade client recovers a lost connection. Logs the host's memory.
    std::string BuildServerStatus() override;

private:
    const CTSCache& m_cache;
    CConnectionData& m_session;
    CTimeZoneNames& m_zoneNames;
    const IOutputHost& m_host;
    xclog::Logger& m_logger;
};

// The status with a text of its own, as the connection errors have theirs:
// "<server_status .../>" becomes "<server_status ...>text</server_status>",
// the text escaped. An empty text, or a status of another form, stays as it is.
std::string ServerStatusWithText(std::string status, std::string_view text);

// <overnight status="true"/> or <overnight status="false"/>.
std::string OvernightStatusXml(bool overnight);
// Sends it (kind 0) from the cache's overnight flag: the batch's overnight
// notice, and ahead of the server status the client asked for.
void SendOvernightStatus(IOutputHost& host, const CTSCache& cache);

}  // namespace qxa
