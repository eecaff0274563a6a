/*
 * Builds the status message as one self-closed element whose attributes come from a copy of the
 * cache's session values, the live session record and the host's readiness. ServerStatusWithText
 * reopens such a finished element to put a text inside, so it relies on the exact start and end
 * that BuildServerStatus writes. The overnight notice is a message of its own, pushed as soon as
 * its flag is read from the cache.
 */
#include "output/ServerStatus.h"

#include "cache/stores/TSCache.h"
#include "common/Log.h"
#include "common/XmlEscape.h"
#include "model/ConnectionData.h"
#include "model/TimeZoneNames.h"
#include "output/OutputHost.h"
#include "platform/HostInfo.h"

namespace qxa {

namespace {

// The value goes in as it is, so the caller escapes whatever is not a number or a fixed word.
void Attribute(std::string& out, const char* name, std::string_view value) {
    out.append(" ").append(name).append("=\"").append(value).append("\"");
}

// The units are decimal: a total of 8589934592 is logged as 8589MB.
void LogHostMemory(xclog::Logger& logger) {
    MemoryFigures figures;
    MemoryInfo(figures);
    const uint64_t available = figures.totalRam - figures.usedRam;
    std::string text = "Host RAM: " + std::to_string(figures.totalRam / 1000000) + "MB total, " +
                       std::to_string(available / 1000000) + "MB available, " +
                       std::to_string(figures.usedRamPrivate / 1000) + "KB used";
    xclog::WriteQuietly(logger, xclog::info, text);
}

}  // namespace

std::string CServerStatus::BuildServerStatus() {
    std::string out = "<server_status";
    const CSessionValues session = m_cache.Read([](const CacheStores& s) { return s.session; });
    Attribute(out, "sys_ver", std::to_string(session.serverSysVersion));
    Attribute(out, "build", std::to_string(session.serverBuild));
    const TimeZoneRecord zone = session.serverTimeZone;
    std::string zoneName;
    // The name is the system's: escaped all the same, an attribute cannot be broken by it.
    // A zone the server never gave is not named.
    if (session.serverTimeZoneGiven && m_zoneNames.GetName(&zone, zoneName))
        Attribute(out, "server_tz", XmlEscape(zoneName));
    Attribute(out, "id", std::to_string(unsigned{m_session.serverId.load()}));
    Attribute(out, "connected", m_host.IsReady() ? "true" : "false");
    // Without either condition the attribute is left out, not written as false.
    if (m_session.recoveryEvent.IsSet() || m_session.IsRecoveryUntold()) Attribute(out, "recover", "true");
    out += "/>";
    LogHostMemory(m_logger);
    return out;
}

std::string ServerStatusWithText(std::string status, std::string_view text) {
    constexpr std::string_view kEmptyEnd = "/>";
    // An empty status fails the start test and comes back empty.
    if (text.empty() || !status.starts_with("<server_status") || !status.ends_with(kEmptyEnd)) return status;
    // Cutting the two end characters leaves the start tag open for the text.
    status.resize(status.size() - kEmptyEnd.size());
    return status.append(">").append(XmlEscape(text)).append("</server_status>");
}

std::string OvernightStatusXml(bool overnight) {
    return overnight ? "<overnight status=\"true\"/>" : "<overnight status=\"false\"/>";
}

void SendOvernightStatus(IOutputHost& host, const CTSCache& cache) {
    host.PushCallbackMessage(ClientMessage(
        OvernightStatusXml(cache.Read([](const CacheStores& s) { return s.session.loginFlag3; }) != 0), 0));
}

}  // namespace qxa
