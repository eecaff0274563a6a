#include "dispatcher/PostedTasks.h"

#include <memory>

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
    // The positions message comes with the positions; the set is emptied so that it
    // does not grow meanwhile.
    (void)m_dsp.Changed().Positions().TakeAll();
}

void ClientLimitsTask::Run(int64_t /*clientId*/) {
    // The limits message comes with the limits; the command is not registered before.
}

void MarketsTask::Run(int64_t /*lParam*/) { m_dsp.SendMarkets(); }

void AddPostedTasks(PostedCommands& commands, CSrvDsp& dsp) {
    commands.Add(MYMSG_SERVSTATUS, "MYMSG_SERVSTATUS", std::make_unique<ServerStatusTask>(dsp));
    commands.Add(GETSECS, "GETSECS", std::make_unique<SecuritiesTask>(dsp));
    commands.Add(GETFORTSPOS, "GETFORTSPOS", std::make_unique<ChangedPositionsTask>(dsp));
    commands.Add(GETCLIENTLIMITS, "GETCLIENTLIMITS", std::make_unique<ClientLimitsTask>());
    commands.Add(GETMARKETS, "GETMARKETS", std::make_unique<MarketsTask>(dsp));
}

}  // namespace qxa
