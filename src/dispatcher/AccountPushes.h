#pragma once
// The account bookkeeping of one connection and the pushes it starts on the task
// runner: the clients whose positions are to be reported, the unions the batch
// being written touched, and the periodic pushes of each union's united limits
// and of each union client's positions.
//
// A union or a client has at most one periodic push: scheduling one whose push
// runs already does nothing, so a client or union announced again never adds a
// second repeating task. A union's push ends once the union has no announced
// client left; a client's once it has no position to show. Either can then be
// scheduled again.
#include <cstdint>
#include <functional>
#include <map>
#include <set>

#include "common/Helpers.h"
#include "dispatcher/LockedSet.h"
#include "dispatcher/TaskRunner.h"
#include "model/ClientRecord.h"
#include "platform/Mutex.h"
#include "platform/ThreadSafety.h"

namespace qxa {

// Where the pushes are posted: the dispatcher's task runner, or a test's recorder.
class PushPoster {
public:
    using Task = std::function<void()>;
    virtual ~PushPoster() = default;
    virtual void Post(Task task) = 0;
    // due: a point on the system clock, in 100 ns since 1970-01-01 UTC.
    virtual void PostDelayed(Task task, int64_t due) = 0;
    virtual int64_t Now() const = 0;
};

class RunnerPoster final : public PushPoster {
public:
    explicit RunnerPoster(xc::TaskRunnerThread& runner) : m_runner(runner) {}
    void Post(Task task) override { m_runner.Post(std::move(task)); }
    void PostDelayed(Task task, int64_t due) override { m_runner.PostDelayed(std::move(task), due); }
    int64_t Now() const override { return xc::TaskRunnerThread::Now(); }

private:
    xc::TaskRunnerThread& m_runner;
};

// What the pushes send. The position and united-limits messages are not written
// yet: until they are, nothing is sent, so a client's periodic push ends after its
// first run and a union's goes on sending nothing while the union is announced.
class PushContent {
public:
    virtual ~PushContent() = default;
    // The united limits of the union; true when a message went out.
    virtual bool SendUnitedPositions(uint32_t unionId) {
        (void)unionId;
        return false;
    }
    // The security positions of the client; false when it had none to show.
    virtual bool PushClientPositions(const CClient& client, bool withEquity) {
        (void)client;
        (void)withEquity;
        return false;
    }
};

// The account ids a set gathers.
using IdSet = LockedSet<uint32_t>;

class AccountPushes {
public:
    // All three outlive the pushes and every task they post.
    AccountPushes(PushPoster& poster, IdRefCounter& unionCounts, PushContent& content)
        : m_poster(poster), m_unionCounts(unionCounts), m_content(content) {}

    // The clients whose positions the next report of positions sends.
    IdSet& PositionReports() { return m_reports; }
    // The unions whose orders or trades changed in the batch being written.
    IdSet& TouchedUnions() { return m_touched; }
    const IdSet& TouchedUnions() const { return m_touched; }

    // The union's united limits, once, at once.
    void PostUnitedPositions(uint32_t unionId);
    // The union's periodic push, first after one period; false when its push runs
    // already or the period is 0.
    bool ScheduleUnitedLimits(uint32_t unionId, uint64_t periodSeconds);
    // The client's positions at once, then every period; false when its push runs
    // already or the period is 0. The push shows the client as it is now.
    bool ScheduleClientPositions(const CClient& client, uint64_t periodSeconds);
    bool IsUnionScheduled(uint32_t unionId) const;
    bool IsClientScheduled(uint32_t clientId) const;

    // The connection's pushes are over (its task runner has stopped): what was
    // scheduled, and when each union was last sent, is forgotten; a task left of
    // them ends without sending.
    void ClearPushes();
    // A new connection: the pushes, the reports and the touched unions.
    void Clear();

private:
    struct Push {
        uint64_t generation = 0;  // tells a task of this push from one of an earlier push
        bool again = false;       // scheduled again while it ran: it goes on
    };
    using Pushes = std::map<uint32_t, Push>;
    enum class Kind { Union, Client };

    Pushes& PushesOf(Kind kind) QXA_REQUIRES(m_mutex) { return kind == Kind::Union ? m_unions : m_clients; }
    // The generation of the new push; 0 when the id has one running.
    uint64_t Schedule(Kind kind, uint32_t id);
    // Whether the task is still the id's push.
    bool BeginRun(Kind kind, uint32_t id, uint64_t generation);
    // The push ends unless it was scheduled again meanwhile; true when it ended.
    bool EndRun(Kind kind, uint32_t id, uint64_t generation);

    void SendUnited(uint32_t unionId);
    void PostUnitedLimits(uint32_t unionId, uint64_t generation, int64_t period, int64_t due);
    void RunUnitedLimits(uint32_t unionId, uint64_t generation, int64_t period);
    void PostClientPositions(const CClient& client, uint64_t generation, int64_t period, int64_t due);
    void RunClientPositions(const CClient& client, uint64_t generation, int64_t period);

    PushPoster& m_poster;
    IdRefCounter& m_unionCounts;
    PushContent& m_content;
    IdSet m_reports;
    IdSet m_touched;

    // A leaf lock: nothing is posted, sent or counted while it is held.
    mutable platform::Mutex m_mutex;
    Pushes m_unions QXA_GUARDED_BY(m_mutex);
    Pushes m_clients QXA_GUARDED_BY(m_mutex);
    std::map<uint32_t, int64_t> m_lastUnitedSend QXA_GUARDED_BY(m_mutex);
    uint64_t m_nextGeneration QXA_GUARDED_BY(m_mutex) = 1;
};

}  // namespace qxa
