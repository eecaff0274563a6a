#pragma once
// A trading server for the trade client's tests, on the test server's frame and
// handler table: the login with its key switch, relogin and recover, one
// transaction-like request (code 14) whose processing is counted, and the
// misbehaviours the recovery tests need (a drop before or after the server
// processes a request, another server id, a relogin without one, BYE).
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "crypto/ProtocolConstants.h"
#include "crypto/SharedGostCipher.h"
#include "crypto/Sha1.h"
#include "testserver/TestServer.h"
#include "transport/SocketStream.h"

namespace tstest {

using namespace qxa;
using Bytes = std::vector<uint8_t>;

enum class ReloginId { Same, Other, Omitted };

struct SessionServerConfig {
    std::map<std::string, std::string> users{{"trader", "pa55word"}};
    uint8_t loginFlags = 0;
    bool badVersionBlock = false;    // flag 1 with a block cut short
    int32_t serverSessionTimeout = 30;
    bool endAtField13 = false;
    uint8_t serverId = 7;
    uint8_t refusal = 0;             // a refusal code instead of the session (not 2)
    ReloginId reloginId = ReloginId::Same;
    bool reloginBye = false;
    bool recoverWrongCode = false;
};

class SessionServer {
public:
    static constexpr uint8_t kTransact = 14;

    explicit SessionServer(SessionServerConfig config = {}) : m_config(std::move(config)) {
        for (size_t i = 0; i < m_sessionKey.size(); ++i) m_sessionKey[i] = static_cast<uint8_t>(0xA0 + i);
        for (size_t i = 0; i < m_sessionSync.size(); ++i) m_sessionSync[i] = static_cast<uint8_t>(0x51 + 3 * i);
        for (size_t i = 0; i < m_challenge.size(); ++i) m_challenge[i] = static_cast<uint8_t>(0xC3 ^ (7 * i));
        for (size_t i = 0; i < m_token.size(); ++i) m_token[i] = static_cast<uint8_t>(0x3D + 11 * i);
        m_server.SetHandler(1, [this](auto& c, auto& in, auto& out, auto& o) { Login(c, in, out, o); });
        m_server.SetHandler(46, [this](auto& c, auto& in, auto& out, auto& o) { Password(c, in, out, o); });
        m_server.SetHandler(63, [this](auto& c, auto& in, auto& out, auto& o) { Relogin(c, in, out, o); });
        m_server.SetHandler(64, [this](auto& c, auto& in, auto& out, auto& o) { Recover(c, in, out, o); });
        m_server.SetHandler(kTransact, [this](auto& c, auto& in, auto& out, auto& o) { Transact(c, in, out, o); });
        m_server.Start();
    }

    testserver::TestServer& Server() { return m_server; }
    uint16_t Port() const { return m_server.Port(); }
    // Changes the configuration for the exchanges that follow.
    template <typename F>
    void Configure(F change) {
        std::lock_guard g(m_lock);
        change(m_config);
    }

    // The next transactions are dropped: before the server processes them (it
    // never saw them) or after (the reply is lost).
    void DropBeforeProcessing(int count) {
        std::lock_guard g(m_lock);
        m_dropBefore = count;
    }
    void DropAfterProcessing(int count) {
        std::lock_guard g(m_lock);
        m_dropAfter = count;
    }

    int Processed() const { return m_processed.load(); }
    int Replayed() const { return m_replayed.load(); }
    int AskedToResend() const { return m_resendAsked.load(); }
    uint32_t LastRecoverNumber() const { return m_lastRecoverNumber.load(); }
    uint32_t FillerSize() const { return m_fillerSize.load(); }
    std::string LastLogin() {
        std::lock_guard g(m_lock);
        return m_lastLogin;
    }

    // The secrets of the session, for the tests that look for them in files.
    const std::array<uint8_t, 32>& SessionKey() const { return m_sessionKey; }
    const std::array<uint8_t, 8>& SessionSync() const { return m_sessionSync; }
    const std::array<uint8_t, 16>& Challenge() const { return m_challenge; }
    const std::array<uint8_t, 24>& Token() const { return m_token; }

private:
    struct ConnectionState {
        std::string login;
        bool fillerExpected = false;
    };

