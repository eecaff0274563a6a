#pragma once
// Stand-ins for what the connection states ask of the dispatcher: steps that record
// every call in order and answer from a script, and thread hosts.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dispatcher/ConnectionSteps.h"
#include "dispatcher/WorkUpThreadHost.h"
#include "platform/Event.h"

namespace dsptest {

using namespace qxa;

// The steps' answers; the hooks run inside the step of their name (on the WorkUp thread).
struct StepScript {
    bool prepareOk = true;
    std::string prepareText;
    bool initOk = true;
    int32_t loginResult = 0;
    bool authComplete = true;
    bool smsAuth = false;
    // One answer per LoginExt call: false when the request fails, else the status.
    std::deque<std::pair<bool, int32_t>> loginExt;
    bool pushes = false;
    bool loadOk = true;
    std::function<void()> onLogin;
    std::function<void()> onLoad;
    std::function<void()> onLoginExt;
    // The Ready loop: by default it waits for the shutdown event (at most 10 s).
    std::function<void(platform::Event&)> readyLoop;
    std::function<void()> onLogout;
    std::function<void()> onGiveUp;
    std::function<void()> onStopTaskRunner;
};

class FakeSteps : public IConnectionSteps {
public:
    StepScript script;

    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    void ClearCalls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }
    void SetAuthComplete(bool v) {
        std::lock_guard<std::mutex> lock(m_mutex);
        script.authComplete = v;
    }

    void ResetForConnect() override { Record("ResetForConnect"); }
    bool PrepareConnection(const TiXmlElement&, std::string& result) override {
        Record("PrepareConnection");
        if (!script.prepareOk) result = script.prepareText;
        return script.prepareOk;
    }
    bool Init() override {
        Record("Init");
        return script.initOk;
    }
    int32_t Login(int32_t mode) override {
        Record("Login(" + std::to_string(mode) + ")");
        if (script.onLogin) script.onLogin();
        return script.loginResult;
    }
    bool IsAuthComplete() const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return script.authComplete;
    }
    bool IsSmsAuth() const override { return script.smsAuth; }
    bool LoginExt(uint32_t kind, int32_t& status) override {
        Record("LoginExt(" + std::to_string(kind) + ")");
        if (script.onLoginExt) script.onLoginExt();
        std::pair<bool, int32_t> answer{true, 0};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!script.loginExt.empty()) {
                answer = script.loginExt.front();
                script.loginExt.pop_front();
            }
        }
        status = answer.second;
        return answer.first;
    }
    bool HasPushPeriods() const override { return script.pushes; }
    void StartTaskRunner() override { Record("StartTaskRunner"); }
    void StopTaskRunnerAndClearPushes() override {
        Record("StopTaskRunner");
        if (script.onStopTaskRunner) script.onStopTaskRunner();
    }
    bool LoadStaticData() override {
        Record("LoadStaticData");
        if (script.onLoad) script.onLoad();
        return script.loadOk;
    }
    void SendMarkets() override { Record("SendMarkets"); }
    void SendBoards() override { Record("SendBoards"); }
    void SendCandleKinds() override { Record("SendCandleKinds"); }
    void SendPendingPositions() override { Record("SendPendingPositions"); }
    void ReadyLoop(platform::Event& shutdown) override {
        Record("ReadyLoop");
        if (script.readyLoop)
            script.readyLoop(shutdown);
        else
            shutdown.Wait(10000);
    }
    void Logout(bool force) override {
        Record(force ? "Logout(force)" : "Logout");
        if (script.onLogout) script.onLogout();
    }
    void DumpStreamTrace() override { Record("DumpStreamTrace"); }
    void ReportWorkUpFailure(std::string_view what) override { Record("Failure:" + std::string(what)); }
    void SendToClient(std::string_view text) override { Record("send:" + std::string(text)); }
    void SendServerStatus() override { Record("ServerStatus"); }
    void SendStatusMessage(std::string_view text) override { Record("status:" + std::string(text)); }
    void GiveUpWaits() override {
        Record("GiveUp");
        if (script.onGiveUp) script.onGiveUp();
    }
    void ConnectionOver() override { Record("ConnectionOver"); }

private:
    void Record(std::string call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// Keeps the body without running it: the test runs the states' steps itself.
class ManualThreadHost : public IWorkUpThreadHost {
public:
    bool startOk = true;
    std::function<void()> body;
    int starts = 0;
    bool Start(std::function<void()> b) override {
        ++starts;
        if (!startOk) return false;
        body = std::move(b);
        return true;
    }
    bool HasThread() const override { return static_cast<bool>(body); }
    bool Join(std::chrono::milliseconds) override {
        body = nullptr;
        return true;
    }
    uint64_t RunId() const override { return static_cast<uint64_t>(starts); }
    bool JoinRun(uint64_t, std::chrono::milliseconds limit) override { return Join(limit); }
};

// A real thread; its end is waited for with the limit given.
class RealThreadHost : public IWorkUpThreadHost {
public:
    ~RealThreadHost() override {
        if (m_thread.joinable()) m_thread.join();
    }
    bool Start(std::function<void()> body) override {
        if (m_thread.joinable()) return false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = false;
            ++m_run;
        }
        m_thread = std::thread([this, body = std::move(body)] {
            body();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
            m_ended.notify_all();
        });
        return true;
    }
    bool HasThread() const override { return m_thread.joinable(); }
    bool Join(std::chrono::milliseconds limit) override {
        if (!m_thread.joinable()) return true;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            auto done = [this] { return m_finished; };
            if (limit.count() < 0)
                m_ended.wait(lock, done);
            else if (!m_ended.wait_for(lock, limit, done))
                return false;
        }
        m_thread.join();
        return true;
    }
    uint64_t RunId() const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_run;
    }
    // A single-threaded stand-in: the run asked for is the one there is.
    bool JoinRun(uint64_t, std::chrono::milliseconds limit) override { return Join(limit); }

private:
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_finished = true;
    uint64_t m_run = 0;
};

// One-shot gate a step waits on, with a deadline so that a failing test cannot hang.
class Gate {
public:
    void Open() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_cv.notify_all();
    }
    bool Wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(10), [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

}  // namespace dsptest
