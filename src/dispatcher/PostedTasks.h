#pragma once
// The dispatcher's posted commands, one task each, run on the WorkUp thread. A new
// posted command is an id in PostedCommands.h, a task here (MarketsTask is the
// simplest) and its row in AddPostedTasks.
#include <cstdint>

#include "dispatcher/PostedCommands.h"
#include "dispatcher/PostedTask.h"

namespace qxa {

class CSrvDsp;

// MYMSG_SERVSTATUS: the overnight status, then the server status.
class ServerStatusTask final : public PostedTask {
public:
    explicit ServerStatusTask(CSrvDsp& dsp) : m_dsp(dsp) {}
    void Run(int64_t lParam) override;

private:
    CSrvDsp& m_dsp;
};

// GETSECS: every security the cache holds, as one message.
class SecuritiesTask final : public PostedTask {
public:
    explicit SecuritiesTask(CSrvDsp& dsp) : m_dsp(dsp) {}
    void Run(int64_t lParam) override;

private:
    CSrvDsp& m_dsp;
};

// GETFORTSPOS: the derivatives holdings of the clients in the changed-positions
// set, which it empties before it asks the server (PositionDrains.h).
class ChangedPositionsTask final : public PostedTask {
public:
    explicit ChangedPositionsTask(CSrvDsp& dsp) : m_dsp(dsp) {}
    void Run(int64_t lParam) override;

private:
    CSrvDsp& m_dsp;
};

// GETCLIENTLIMITS: the limits of the client whose id the post carries.
class ClientLimitsTask final : public PostedTask {
public:
    explicit ClientLimitsTask(CSrvDsp& dsp) : m_dsp(dsp) {}
    void Run(int64_t clientId) override;

private:
    CSrvDsp& m_dsp;
};

// GETMARKETS: the markets message.
class MarketsTask final : public PostedTask {
public:
    explicit MarketsTask(CSrvDsp& dsp) : m_dsp(dsp) {}
    void Run(int64_t lParam) override;

private:
    CSrvDsp& m_dsp;
};

// Every task above under its id, as the dispatcher is made.
void AddPostedTasks(PostedCommands& commands, CSrvDsp& dsp);

}  // namespace qxa