    void Login(testserver::Connection& c, CSocketStream& in, CSocketStream& out, testserver::ReplyOptions&) {
        char letter = 0;
        uint16_t w1 = 0, w2 = 0, w3 = 0, largest = 0;
        char login[13] = {};
        in.ReadChar(letter);
        in.ReadWord(w1);
        in.ReadWord(w2);
        in.ReadWord(w3);
        in.ReadString(12, login);
        in.ReadWord(largest);
        std::lock_guard g(m_lock);
        m_lastLogin = login;
        ConnectionState& st = m_connections[c.Id()];
        st.login = login;
        m_counter = 1;
        m_saved.clear();
        const uint8_t flags = m_config.loginFlags | (m_config.badVersionBlock ? 1 : 0);
        st.fillerExpected = (flags & 12) != 0;
        out.WriteByte(flags);
        out.WriteByte(static_cast<uint8_t>(m_challenge.size()));
        out.WriteBytes(static_cast<uint32_t>(m_challenge.size()), m_challenge.data(), false);
        if (flags & 1) {
            out.WriteString(32, "7.1.0");
            if (!m_config.badVersionBlock) {
                out.WritePacked32(7);
                out.WritePacked32(1);
            }
        }
    }

    void Password(testserver::Connection& c, CSocketStream& in, CSocketStream& out, testserver::ReplyOptions&) {
        std::lock_guard g(m_lock);
        ConnectionState& st = m_connections[c.Id()];
        ++m_counter;
        if (st.fillerExpected) {
            m_fillerSize = in.BodySize();
            return;  // an empty reply: the client reads none
        }
        auto user = m_config.users.find(st.login);
        uint8_t key[32] = {};
        crypto::PasswordKey(user == m_config.users.end() ? "" : user->second.c_str(), key);
        std::array<uint8_t, 16> proof{};
        in.ReadBytes(static_cast<uint32_t>(proof.size()), proof.data(), false);
        const auto initial = crypto::DefaultStreamKeySetting();
        crypto::SharedCipherDecrypt(1, proof.data(), static_cast<uint32_t>(proof.size()), initial.synchro.data(), key);
        if (user == m_config.users.end() || proof != m_challenge) {
            out.WriteByte(2);
            return;
        }
        if (m_config.refusal) {
            out.WriteByte(m_config.refusal);
            if (m_config.refusal == 14) out.WriteString(259, "Server says no");
            return;
        }
        out.WriteByte(0);
        std::array<uint8_t, 32> k = m_sessionKey;
        std::array<uint8_t, 8> s = m_sessionSync;
        crypto::SharedCipherEncrypt(2, k.data(), 32, initial.synchro.data(), key);
        crypto::SharedCipherEncrypt(2, s.data(), 8, initial.synchro.data(), key);
        out.WriteBytes(32, k.data(), false);
        out.WriteBytes(8, s.data(), false);
        out.WriteChar('m');
        out.WriteByte(1);
        out.WriteByte(2);
        out.WritePacked32(m_config.serverSessionTimeout);
        out.WriteByte(11);
        out.WriteByte(12);
        out.WriteByte(13);
        out.WriteByte(3);
        out.WritePacked32(0x30);
        if (!m_config.endAtField13) {
            out.WriteByte(3);                 // server flags
            out.WriteByte(0);
            out.WriteByte(0);                 // sub-broker
            out.WriteString(128, "text one");
            out.WriteByte(5);
            out.WriteString(64, "text two");
            out.WriteString(12, "text three");
            out.WriteByte(6);
            out.WritePacked32(4242);          // user id
            out.WriteByte(0);
            out.WriteByte(m_config.serverId);
            out.WriteByte(0);                 // no second step
            out.WriteByte(4);
            out.WritePacked32(619);
            out.WritePacked32(77);
            out.WriteByte(0);
            out.WritePacked32(9);
            out.WriteString(15, "AB");
            out.WriteString(127, "text four");
            out.WriteString(63, "text five");
            out.WriteWord(64);
        }
        c.SetStreamKeysAfterReply(m_sessionSync.data(), m_sessionKey.data());
    }

