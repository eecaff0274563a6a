/*
 * Carries numbered commands from posting threads to the thread that owns the target queue and runs
 * the task registered for each. Post queues the id with its parameter and signals the event;
 * ProcessQueue later takes the messages out and looks each id up in the table filled by Add.
 */
#include "dispatcher/PostedCommands.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "common/Log.h"

namespace qxa {

namespace {

using xclog::LogQuietly;

// Runs inside the catch handlers of ProcessQueue, where a second exception would escape the
// draining; here it ends as a log line.
void DumpQuietly(const std::function<void()>& dumpStreamTrace) noexcept {
    try {
        dumpStreamTrace();
    } catch (...) {
        LogQuietly(xclog::error, "Stream trace failed");
    }
}

}  // namespace

void PostedCommands::Add(uint32_t id, const char* name, std::unique_ptr<PostedTask> task) {
    m_tasks.push_back(Entry{id, name, std::move(task)});
}

const PostedCommands::Entry* PostedCommands::Find(uint32_t id) const {
    const auto it = std::find_if(m_tasks.begin(), m_tasks.end(), [id](const Entry& e) { return e.id == id; });
    // The pointer goes into the vector's storage, so a later Add may invalidate it.
    return it == m_tasks.end() ? nullptr : &*it;
}

const char* PostedCommands::NameOf(uint32_t id) const {
    const Entry* entry = Find(id);
    return entry ? entry->name : nullptr;
}

bool PostedCommands::Post(uint32_t id, int64_t lParam) {
    const bool posted = platform::ThreadMessageQueue::PostToThread(m_target.load(), {id, 0, lParam});
    // Set after the post, so that a loop woken by it finds the message already queued.
    m_commandEvent.Set();
    if (!posted) {
        const char* name = NameOf(id);
        // The temporary from to_string lives until the end of the full expression, so its c_str()
        // is still valid while the text is joined.
        LogQuietly(xclog::warning, std::string("Command not posted: ") + (name ? name : std::to_string(id).c_str()));
    }
    return posted;
}

std::size_t PostedCommands::ProcessQueue(platform::ThreadMessageQueue& queue,
                                         const std::function<void()>& dumpStreamTrace) {
    std::size_t count = 0;
    try {
        platform::ThreadMessage message;
        while (queue.Take(message)) {
            if (const Entry* entry = Find(message.id)) {
                try {
                    entry->task->Run(message.lParam);
                } catch (const std::exception& e) {
                    LogQuietly(xclog::error, std::string("Exception in ") + entry->name + ": " + e.what());
                } catch (...) {
                    LogQuietly(xclog::error, std::string("Non standard exception in ") + entry->name);
                }
            }
            // Outside the inner guard, so a command that threw counts too: one that ran, one that
            // threw and one unknown id give 3.
            ++count;
        }
    } catch (const std::exception& e) {
        LogQuietly(xclog::error, std::string("Exception:##2 ") + e.what());
        DumpQuietly(dumpStreamTrace);
    } catch (...) {
        LogQuietly(xclog::error, "Exception:##2 non standard");
        DumpQuietly(dumpStreamTrace);
    }
    if (count == 0) LogQuietly(xclog::info, "Command queue is empty");
    return count;
}

}  // namespace qxa
