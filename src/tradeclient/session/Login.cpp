// The login on a fresh connection: RQ_LOGIN announces the client and gets the
// server's flags and a challenge; RQ_HANDSHAKE (crypto kind 5, or kind 4 with
// the header key) runs the provider's handshake; RQ_PWD proves the user and gets the
// session. The password, its key and digest, the challenge and the session
// keys are read and written untraced, and the password request's trace is
// never logged.
#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <random>
#include <stdexcept>
#include <string>

#include "common/ProcessSwitches.h"
#include "common/Version.h"
#include "crypto/CryptoContext.h"
#include "crypto/SharedGostCipher.h"
#include "crypto/Sha1.h"
#include "model/SecretWipe.h"
#include "model/ServerVersionInfo.h"
#include "platform/HostInfo.h"
#include "tradeclient/session/ClientVersion.h"
#include "tradeclient/session/HeaderKey.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

// The size of both token buffers and also the longest token accepted from the server.
constexpr uint32_t kHandshakeBufferSize = 2040;
constexpr uint32_t kHandshakeDone = 0;
constexpr uint32_t kHandshakeAnotherStep = 0x2000000D;
// A handshake takes a few steps; a server that never ends it does not keep the
// login (and the session's lock) for ever.
constexpr uint32_t kMaxHandshakeSteps = 32;
// Only the first 20 bytes of the 32-byte password key buffer are sent, and only in a login with
// the handshake.
constexpr uint32_t kDigestSize = 20;
// Taken off the announced body size when the headers travel under the header key.
constexpr uint32_t kHeaderKeyReserve = 64;

// Bytes that held a secret are wiped when they go out of scope.
template <std::size_t N>
struct SecretBytes {
    // Starts zero-filled. The wipe sits in the destructor, so early returns and the exceptions
    // thrown by Fail wipe the bytes as well.
    std::array<uint8_t, N> bytes{};
    ~SecretBytes() { WipeBytes(bytes.data(), bytes.size()); }
    uint8_t* data() { return bytes.data(); }
};

// Tells a provider failure, which is logged and returned as kLoginCryptoFailure, from a plain
// stream failure, which is thrown. A null context reports nothing.
bool ReportsError(const CCryptoContext* context) {
    return context && (context->ownResult != 0 || context->sessionResult != 0);
}

uint16_t PackedDateToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The day takes bits 0 to 4, the month bits 5 to 8 and the years since 2000 the bits from 9
    // up. Year 24, month 3, day 15 gives 12288 + 96 + 15 = 12399.
    return static_cast<uint16_t>(((local.tm_year + 1900 - 2000) << 9) + ((local.tm_mon + 1) << 5) + local.tm_mday);
}

// A text field read whole into a record's array; the array holds n + 1 bytes.
template <std::size_t N>
bool ReadText(CSocketStream& s, std::array<char, N>& target) {
    // One byte is kept for the terminator, so an array of 33 takes a text of up to 32 characters;
    // the assertion keeps the limit from being 0.
    static_assert(N >= 2);
    return s.ReadString(static_cast<uint32_t>(N - 1), target.data());
}

}  // namespace

// Holds the lock for the whole exchange, so no other locked request gets between its steps.
// Whatever LoginLocked throws ends here as kLoginFailed, with the context detached from the
// stream.
int32_t CTSClient::LoginRequest(CConnectParams& settings) {
    CWriteGuard guard(m_lock);
    try {
        return LoginLocked(settings);
    } catch (...) {
        m_stream.AttachContext(nullptr);
        return kLoginFailed;
    }
}