    void Relogin(testserver::Connection& c, CSocketStream& in, CSocketStream& out, testserver::ReplyOptions& o) {
        char login[13] = {};
        in.ReadString(12, login);
        std::lock_guard g(m_lock);
        m_connections[c.Id()].login = login;
        if (m_config.reloginBye) o.flags = testserver::kByeFlags;
        out.WriteByte(static_cast<uint8_t>(m_token.size()));
        out.WriteBytes(static_cast<uint32_t>(m_token.size()), m_token.data(), false);
        if (m_config.reloginId == ReloginId::Same) out.WriteByte(m_config.serverId);
        if (m_config.reloginId == ReloginId::Other) out.WriteByte(static_cast<uint8_t>(m_config.serverId + 1));
        c.SetStreamKeysAfterReply(m_sessionSync.data(), m_sessionKey.data());
    }

    void Recover(testserver::Connection&, CSocketStream& in, CSocketStream& out, testserver::ReplyOptions& o) {
        std::array<uint8_t, 24> token{};
        int32_t number = 0;
        in.ReadBytes(static_cast<uint32_t>(token.size()), token.data(), false);
        in.ReadPacked32(number);
        std::lock_guard g(m_lock);
        m_lastRecoverNumber = static_cast<uint32_t>(number);
        if (m_config.recoverWrongCode) {
            o.code = 99;
            return;
        }
        if (token != m_token) {
            o.flags = testserver::kByeFlags;
            return;
        }
        auto saved = m_saved.find(static_cast<uint32_t>(number));
        if (saved != m_saved.end()) {
            ++m_replayed;
            o.code = saved->second.first;
            out.WriteBytes(static_cast<uint32_t>(saved->second.second.size()), saved->second.second.data(), false);
            return;
        }
        // Never got it: the client is to send it again, as that number.
        ++m_resendAsked;
        m_counter = static_cast<uint32_t>(number) - 1;
    }

    void Transact(testserver::Connection&, CSocketStream& in, CSocketStream& out, testserver::ReplyOptions& o) {
        std::lock_guard g(m_lock);
        const uint32_t number = ++m_counter;
        if (m_dropBefore > 0) {
            --m_dropBefore;
            --m_counter;
            o.noReply = true;
            o.close = true;
            return;
        }
        int32_t payload = 0;
        in.ReadPacked32(payload);
        const int processed = ++m_processed;
        out.WritePacked32(static_cast<int32_t>(number));
        out.WritePacked32(processed);
        out.WritePacked32(payload);
        m_saved[number] = {kTransact, Bytes(out.Body(), out.Body() + (out.GetCursor() - CSocketStream::kBodyStart))};
        if (m_dropAfter > 0) {
            --m_dropAfter;
            o.noReply = true;
            o.close = true;
        }
    }

    SessionServerConfig m_config;
    testserver::TestServer m_server;
    std::mutex m_lock;
    std::map<uint32_t, ConnectionState> m_connections;
    std::map<uint32_t, std::pair<uint8_t, Bytes>> m_saved;
    uint32_t m_counter = 0;
    int m_dropBefore = 0;
    int m_dropAfter = 0;
    std::string m_lastLogin;
    std::atomic<int> m_processed{0};
    std::atomic<int> m_replayed{0};
    std::atomic<int> m_resendAsked{0};
    std::atomic<uint32_t> m_lastRecoverNumber{0};
    std::atomic<uint32_t> m_fillerSize{0};
    std::array<uint8_t, 32> m_sessionKey{};
    std::array<uint8_t, 8> m_sessionSync{};
    std::array<uint8_t, 16> m_challenge{};
    std::array<uint8_t, 24> m_token{};
};

}  // namespace tstest
