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

#include "api/Log.h"
#include "api/TextBoundary.h"
#include "support/TempDir.h"

namespace dsptest {

namespace fs = std::filesystem;

using testsupport::TempDir;

inline std::string Today() { return testsupport::DateStamp(); }

inline std::vector<std::string> Lines(const fs::path& p) {
    std::vector<std::string> lines;
    std::ifstream in(p, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Both logs open in a scratch directory, at the level that keeps every line.
class OpenLogs {
public:
    OpenLogs() { xclog::InitLogSinks(dir.str(), 3); }
    ~OpenLogs() { xclog::RemoveAllSinks(); }
    std::vector<std::string> Dsp() const { return Lines(dir.path() / (Today() + "_dsp.log")); }
    std::vector<std::string> Xdf() const { return Lines(dir.path() / (Today() + "_xdf.log")); }
    TempDir dir;
};

inline bool Contains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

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
    // Waits until the predicate holds on the messages, at most five seconds.
    bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& done) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return done(m_messages); });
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
