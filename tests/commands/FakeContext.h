#pragma once
// A command context without a dispatcher, for handlers whose behaviour shows without
// a session: it records what the handler sends and asks of the connection, and
// answers as the test sets it. The trade client and the cache are not there: a
// handler that reaches for them throws std::logic_error.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "dispatcher/CommandContext.h"
#include "model/LoginExtParams.h"

namespace cmdtest {

using namespace qxa;

class FakeContext final : public CommandContext {
public:
    void SendToClient(std::string_view text) override { calls.push_back("send " + std::string(text)); }
    void SendError(std::string_view text) override { calls.push_back("error " + std::string(text)); }
    void LogException(std::string_view what, std::string_view, std::string_view, uint32_t) override {
        calls.push_back("log " + std::string(what));
    }
    bool Post(uint32_t id, int64_t lParam) override {
        calls.push_back("post " + std::to_string(id) + " " + std::to_string(lParam));
        return postAccepted;
    }
    void RequestPositions(const std::string& clientCode) override { calls.push_back("positions " + clientCode); }
    CTSClient& TradeClient() override { throw std::logic_error("no trade client"); }
    CTSCache& Cache() override {
        if (!cache) throw std::logic_error("no cache");
        return *cache;
    }
    uint32_t ServerId() const override { return serverId; }
    uint8_t PasswordRulesSwitch() const override { return passwordRules; }
    bool NotesOn() const override { return notesOn; }
    void AddNote(const std::string& text, uint32_t transactionId) override {
        calls.push_back("note " + std::to_string(transactionId) + " " + text);
    }
    void AddNoteByKey(const std::string& text, const OrderNoteKey& key) override {
        calls.push_back("keyed note " + key.seccode + " " + text);
    }
    bool IsUtcTime() const override { return utcTime; }
    platform::CriticalSection& StateMutex() override { return mutex; }
    ConnectionState State() const override { return state; }
    bool Connect(const TiXmlElement&, std::string&) override {
        calls.push_back("connect");
        return true;
    }
    bool Disconnect(std::string&) override {
        calls.push_back("disconnect");
        return disconnectAccepted;
    }
    bool HasWorkUpThread() const override { return workUpThread; }
    bool WaitWorkUpEnd(std::chrono::milliseconds) override {
        calls.push_back("wait");
        return true;
    }
    bool LoginExt(CLoginExtParams& record, int32_t& status) override {
        calls.push_back("login_ext " + std::to_string(record.kind) + " " + record.pin.data());
        if (pinStatus < 0) return false;
        status = pinStatus;
        return true;
    }
    void AcceptPin() override { calls.push_back("accept_pin"); }
    bool SetCsp(const TiXmlElement&, std::string&) override {
        calls.push_back("set_csp");
        return true;
    }

    // The answers.
    ConnectionState state = ConnectionState::Disconnected;
    int32_t pinStatus = -1;  // negative: the request fails
    bool postAccepted = true;
    bool disconnectAccepted = true;
    bool workUpThread = false;
    uint32_t serverId = 0;
    uint8_t passwordRules = 0;
    CTSCache* cache = nullptr;  // none: a handler that asks for it throws
    bool notesOn = false;
    bool utcTime = false;
    // What the handler did, in order: its messages to the client and its calls.
    std::vector<std::string> calls;

private:
    platform::CriticalSection mutex;
};

}  // namespace cmdtest
