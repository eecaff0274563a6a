#pragma once
// A small hand-written client of the test server for its tests: raw
// CSocketStream packets over loopback, with the session requests written
// field by field as a client writes them.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "crypto/ProtocolConstants.h"
#include "crypto/Sha1.h"
#include "crypto/SharedGostCipher.h"
#include "model/RequestCodes.h"
#include "transport/NetConnect.h"
#include "transport/SocketStream.h"

namespace rawclient {

using Bytes = std::vector<uint8_t>;

// A client stream connected to the server with the built-in initial keys.
class Client {
public:
    explicit Client(uint16_t port) {
        qxa::CConnectTarget t("127.0.0.1", port);
        qxa::transport::SocketHandle s;
        EXPECT_EQ(qxa::NetConnect(t, s, 2000), 0);
        m_stream.Attach(s, true, true);
        UseInitialKeys();
        m_stream.SetSendMode(1);
        m_stream.SetReceiveMode(2);
    }

    qxa::CSocketStream& Stream() { return m_stream; }

    void UseInitialKeys() {
        const qxa::crypto::StreamKeySetting keys = qxa::crypto::DefaultStreamKeySetting();
        m_stream.SetKeySync(keys.synchro.data(), keys.key.data(), false);
    }
    void UseKeys(const std::array<uint8_t, 8>& synchro, const std::array<uint8_t, 32>& key) {
        m_stream.SetKeySync(synchro.data(), key.data(), false);
    }

    // A reply's wait that only a fault reaches, with room for a loaded machine.
    static constexpr int kReplyWaitMs = 30000;

    // Sends the request written into the stream and receives the reply:
    // the last result, -1 with the last error on failure, -2 on time-out.
    int Exchange(uint8_t code, int timeoutMs = kReplyWaitMs) {
        m_stream.ResetWrite();
        m_stream.m_requestCode = code;
        m_stream.m_packetFlags = 1;
        while (!m_stream.IsTransferComplete()) {
            if (m_stream.Select(false, 1000000) <= 0 || m_stream.SendPacket(false) < 0) return -1;
        }
        return Receive(timeoutMs);
    }

    // Receives one reply packet (also the rest of one that missed a deadline).
    int Receive(int timeoutMs = kReplyWaitMs) {
        if (m_stream.IsTransferComplete()) m_stream.Reset(false);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int r = 0;
        while (!m_stream.IsTransferComplete()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::microseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return -2;
            const int ready = m_stream.Select(true, left.count());
            if (ready < 0) return -1;
            if (ready == 0) continue;
            r = m_stream.RecvPacket(false);
            if (r < 0) return r;
        }
        return r;
    }

    int Empty(uint8_t code, int timeoutMs = kReplyWaitMs) {
        m_stream.Reset(true);
        return Exchange(code, timeoutMs);
    }

    // Sends hand-written body bytes.
    int Raw(uint8_t code, const Bytes& body, int timeoutMs = kReplyWaitMs) {
        m_stream.Reset(true);
        m_stream.WriteBytes(static_cast<uint32_t>(body.size()), body.data(), false);
        return Exchange(code, timeoutMs);
    }

    // The received body, whole.
    Bytes Body() const { return Bytes(m_stream.Body(), m_stream.Body() + m_stream.BodySize()); }
    uint8_t Kind() const { return m_stream.m_packetFlags & qxa::kReplyKindMask; }
    uint8_t Code() const { return m_stream.m_requestCode; }

private:
    qxa::CSocketStream m_stream;
};

// RQ_LOGIN without a crypto kind, as the client writes it.
inline void WriteLogin(qxa::CSocketStream& s, const char* login) {
    s.Reset(true);
    s.WriteChar('f');
    s.WriteWord(64);
    s.WriteWord(1);
    s.WriteWord(460);
    s.WriteString(12, login);
    s.WriteWord(65512);
}

// The challenge enciphered with the password key, GOST gamma.
inline Bytes Proof(Bytes challenge, const char* password, const uint8_t synchro[8]) {
    uint8_t key[32];
    qxa::crypto::PasswordKey(password, key);
    qxa::crypto::SharedCipherEncrypt(1, challenge.data(), static_cast<uint32_t>(challenge.size()), synchro, key);
    return challenge;
}

// RQ_PWD: the proof, then a workstation with one address and the language.
inline void WritePassword(qxa::CSocketStream& s, const Bytes& proof) {
    s.Reset(true);
    s.WriteBytes(static_cast<uint32_t>(proof.size()), proof.data(), false);
    s.WriteString(16, "pc");
    s.WriteString(32, "me");
    s.WriteString(80, "os");
    s.WritePacked64(0);
    s.WritePacked32(0x0100007F);
    s.WritePacked32(0);
    s.WriteByte(1);
}

struct Login {
    uint8_t result = 0xFF;
    std::array<uint8_t, 32> key{};
    std::array<uint8_t, 8> synchro{};
};

// Reads the RQ_LOGIN reply (no crypto kind, no version block) up to its challenge.
inline bool ReadChallenge(Client& c, Bytes& challenge) {
    uint8_t flags = 0, n = 0;
    if (!c.Stream().ReadByte(flags) || !c.Stream().ReadByte(n)) return false;
    challenge.resize(n);
    return c.Stream().ReadBytes(n, challenge.data(), false);
}

// A whole login: RQ_LOGIN, RQ_PWD with the proof for `password`; on result 0
// the stream switches to the session keys it received.
inline Login LogIn(Client& c, const char* login, const char* password, const uint8_t* ownSynchro = nullptr) {
    Login out;
    WriteLogin(c.Stream(), login);
    Bytes challenge;
    if (c.Exchange(qxa::RQ_LOGIN) < 0 || !ReadChallenge(c, challenge)) return out;
    const qxa::crypto::StreamKeySetting keys = qxa::crypto::DefaultStreamKeySetting();
    const uint8_t* synchro = ownSynchro ? ownSynchro : keys.synchro.data();
    WritePassword(c.Stream(), Proof(challenge, password, synchro));
    if (c.Exchange(qxa::RQ_PWD) < 0 || !c.Stream().ReadByte(out.result) || out.result != 0) return out;
    if (!c.Stream().ReadBytes(32, out.key.data(), false) || !c.Stream().ReadBytes(8, out.synchro.data(), false)) {
        out.result = 0xFE;
        return out;
    }
    uint8_t passwordKey[32];
    qxa::crypto::PasswordKey(password, passwordKey);
    qxa::crypto::SharedCipherDecrypt(2, out.key.data(), 32, synchro, passwordKey);
    qxa::crypto::SharedCipherDecrypt(2, out.synchro.data(), 8, synchro, passwordKey);
    c.UseKeys(out.synchro, out.key);
    return out;
}

}  // namespace rawclient
