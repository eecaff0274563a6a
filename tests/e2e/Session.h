#pragma once
// A library with a test server on loopback, for the tests of whole connections: the
// callback's messages gathered in order, waited for with a deadline, and the connect
// command for the server's user.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Support.h"
#include "testserver/MarketFile.h"
#include "testserver/TestServer.h"

namespace e2e {

namespace testserver = qxa::testserver;

// Everything the callback received, in order; the library's copies are freed.
class Messages {
public:
    void Add(const char* message) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_messages.emplace_back(message);
        }
        FreeMemory(const_cast<char*>(message));
        m_changed.notify_all();
    }

    // Waits for a message from index `from` on that holds every part; its index, or -1
    // when none came before the deadline.
    int WaitFor(const std::vector<std::string>& parts, size_t from = 0,
                std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        int found = -1;
        m_changed.wait_for(lock, deadline, [&] {
            for (size_t i = from; i < m_messages.size(); ++i) {
                bool all = true;
                for (const std::string& p : parts) all = all && m_messages[i].find(p) != std::string::npos;
                if (all) {
                    found = static_cast<int>(i);
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    std::vector<std::string> All() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_messages;
};

inline Messages* g_messages = nullptr;
inline void OnSessionMessage(const char* message) { g_messages->Add(message); }

inline const char* const kSuccess = "<result success=\"true\"/>";
inline const char* const kConnectedTrue = "connected=\"true\"";
inline const char* const kConnectedFalse = "connected=\"false\"";

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_messages = &messages;
        testserver::MarketModel model;
        std::string error;
        ASSERT_TRUE(testserver::LoadMarketFile(QXA_SOURCE_DIR "/testserver/market.xml", model, error)) << error;
        server.SetMarket(model);
        ASSERT_TRUE(server.AddUser("alice", "secret"));
        ASSERT_TRUE(server.Start());
        ASSERT_EQ(Take(Initialize(dir.str().c_str(), 3)), "<null>");
        ASSERT_TRUE(SetCallback(&OnSessionMessage));
    }
    void TearDown() override {
        Take(UnInitialize());
        SetCallback(nullptr);
        server.Stop();
        g_messages = nullptr;
    }

    // The connect command for the server's user; `extra` goes inside it.
    std::string ConnectXml(const std::string& password = "secret", const std::string& extra = "") const {
        return "<command id=\"connect\"><login>alice</login><password>" + password +
               "</password><host>127.0.0.1</host><port>" + std::to_string(server.Port()) + "</port><rqdelay>" +
               std::to_string(pollDelayMs) + "</rqdelay>" + extra + "</command>";
    }
    // The pause between the library's polls that ConnectXml asks for.
    uint32_t pollDelayMs = 10;
    static std::string Send(const std::string& command) { return Take(SendCommand(command.c_str())); }

    // Connects and waits for the first server status of a ready connection.
    void ConnectReady(const std::string& extra = "") {
        ASSERT_EQ(Send(ConnectXml("secret", extra)), kSuccess);
        ASSERT_GE(messages.WaitFor({"<server_status", kConnectedTrue}), 0) << Dump();
    }

    // Waits until an attempt that failed has ended: a disconnect finds no connection.
    static bool WaitUntilNotConnected() {
        return ::WaitFor([] {
            return Send("<command id=\"disconnect\"/>").find("Соединение не установлено...") != std::string::npos;
        });
    }

    std::string Dump() {
        std::string all;
        for (const std::string& m : messages.All()) all += m + "\n";
        return all;
    }

    TempDir dir;
    Messages messages;
    testserver::TestServer server;
};

}  // namespace e2e
