/*
 * Runs each periodic push as a chain of delayed tasks: Schedule enters the id with a generation,
 * the first task carries that number, and each run posts its successor with it. BeginRun and
 * EndRun compare the number under m_mutex, so a task whose entry was erased or replaced stops the
 * chain. The lock is released before anything is posted or sent, so the entry may change during a
 * run and is looked up again at its end.
 */
#include "dispatcher/AccountPushes.h"

#include <optional>

namespace qxa {

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;  // the runner's clock counts 100 ns

}  // namespace

// 0 can mean "runs already" because generations start at 1. The existing entry is marked, which
// keeps a run that is just about to end the push from doing so.
uint64_t AccountPushes::Schedule(Kind kind, uint32_t id) {
    platform::MutexLock lock(m_mutex);
    Pushes& pushes = PushesOf(kind);
    const auto [it, added] = pushes.try_emplace(id);
    if (!added) {
        it->second.again = true;
        return 0;
    }
    it->second.generation = m_nextGeneration++;
    return it->second.generation;
}

bool AccountPushes::BeginRun(Kind kind, uint32_t id, uint64_t generation) {
    platform::MutexLock lock(m_mutex);
    Pushes& pushes = PushesOf(kind);
    const auto it = pushes.find(id);
    if (it == pushes.end() || it->second.generation != generation) return false;
    // Requests made before this run are served by it; only those arriving from here on make EndRun
    // continue.
    it->second.again = false;
    return true;
}

bool AccountPushes::EndRun(Kind kind, uint32_t id, uint64_t generation) {
    platform::MutexLock lock(m_mutex);
    Pushes& pushes = PushesOf(kind);
    const auto it = pushes.find(id);
    // A push that is no longer this task's counts as ended: the caller posts nothing more, and a
    // newer push under the same id stays untouched.
    if (it == pushes.end() || it->second.generation != generation) return true;
    if (it->second.again) {
        it->second.again = false;
        return false;
    }
    pushes.erase(it);
    return true;
}

void AccountPushes::SendUnited(uint32_t unionId) {
    // Without a message the old time stays, so a fruitless attempt does not postpone the periodic
    // push.
    if (!m_content.SendUnitedPositions(unionId)) return;
    const int64_t now = m_poster.Now();
    platform::MutexLock lock(m_mutex);
    m_lastUnitedSend[unionId] = now;
}

void AccountPushes::PostUnitedPositions(uint32_t unionId) {
    m_poster.Post([this, unionId] { SendUnited(unionId); });
}

bool AccountPushes::ScheduleUnitedLimits(uint32_t unionId, uint64_t periodSeconds) {
    if (periodSeconds == 0) return false;
    const uint64_t generation = Schedule(Kind::Union, unionId);
    if (generation == 0) return false;
    // For example, 5 seconds become 50,000,000 ticks.
    const int64_t period = static_cast<int64_t>(periodSeconds) * kTicksPerSecond;
    PostUnitedLimits(unionId, generation, period, m_poster.Now() + period);
    return true;
}

void AccountPushes::PostUnitedLimits(uint32_t unionId, uint64_t generation, int64_t period, int64_t due) {
    m_poster.PostDelayed([this, unionId, generation, period] { RunUnitedLimits(unionId, generation, period); }, due);
}

void AccountPushes::RunUnitedLimits(uint32_t unionId, uint64_t generation, int64_t period) {
    if (!BeginRun(Kind::Union, unionId, generation)) return;
    // A union whose last client has gone ends its push, unless it was announced
    // again in the meantime.
    if (!m_unionCounts.Contains(unionId) && EndRun(Kind::Union, unionId, generation)) return;
    const int64_t now = m_poster.Now();
    // Stays empty when no send is on record for the union; the run then sends without waiting.
    std::optional<int64_t> last;
    {
        platform::MutexLock lock(m_mutex);
        const auto it = m_lastUnitedSend.find(unionId);
        if (it != m_lastUnitedSend.end()) last = it->second;
    }
    // Sent less than a period ago (a batch asked for it): due one period after that.
    if (last && now - *last < period) {
        // With a period of 5 s, a last send at 8 s and this run at 10 s, only 2 s have passed, so
        // the next run is due at 13 s.
        PostUnitedLimits(unionId, generation, period, *last + period);
        return;
    }
    SendUnited(unionId);
    // Counted from the time read before the send, so the send's duration is not added to the
    // period.
    PostUnitedLimits(unionId, generation, period, now + period);
}

bool AccountPushes::ScheduleClientPositions(const CClient& client, uint64_t periodSeconds) {
    if (periodSeconds == 0) return false;
    const uint64_t generation = Schedule(Kind::Client, client.m_id);
    if (generation == 0) return false;
    const int64_t period = static_cast<int64_t>(periodSeconds) * kTicksPerSecond;
    // A period is set: the positions show their equity.
    m_poster.Post([this, client] { m_content.PushClientPositions(client, true); });
    // The immediate push is a separate task whose answer is not used; only the periodic runs can
    // end the push.
    PostClientPositions(client, generation, period, m_poster.Now() + period);
    return true;
}

void AccountPushes::PostClientPositions(const CClient& client, uint64_t generation, int64_t period, int64_t due) {
    m_poster.PostDelayed([this, client, generation, period] { RunClientPositions(client, generation, period); }, due);
}

void AccountPushes::RunClientPositions(const CClient& client, uint64_t generation, int64_t period) {
    if (!BeginRun(Kind::Client, client.m_id, generation)) return;
    // Nothing to show (positions off, or none of the client's to show) ends the push.
    if (!m_content.PushClientPositions(client, true) && EndRun(Kind::Client, client.m_id, generation)) return;
    // Also reached when nothing was shown but the client was scheduled again during the run: the
    // push gets another period.
    PostClientPositions(client, generation, period, m_poster.Now() + period);
}

bool AccountPushes::IsUnionScheduled(uint32_t unionId) const {
    platform::MutexLock lock(m_mutex);
    return m_unions.count(unionId) != 0;
}

bool AccountPushes::IsClientScheduled(uint32_t clientId) const {
    platform::MutexLock lock(m_mutex);
    return m_clients.count(clientId) != 0;
}

void AccountPushes::ClearPushes() {
    // m_nextGeneration is not reset: if an id had generation 3 and is scheduled anew, it gets a
    // higher number, and a leftover task carrying 3 fails in BeginRun.
    platform::MutexLock lock(m_mutex);
    m_unions.clear();
    m_clients.clear();
    m_lastUnitedSend.clear();
}

void AccountPushes::Clear() {
    // Takes and releases m_mutex by itself, so the three steps are not one atomic change.
    ClearPushes();
    m_reports.Clear();
    m_touched.Clear();
}

}  // namespace qxa