// The caller holds the lock. Returns the server's result byte, 0 for an accepted login, or one of
// the local login codes when the provider fails or the server's flags refuse the client; write
// failures and malformed replies are thrown to LoginRequest.
int32_t CTSClient::LoginLocked(CConnectParams& settings) {
    if (settings.versionInfo) settings.versionInfo->Clear();
    settings.serverMessage.fill(0);
    CCryptoContext* const context = settings.cryptoContext;
    const uint32_t kind = m_owner->cryptoKind;
    const bool headerKeyLogin = HandshakeLogin(*m_owner);

    // The stream may still carry the context and keys of an earlier login. Both the body key (last
    // argument false) and the header key (true) go back to the initial ones, because nothing has
    // been agreed with the server yet.
    m_stream.AttachContext(nullptr);
    m_stream.SetSendMode(1);
    m_stream.SetReceiveMode(2);
    m_stream.SetKeySync(m_initialKeys.synchro.data(), m_initialKeys.key.data(), false);
    m_stream.SetKeySync(m_initialKeys.synchro.data(), m_initialKeys.key.data(), true);

    // Used up to three times: to encipher the challenge, to decipher the session key and synchro,
    // and, in a handshake login, as the digest sent with the password request.
    SecretBytes<32> passwordKey;
    crypto::PasswordKey(settings.password.data(), passwordKey.data());
    m_owner->prePollValue = 1;
    m_owner->serverDelay = 1;

    std::string computer, user, os;
    std::array<uint32_t, 5> addresses{};
    uint64_t adapter = 0;
    // Missing host details do not stop the login; the failure is only logged.
    if (GetHostInfo(computer, user, os, addresses.data(), addresses.size(), adapter) != 1)
        LogLine() << "Service info read error. ";

    m_stream.Reset(true);
    m_owner->netStat.OnConnect(settings.GetHost(), settings.GetPort());

    // ---- RQ_LOGIN
    const uint32_t packet = std::min<uint32_t>(m_owner->packetSize, CSocketStream::kMaxBody + 8);
    // The size announced to the server is also the stream's own write limit. If the packet size is
    // 4096 and below the cap, this is 4088, and 4024 once the header key reserve is taken off;
    // both subtractions stop at 0 instead of wrapping.
    uint32_t largest = packet >= 8 ? packet - 8 : 0;
    if (context && UsesHeaderKey(*m_owner)) largest = largest >= kHeaderKeyReserve ? largest - kHeaderKeyReserve : 0;
    m_stream.SetWriteLimit(CSocketStream::kBodyStart + largest);
    // With a crypto kind the login name goes out empty here and follows in RQ_PWD, once the
    // context is attached. The field itself is still written, so the fields after it keep their
    // places.
    bool written = m_stream.WriteChar(kClientKindLetter) && m_stream.WriteWord(kClientProtocol) &&
                   m_stream.WriteWord(kClientWord2) && m_stream.WriteWord(kClientWord3) &&
                   m_stream.WriteString(CConnectParams::kLoginMax, kind ? "" : settings.login.data()) &&
                   m_stream.WriteWord(static_cast<uint16_t>(largest));
    if (!written) Fail("RQ_LOGIN write failed", true);
    if (kind != 0) {
        // The later choice wins: the configured kind, then the provider's type if the switch asks
        // for it, then 5 for a login with the handshake.
        uint8_t kindByte = static_cast<uint8_t>(kind);
        if (kind == QCRYPTO::KIND_CP && m_owner->providerKindSwitch == 1 && context)
            kindByte = static_cast<uint8_t>(context->providerType);
        if (headerKeyLogin) kindByte = 5;
        // Kind 4 names its certificate too: the server envelopes the session
        // key for it, and without it no key could be exchanged at all.
        written = m_stream.WriteByte(kindByte) && (headerKeyLogin || m_stream.WriteCertificateBlob(context));
        if (!written) {
            if (ReportsError(context)) {
                LogLine() << context->GetErrorText();
                return kLoginCryptoFailure;
            }
            Fail("RQ_LOGIN write failed", true);
        }
    }
    m_stream.ResetWrite();
    int32_t r = ExecuteRequest(RQ_LOGIN, "RQ_LOGIN", kLoginTimeoutMs);
    uint8_t flags = 0;
    if (r < 0 || !m_stream.ReadByte(flags)) Fail("RQ_LOGIN return incorrect buffer", true);
    // Stored before the refusal checks, so the caller sees the flags of a refused login too.
    settings.loginFlags = flags;

    // Either flag ends the login after the filler request. If both are set, the missing
    // certificate is the one reported.
    if (flags & (kLoginFlagNoCertificate | kLoginFlagProviderType)) {
        SendFiller();
        m_stream.AttachContext(nullptr);
        return (flags & kLoginFlagNoCertificate) ? kLoginNoExchangeCertificate : kLoginProviderNotSupported;
    }
    // A handshake login has no key blob in this reply; its header key comes from Handshake.
    if (kind != 0 && !headerKeyLogin) {
        if (!m_stream.ReadSessionKey(context)) {
            if (ReportsError(context)) {
                LogLine() << context->GetErrorText();
                return kLoginCryptoFailure;
            }
            // A key blob that cannot be read or imported is a bad reply, not a failed write.
            Fail("RQ_LOGIN return incorrect buffer", true);
        }
    }
    // The length is one byte, at most 255, so 256 bytes hold any challenge without a further
    // check.
    SecretBytes<256> challenge;
    uint8_t challengeLength = 0;
    if (!m_stream.ReadByte(challengeLength) || !m_stream.ReadBytes(challengeLength, challenge.data(), false))
        Fail("RQ_LOGIN return incorrect buffer", true);
    // The version block follows the challenge only when the flag is set. Its values are handed on
    // after all three fields are read, so a cut reply leaves no half-filled version.
    if (flags & kLoginFlagVersionBlock) {
        std::array<char, 33> text{};
        int32_t first = 0, second = 0;
        if (!ReadText(m_stream, text) || !m_stream.ReadPacked32(first) || !m_stream.ReadPacked32(second)) {
            if (settings.versionInfo) settings.versionInfo->Clear();
            Fail("RQ_LOGIN Version return incorrect buffer", true);
        }
        settings.SetLinkedText(text.data());
        if (settings.versionInfo) {
            settings.versionInfo->number1 = first;
            settings.versionInfo->number2 = second;
        }
    }
    // The same synchro and password key must serve the challenge here and the session keys below,
    // or the deciphered keys would be wrong.
    const uint8_t* synchro = settings.hasSynchro ? settings.synchro.data() : m_initialKeys.synchro.data();
    // Enciphered in place: the password login answers with this result, so the password itself is
    // not sent. With a crypto kind the challenge stays as received and is signed instead.
    if (kind == 0) crypto::SharedCipherEncrypt(1, challenge.data(), challengeLength, synchro, passwordKey.data());

    // ---- RQ_HANDSHAKE
    m_stream.Reset(true);
    // The handshake must end before the password request, which then already travels under the new
    // header key. A missing context fails here, before it is dereferenced.
    if (headerKeyLogin) {
        if (!context || Handshake(*context) != 0) {
            if (ReportsError(context)) LogLine() << context->GetErrorText();
            return kLoginCryptoFailure;
        }
        m_stream.Reset(true);
    }

    // ---- RQ_PWD
    if (kind == 0) {
        written = m_stream.WriteBytes(challengeLength, challenge.data(), false);
    } else {
        // The returns on failure after this point detach the context themselves; the exceptions
        // leave that to LoginRequest.
        m_stream.AttachContext(context);
        written = m_stream.WriteString(CConnectParams::kLoginMax, settings.login.data());
        if (written && !m_stream.WriteSignature(context, challenge.data(), challengeLength)) {
            if (ReportsError(context)) {
                LogLine() << context->GetErrorText();
                m_stream.AttachContext(nullptr);
                return kLoginCryptoFailure;
            }
            written = false;
        }
    }
    // Each text is cut to its field's limit first, so a long computer or user name is shortened.
    written = written && m_stream.WriteString(16, computer.substr(0, 16).c_str()) &&
              m_stream.WriteString(32, user.substr(0, 32).c_str()) &&
              m_stream.WriteString(80, os.substr(0, 80).c_str()) &&
              m_stream.WritePacked64(static_cast<int64_t>(adapter));
    // The list ends at the first zero address or after four, and the 0 written next marks its end
    // for the server. Two addresses are sent as two numbers and a 0.
    for (std::size_t i = 0; written && i < 4 && addresses[i] != 0; ++i)
        written = m_stream.WritePacked32(static_cast<int32_t>(addresses[i]));
    written = written && m_stream.WritePacked32(0);
    if (written && headerKeyLogin) written = m_stream.WriteBytes(kDigestSize, passwordKey.data(), false);
    written = written && m_stream.WriteByte(static_cast<uint8_t>(LanguageSwitch.load()));
    if (!written) FailPassword("RQ_PWD write failed");
    m_stream.ResetWrite();
    r = ExecuteRequest(RQ_PWD, "RQ_PWD", kLoginTimeoutMs);
    if (r < 0) {
        // A provider error while sending or receiving gets its own code and text; other failures
        // are thrown.
        if (m_stream.HasCryptoError()) {
            LogLine() << m_stream.GetContextErrorText();
            m_stream.AttachContext(nullptr);
            return kLoginCryptoFailure;
        }
        FailPassword("RQ_PWD snd/rcv error");
    }
    uint8_t result = 0;
    if (!m_stream.ReadByte(result)) FailPassword("RQ_PWD return incorrect buffer");
    if (result != 0) {
        // A refusal is no exception: its byte is returned as it is, and only this value is
        // followed by a text, of up to 259 characters.
        if (result == kLoginServerText) {
            std::array<char, 260> message{};
            if (!ReadText(m_stream, message)) FailPassword("RQ_PWD return incorrect buffer");
            settings.serverMessage = message;
        }
    } else {
        SecretBytes<32> sessionKey;
        SecretBytes<8> sessionSync;
        // Only the password login receives its session key and synchro here, enciphered under the
        // password key; they stand before the other fields, so they must be read first.
        if (kind == 0) {
            if (!m_stream.ReadBytes(32, sessionKey.data(), false) || !m_stream.ReadBytes(8, sessionSync.data(), false))
                FailPassword("RQ_PWD return incorrect buffer");
            // Each blob starts afresh from the synchro.
            crypto::SharedCipherDecrypt(2, sessionKey.data(), 32, synchro, passwordKey.data());
            crypto::SharedCipherDecrypt(2, sessionSync.data(), 8, synchro, passwordKey.data());
        }
        char mode = 0;
        uint8_t flag1 = 0, flag2 = 0, flag3 = 0;
        int32_t serverTimeout = 0, pipeStatus = 0, counter = 0;
        // These fields are required: a reply that ends inside them is malformed and throws, while
        // the fields read later may be left out.
        bool ok = m_stream.ReadChar(mode) && m_stream.ReadByte(flag1) && m_stream.ReadByte(flag2) &&
                  m_stream.ReadPacked32(serverTimeout) && m_stream.ReadByte(settings.sessionOptions[0]) &&
                  m_stream.ReadByte(settings.sessionOptions[1]) && m_stream.ReadByte(settings.sessionOptions[2]) &&
                  m_stream.ReadByte(flag3) && m_stream.ReadPacked32(pipeStatus);
        if (ok && kind != 0) ok = m_stream.ReadPacked32(counter);
        if (!ok) FailPassword("RQ_PWD return incorrect buffer");
        if (kind != 0) m_owner->textCounter = static_cast<uint32_t>(counter);

        // From here on a field the reply does not hold keeps its empty value.
        uint8_t serverFlags = 0, unused = 0, subBroker = 0, secondStep = 0, flag4 = 0;
        int32_t userId = 0, sysVersion = 0, build = 0, extValue = 0;
        std::array<char, 16> letters{};
        // Stays 62 when the reply ends before the protocol number.
        uint16_t protocol = 62;
        // The record outlives the session: what this reply leaves out must not
        // keep the previous session's value.
        m_owner->subBroker = 0;
        m_owner->sessionByte1 = 0;
        m_owner->sessionByte2 = 0;
        m_owner->serverId = 0;
        m_owner->sessionText1.fill(0);
        m_owner->sessionText2.fill(0);
        m_owner->sessionText3.fill(0);
        m_owner->sessionText4.fill(0);
        m_owner->sessionText5.fill(0);
        uint8_t serverId = 0;
        // Fields are read in the order they were sent. The first one missing makes `more` false
        // and skips the rest, so no later field is taken from a wrong position.
        bool more = m_stream.ReadByte(serverFlags);
        more = more && m_stream.ReadByte(unused);
        more = more && m_stream.ReadByte(subBroker);
        if (more) m_owner->subBroker = subBroker;
        more = more && ReadText(m_stream, m_owner->sessionText1);
        more = more && m_stream.ReadByte(m_owner->sessionByte1);
        more = more && ReadText(m_stream, m_owner->sessionText2);
        more = more && ReadText(m_stream, m_owner->sessionText3);
        more = more && m_stream.ReadByte(m_owner->sessionByte2);
        more = more && m_stream.ReadPacked32(userId);
        more = more && m_stream.ReadByte(unused);
        more = more && m_stream.ReadByte(serverId);
        more = more && m_stream.ReadByte(secondStep);
        more = more && m_stream.ReadByte(flag4);
        more = more && m_stream.ReadPacked32(sysVersion);
        more = more && m_stream.ReadPacked32(build);
        more = more && m_stream.ReadByte(unused);
        more = more && m_stream.ReadPacked32(extValue);
        more = more && ReadText(m_stream, letters);
        more = more && ReadText(m_stream, m_owner->sessionText4);
        more = more && ReadText(m_stream, m_owner->sessionText5);
        more = more && m_stream.ReadWord(protocol);
        // Bits 0 and 1 of the flags byte: 3 sets both, and a reply without the byte clears both.
        m_owner->serverFlag1 = (serverFlags & 1) ? 1 : 0;
        m_owner->serverFlag2 = (serverFlags & 2) ? 1 : 0;
        if (m_owner->subBroker != 0) LogLine() << "Warning: incorrect SUBBRK value (not fixed).";
        m_owner->userId = static_cast<uint32_t>(userId);
        m_owner->serverId = serverId;
        settings.authStatus = secondStep;

        // A value below 300 is taken as seconds.
        int32_t& session = m_owner->sessionTimeout;
        // A configured value goes before the server's. With none set, a server value of 60 becomes
        // 60000 ms; anything below 20 becomes 20000 ms, and 300 or more is already milliseconds.
        // The result is at least 300, so another login does not scale it again.
        if (session == 0) session = serverTimeout;
        if (session < 20)
            session = 20000;
        else if (session < 300)
            session *= 1000;
        LogLine() << "Session timeout " << session << " ms.";
        int32_t& request = m_owner->requestTimeout;
        if (request == 0)
            request = 20000;
        else if (request < 300)
            request *= 1000;
        // A request must time out before its session does. With the session at 20000 ms, an unset
        // request time-out first becomes 20000 and is then halved to 10000.
        if (request >= session) request = session / 2;
        LogLine() << "Request timeout " << request << " ms.";

        m_cache.Write([&](CacheStores& s) {
            s.session.SetServerMode(static_cast<uint8_t>(mode), static_cast<uint32_t>(pipeStatus));
            s.session.loginFlag1 = flag1;
            s.session.loginFlag2 = flag2;
            s.session.loginFlag3 = flag3;
            s.session.loginFlag4 = flag4;
            s.session.serverSysVersion = static_cast<uint32_t>(sysVersion);
            s.session.serverBuild = static_cast<uint32_t>(build);
            s.session.loginExtValue = static_cast<uint32_t>(extValue);
            s.session.SetServerFlagLetters(letters.data());
            s.session.serverProtocol = protocol;
        });
        // From the next request on, both directions use the session keys.
        if (kind == 0) m_stream.SetKeySync(sessionSync.data(), sessionKey.data(), false);
        m_owner->loginDate = PackedDateToday();
        LogLine() << "SYS# " << sysVersion << "/" << kClientSystemVersion << " PRO# " << protocol << "/"
                  << kClientProtocol << "=" << 0 << " BLD# " << build << "/" << kLibraryVersion << "=" << 0 << " SID# "
                  << unsigned{serverId} << " UID# " << static_cast<uint32_t>(userId);
    }
    // Comes after the keys, time-outs and cached values, because GatesOpen reads the gates without
    // the lock: a request let through earlier could meet a half-prepared session.
    m_gates.SetSession(result == 0);
    if (result != 0) m_stream.AttachContext(nullptr);
    return result;
}

