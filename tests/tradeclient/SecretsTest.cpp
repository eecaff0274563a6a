// Secrets never reach a file: a login, recoveries and failures that dump the
// stream's trace run with the trade log on, and every file written is
// searched for each secret in every form the library writes bytes in.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "crypto/Sha1.h"
#include "model/ServerVersionInfo.h"
#include "support/RelayProxy.h"
#include "tradeclient/Harness.h"

using namespace qxa;
using namespace tstest;
using testserver::Fault;
using testserver::Misbehaviour;

namespace {

using Bytes = std::vector<uint8_t>;

std::string Hex(const Bytes& b, bool upper) {
    std::string out;
    char buf[3];
    for (uint8_t v : b) {
        std::snprintf(buf, sizeof buf, upper ? "%02X" : "%02x", v);
        out += buf;
    }
    return out;
}

// The forms the library writes bytes in: raw, hex (the trace), and the
// comma-separated decimals of the dump of unread bytes.
std::vector<std::string> Forms(const Bytes& b) {
    std::string decimal;
    for (size_t i = 0; i < b.size(); ++i) decimal += (i ? "," : "") + std::to_string(b[i]);
    return {std::string(b.begin(), b.end()), Hex(b, false), Hex(b, true), decimal};
}

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(Secrets, NeverReachALogFileOrAnErrorText) {
    constexpr const char* kProxyPassword = "pxSecret-77";
    Server s;
    // Everything the server draws is a secret of the session: the challenge,
    // the session key and synchro, the relogin's session data.
    std::mutex drawnLock;
    std::vector<Bytes> drawn;
    uint32_t seed = 0x9E3779B9u;
    s.server.SetRandomSource([&](uint8_t* bytes, uint32_t count) {
        std::lock_guard g(drawnLock);
        for (uint32_t i = 0; i < count; ++i) {
            seed = seed * 1664525u + 1013904223u;
            bytes[i] = static_cast<uint8_t>(seed >> 24);
        }
        drawn.emplace_back(bytes, bytes + count);
    });
    s.Options([](testserver::SessionOptions& o) {
        o.loginFlags = 1;
        o.versionText = "7.1.0";
    });
    looptest::RelayProxy proxy(looptest::RelayProxy::Kind::Socks5, "pxuser", kProxyPassword);
    Harness h;
    h.record.proxy.enabled = 1;
    h.record.proxy.type = CProxySettings::kSocks5;
    h.record.proxy.addr = "127.0.0.1";
    h.record.proxy.port = proxy.Port();
    h.record.proxy.auth = CProxySettings::kAuthLogin;
    h.record.proxy.login = "pxuser";
    h.record.proxy.password = kProxyPassword;
    h.record.proxyReport = 1;
    h.record.sessionTimeout = 1500;
    std::vector<std::string> errors;
    auto attempt = [&](const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            errors.push_back(e.what());
        }
    };

    // A login whose version block is cut (at another server): the failure dumps the login reply.
    Server cut;
    cut.server.SetHandler(RQ_LOGIN,
                          [](testserver::Connection&, CSocketStream&, CSocketStream& out, testserver::ReplyOptions&) {
                              out.WriteByte(1);
                              const uint8_t challenge[8] = {0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8};
                              out.WriteByte(8);
                              out.WriteBytes(8, challenge, false);
                              out.WriteByte('7');
                          });
    ASSERT_EQ(h.Login(cut.Port()), kLoginFailed);
    const Bytes cutChallenge = {0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8};

    // The session, with the proxy password set again for its reconnections.
    h.record.proxy.password = kProxyPassword;
    CServerVersionInfo version;
    CConnectParams p = h.Settings(s.Port());
    p.versionInfo = &version;
    ASSERT_EQ(h.client->ConnectAndLogin(p), 0);
    // A recovery that resumes, then failures that dump the stream's trace: a
    // relogin and a recovery answered with another code (each resumed by the
    // next attempt), a BYE.
    s.server.Script(Fault{Misbehaviour::DropAfterProcessing, kTransact});
    attempt([&] { Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 1); });
    s.server.Script(Fault{Misbehaviour::WrongCode, RQ_RELOGIN});
    s.server.Script(Fault{Misbehaviour::DropAfterProcessing, kTransact});
    attempt([&] { Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 2); });
    s.server.Script(Fault{Misbehaviour::WrongCode, RQ_RECOVER});
    s.server.Script(Fault{Misbehaviour::DropAfterProcessing, kTransact});
    attempt([&] { Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 3); });
    s.server.Misbehave(Misbehaviour::Bye, 1, 0, kTransact);
    attempt([&] { Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 4); });
    h.client->Close(0, nullptr);
    ASSERT_GE(proxy.Tunnels(), 3);
    const std::string log = h.LogText();
    ASSERT_NE(log.find("RQ_LOGIN Version return incorrect buffer"), std::string::npos);
    ASSERT_NE(log.find(" Recover succeeded."), std::string::npos);
    ASSERT_NE(log.find("RQ_RELOGIN incorrect server response"), std::string::npos);
    ASSERT_NE(log.find("Incorrect server RECOVER response"), std::string::npos);
    ASSERT_NE(log.find("\nRD: "), std::string::npos);  // traces were written

    std::vector<std::pair<std::string, Bytes>> secrets = {
        {"password", Of(kPassword)}, {"proxy password", Of(kProxyPassword)}, {"cut challenge", cutChallenge}};
    uint8_t key[32];
    crypto::PasswordKey(kPassword, key);
    secrets.emplace_back("password digest", Bytes(key, key + 20));
    secrets.emplace_back("password key tail", Bytes(key + 20, key + 32));
    {
        std::lock_guard g(drawnLock);
        ASSERT_GE(drawn.size(), 4u);  // challenge, session key, synchro, session data
        for (size_t i = 0; i < drawn.size(); ++i) secrets.emplace_back("drawn #" + std::to_string(i), drawn[i]);
    }
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(h.dir.path())) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const std::string text = testsupport::ReadRaw(entry.path());
        for (const auto& [what, bytes] : secrets)
            for (const std::string& form : Forms(bytes))
                EXPECT_EQ(text.find(form), std::string::npos) << what << " in " << entry.path();
    }
    EXPECT_GE(files, 1u);
    EXPECT_FALSE(errors.empty());
    for (const std::string& e : errors)
        for (const auto& [what, bytes] : secrets)
            for (const std::string& form : Forms(bytes)) EXPECT_EQ(e.find(form), std::string::npos) << what;
}

}  // namespace
