#pragma once
// Requests that must not run on the caller's thread (they read the cache and build
// large messages) are posted as numbered messages to the WorkUp thread's queue; the
// Ready loop runs them between two refreshes, in the order of posting, each id by
// the task added for it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dispatcher/PostedTask.h"
#include "platform/Event.h"
#include "platform/ThreadMessageQueue.h"

namespace qxa {

// The ids of the posted commands; 1076 is not used.
inline constexpr uint32_t MYMSG_SERVSTATUS = 1074;
inline constexpr uint32_t GETSECS = 1075;
inline constexpr uint32_t GETFORTSPOS = 1077;
inline constexpr uint32_t GETCLIENTLIMITS = 1078;
inline constexpr uint32_t GETMARKETS = 1079;

class PostedCommands {
public:
    // The task of an id and the name its log lines give it. Every task is added
    // before the first post, by the owner as it is made: posts on any thread read
    // the table without a lock, and it does not change afterwards.
    void Add(uint32_t id, const char* name, std::unique_ptr<PostedTask> task);
    // The log name of an id, null for an id without a task.
    const char* NameOf(uint32_t id) const;

    // The thread whose queue the commands go to (0: none); set when the WorkUp thread
    // has made its queue.
    void SetTargetThread(uint32_t threadId) { m_target.store(threadId); }
    uint32_t TargetThread() const { return m_target.load(); }

    // Signalled by every post (auto-reset: one signal may stand for several commands).
    platform::Event& CommandEvent() { return m_commandEvent; }

    // Any thread. Posts the command (lParam: the client's id of GETCLIENTLIMITS, else 0)
    // and signals the command event in any case; false when the post was lost (no
    // WorkUp thread, or its queue full), which is logged.
    bool Post(uint32_t id, int64_t lParam = 0);

    // On the thread that owns the queue: runs every waiting command, each in its own
    // guard, so that one that throws does not stop the others; an id without a task
    // is taken out and ignored. Should the draining itself fail, the stream trace is
    // dumped. Returns how many messages were taken, ignored ids included.
    std::size_t ProcessQueue(platform::ThreadMessageQueue& queue, const std::function<void()>& dumpStreamTrace);

    // A new connection: no command event left from the last one.
    void ResetForConnect() { m_commandEvent.Reset(); }

private:
    struct Entry {
        uint32_t id;
        const char* name;
        std::unique_ptr<PostedTask> task;
    };
    const Entry* Find(uint32_t id) const;

    std::vector<Entry> m_tasks;
    std::atomic<uint32_t> m_target{0};
    platform::Event m_commandEvent{platform::EventMode::AutoReset, false};
};

}  // namespace qxa