// The answer is not looked at, since the refusal is already decided; a failed write still throws
// and turns the login's result into kLoginFailed.
void CTSClient::SendFiller() {
    m_stream.Reset(true);
    // 200 to 256 bytes that mean nothing: the server answers a password request
    // even to a login it refused.
    std::minstd_rand generator(static_cast<uint32_t>(std::time(nullptr)));
    const uint32_t r = std::uniform_int_distribution<uint32_t>(0, 32767)(generator);
    // Scales 0 to 32767 onto 200 to 256: 0 gives 200, 16384 gives 228 and 32767 gives 256, exactly
    // the size of the zero array.
    const uint32_t count = 200 + (56 * r) / 32767;
    const std::array<uint8_t, 256> zeros{};
    if (!m_stream.WriteBytes(count, zeros.data(), false) ||
        !m_stream.WriteByte(static_cast<uint8_t>(LanguageSwitch.load()))) {
        m_stream.AttachContext(nullptr);
        Fail("RQ_PWD write failed", false);
    }
    m_stream.ResetWrite();
    ExecuteRequest(RQ_PWD, "RQ_PWD", kLoginTimeoutMs);
}

// Sends one token as a packed length and its bytes, untraced. The reply stays in the stream, and
// the caller reads the status from it next.
void CTSClient::SendHandshakeStep(const uint8_t* token, uint32_t length) {
    m_stream.Reset(true);
    if (!m_stream.WritePacked32(static_cast<int32_t>(length)) || !m_stream.WriteBytes(length, token, false))
        Fail("RQ_HANDSHAKE write failed", true);
    m_stream.ResetWrite();
    if (ExecuteRequest(RQ_HANDSHAKE, "RQ_HANDSHAKE", kLoginTimeoutMs) < 0) Fail("RQ_HANDSHAKE", true);
}

