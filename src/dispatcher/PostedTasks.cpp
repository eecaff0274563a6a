/*
 * Implements the posted commands as thin tasks that forward to the dispatcher or to the position
 * drains, and registers each under its id. The tasks hold only a reference to the dispatcher, so
 * it must outlive the command table that owns them.
 */
#include "dispatcher/PostedTasks.h"

#include <cstdint>
#include <memory>

#include "dispatcher/PositionDrains.h"
#include "dispatcher/SrvDsp.h"
#include "output/SecuritiesMessages.h"

namespace qxa {

void ServerStatusTask::Run(int64_t /*lParam*/) {
    m_dsp.SendOvernightStatus();
    m_dsp.SendServerStatus();
}

void SecuritiesTask::Run(int64_t /*lParam*/) {
    m_dsp.SendToClient(WriteAllSecuritiesMessage(m_dsp.Cache(), &m_dsp.ZoneNames()));
}

void ChangedPositionsTask::Run(int64_t /*lParam*/) {
    // The port is a local adapter over the dispatcher, needed only while the drain runs.
    DispatcherPositions port(m_dsp);
    SendFortsPositions(m_dsp.Changed(), m_dsp.Cache(), port);
}

void ClientLimitsTask::Run(int64_t clientId) {
    // The id came from the cache as a u32; anything else names no client.
    if (clientId < 0 || clientId > int64_t{UINT32_MAX}) return;
    DispatcherPositions port(m_dsp);
    // The range check above keeps this cast lossless; without it 4294967297 would wrap to 1 and
    // name another client.
    SendClientLimits(static_cast<uint32_t>(clientId), m_dsp.Cache(), port);
}

void MarketsTask::Run(int64_t /*lParam*/) { m_dsp.SendMarkets(); }

void AddPostedTasks(PostedCommands& commands, CSrvDsp& dsp) {
    commands.Add(MYMSG_SERVSTATUS, "MYMSG_SERVSTATUS", std::make_unique<ServerStatusTask>(dsp));
    commands.Add(GETSECS, "GETSECS", std::make_unique<SecuritiesTask>(dsp));
    commands.Add(GETFORTSPOS, "GETFORTSPOS", std::make_unique<ChangedPositionsTask>(dsp));
    commands.Add(GETCLIENTLIMITS, "GETCLIENTLIMITS", std::make_unique<ClientLimitsTask>(dsp));
    commands.Add(GETMARKETS, "GETMARKETS", std::make_unique<MarketsTask>(dsp));
}

}  // namespace qxa
