#pragma once
// Helpers of the dispatcher tests: a scratch log directory and a collector of the
// messages the callback receives, waited on with a deadline.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/CallbackQueue.h"
#include "common/Log.h"
#include "common/TextBoundary.h"
#include "dispatcher/SrvDsp.h"
#include "support/LogFiles.h"
#include "support/TempDir.h"

using namespace qxa;

namespace dsptest {

namespace fs = std::filesystem;

using testsupport::TempDir;

using testsupport::Contains;
using testsupport::Lines;

// What the dispatcher's callback queue holds, taken out in order.
inline std::vector<ClientMessage> DrainQueue(CSrvDsp& dsp) {
    std::vector<ClientMessage> out;
    ClientMessage m;
    while (dsp.Queue().Pop(m)) out.push_back(m);
    return out;
}

// Both logs open in a scratch directory, at the level that keeps every line.
class OpenLogs {
public:
    OpenLogs() { xclog::InitLogSinks(dir.str(), 3); }
    ~OpenLogs() { xclog::RemoveAllSinks(); }
    std::vector<std::string> Dsp() const { return Lines(testsupport::DspLog(dir.path())); }
    std::vector<std::string> Xdf() const { return Lines(testsupport::XdfLog(dir.path())); }
    TempDir dir;
};

// What the callback received, in order; each copy is freed after it is recorded.
class Collector {
public:
    void Add(const char* message) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_messages.emplace_back(message ? message : "<null>");
            m_pointers.push_back(message);
        }
        m_changed.notify_all();
    }
    // Waits until the predicate holds on the messages, at most thirty seconds: only a fault
    // waits that long.
    bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& done) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return done(m_messages); });
    }
    bool WaitForCount(size_t n) {
        return WaitFor([n](const std::vector<std::string>& m) { return m.size() >= n; });
    }
    std::vector<std::string> Messages() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    // The heap copies, kept until the end so that no address is reused meanwhile.
    void FreeAll() {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const char* p : m_pointers) FreeClientString(const_cast<char*>(p));
        m_pointers.clear();
    }
    std::vector<const char*> Pointers() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pointers;
    }
    ~Collector() { FreeAll(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_messages;
    std::vector<const char*> m_pointers;
};

}  // namespace dsptest