// The server's token, read into the provider's buffer; a longer one is refused.
void CTSClient::ReadHandshakeToken(uint8_t* buffer, uint32_t& length, const char* failure) {
    int32_t announced = 0;
    // The announced length is checked before any byte is copied, because the buffer holds
    // kHandshakeBufferSize bytes: 2040 is accepted, 2041 or a negative length throws. `length`
    // changes only after a complete read.
    if (!m_stream.ReadPacked32(announced) || announced < 0 || static_cast<uint32_t>(announced) > kHandshakeBufferSize ||
        !m_stream.ReadBytes(static_cast<uint32_t>(announced), buffer, false))
        Fail(failure, true);
    length = static_cast<uint32_t>(announced);
}

// 0 when the header key is in place or the provider needs none; 9 on a failure
// of the provider. A malformed reply throws.
int32_t CTSClient::Handshake(CCryptoContext& context) {
    SecretBytes<kHandshakeBufferSize> input;
    SecretBytes<kHandshakeBufferSize> output;
    uint32_t inputLength = 0;
    bool first = true;
    // Each round gives the provider the server's last token and sends back the one it makes. The
    // first round has no server token yet, so it passes null with length 0.
    for (uint32_t step = 0;; ++step) {
        if (step == kMaxHandshakeSteps) Fail("RQ_HANDSHAKE: too many steps", true);
        // Set again in every round, because the call takes the capacity in and gives the token's
        // length back through the same variable.
        uint32_t outputLength = kHandshakeBufferSize;
        const uint32_t r = context.Handshake(first ? nullptr : input.data(), inputLength, output.data(), &outputLength);
        first = false;
        // A length above the capacity would make the next send read past the buffer.
        if (outputLength > kHandshakeBufferSize) return kLoginCryptoFailure;
        int32_t status = 0;
        if (r == kHandshakeDone) {
            // Cleared so that ReportsError does not take a result left by an earlier step for a
            // failure.
            context.ownResult = 0;
            context.sessionResult = 0;
            // The provider is done, but its last token still has to reach the server. Status 0
            // confirms it, and the keys follow in the same reply; any other status brings a token,
            // which is read before the login fails.
            SendHandshakeStep(output.data(), outputLength);
            if (!m_stream.ReadPacked32(status)) Fail("RQ_HANDSHAKE RSP read failed", true);
            if (status != 0) {
                ReadHandshakeToken(input.data(), inputLength, "RQ_HANDSHAKE RSP read failed");
                return kLoginCryptoFailure;
            }
            break;
        }
        if (r != kHandshakeAnotherStep) return kLoginCryptoFailure;
        SendHandshakeStep(output.data(), outputLength);
        if (!m_stream.ReadPacked32(status)) Fail("RQ_HANDSHAKE read failed", true);
        // The header key set at the start of LoginLocked then stays in use.
        if (status == 0) return 0;  // the provider ends without a header key
        ReadHandshakeToken(input.data(), inputLength, "RQ_HANDSHAKE read failed");
    }
    // The header key and synchro, each enciphered by the provider.
    SecretBytes<128> key;
    SecretBytes<128> sync;
    uint16_t keyLength = 0, syncLength = 0;
    // The lower bounds are the plain sizes, 32 bytes of key and 8 of synchro; the upper bound is
    // the buffer, tested before the bytes are read into it.
    if (!m_stream.ReadWord(keyLength) || keyLength < 32 || keyLength > 128 ||
        !m_stream.ReadBytes(keyLength, key.data(), false) || !m_stream.ReadWord(syncLength) || syncLength < 8 ||
        syncLength > 128 || !m_stream.ReadBytes(syncLength, sync.data(), false))
        Fail("RQ_HANDSHAKE read failed", true);
    if (!context.session) return kLoginCryptoFailure;
    // Deciphers in place and accepts only a zero result, neither of the two status bits set and
    // exactly the expected length: a key blob of 48 bytes must shrink to 32. The result is kept in
    // the context, where LoginLocked finds it for the log.
    auto decrypt = [&](uint8_t* blob, uint32_t length, uint32_t expected) {
        uint32_t status = 0;
        const uint32_t r = context.session->decrypt(blob, &length, &status);
        context.sessionResult = r;
        return r == 0 && (status & 0x04) == 0 && (status & 0x10) == 0 && length == expected;
    };
    if (!decrypt(key.data(), keyLength, 32)) {
        LogLine() << "HANDSHAKE: Cryptokey";
        return kLoginCryptoFailure;
    }
    if (!decrypt(sync.data(), syncLength, 8)) {
        LogLine() << "HANDSHAKE: Cryptosync";
        return kLoginCryptoFailure;
    }
    // Installed only when both parts are deciphered, so a failure never leaves a new key beside an
    // old synchro.
    m_stream.SetKeySync(sync.data(), key.data(), true);
    return 0;
}

}  // namespace qxa
