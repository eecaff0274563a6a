#pragma once
// Posted commands that record what ran and on which thread, for the tests of the
// queue and of the WorkUp thread. The labels named in `throwing` throw (a standard
// exception, or another kind for "markets").
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "dispatcher/PostedCommands.h"
#include "platform/ThreadId.h"

namespace dsptest {

class TaskRecorder {
public:
    // Each of the five commands as a recording task: "status", "secs", "positions",
    // "limits <id>", "markets".
    void AddTo(qxa::PostedCommands& commands) {
        commands.Add(qxa::MYMSG_SERVSTATUS, "MYMSG_SERVSTATUS", Task("status"));
        commands.Add(qxa::GETSECS, "GETSECS", Task("secs"));
        commands.Add(qxa::GETFORTSPOS, "GETFORTSPOS", Task("positions"));
        commands.Add(qxa::GETCLIENTLIMITS, "GETCLIENTLIMITS", Task("limits", true));
        commands.Add(qxa::GETMARKETS, "GETMARKETS", Task("markets"));
    }

    bool WaitCount(std::size_t n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return ran.size() >= n; });
    }

    std::vector<std::string> ran;
    std::vector<uint32_t> threads;
    std::vector<std::string> throwing;

private:
    class Recording final : public qxa::PostedTask {
    public:
        Recording(TaskRecorder& recorder, std::string label, bool withParameter)
            : m_recorder(recorder), m_label(std::move(label)), m_withParameter(withParameter) {}
        void Run(int64_t lParam) override {
            m_recorder.Ran(m_withParameter ? m_label + " " + std::to_string(lParam) : m_label);
        }

    private:
        TaskRecorder& m_recorder;
        const std::string m_label;
        const bool m_withParameter;
    };

    std::unique_ptr<qxa::PostedTask> Task(const char* label, bool withParameter = false) {
        return std::make_unique<Recording>(*this, label, withParameter);
    }

    void Ran(const std::string& what) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ran.push_back(what);
            threads.push_back(qxa::platform::CurrentThreadId());
        }
        m_changed.notify_all();
        for (const auto& t : throwing) {
            if (t == what) {
                if (what == "markets") throw 42;
                throw std::runtime_error("no data");
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
};

}  // namespace dsptest
