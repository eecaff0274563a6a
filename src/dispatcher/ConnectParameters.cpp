/*
 * Turns a connect command's XML into the settings, options and session record of the next
 * connection. ParseConnectParams holds the dispatcher's state mutex while one ConnectParser runs
 * its steps in a fixed order, up to the first refusal. Steps write straight into the dispatcher's
 * objects and the process switches, so a refused command leaves what earlier steps stored. Host,
 * port, login and password are gathered first and handed over together by the last step.
 */
#include "dispatcher/ConnectParameters.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "common/Calendar.h"
#include "common/Log.h"
#include "common/ProcessSwitches.h"
#include "dispatcher/SrvDsp.h"
#include "model/ConnectionData.h"
#include "model/ProxySettings.h"
#include "model/SecretWipe.h"
#include "platform/CriticalSection.h"

namespace qxa {

namespace {

// A multiple of 8, used as it stands when packet_size is missing; given by the client, 65520
// becomes 65528, still below 65536.
constexpr uint32_t kMaxPacketSize = 65520;
// Seconds the session record and the push timers hold as milliseconds in 32 bits.
constexpr uint32_t kMaxSeconds = std::numeric_limits<int32_t>::max() / 1000;
constexpr uint32_t kMaxInt32 = std::numeric_limits<int32_t>::max();
constexpr uint32_t kMaxPort = 65535;
// Ticks the tick table may keep per security and board: a bound on what a busy pair
// holds, not a figure any session needs.
constexpr uint32_t kMaxTicksKept = 1000000;

// The text of an element that holds one; null for a missing element or one without text.
const char* TextOf(const TiXmlElement& parent, const char* name) {
    const TiXmlElement* element = parent.FirstChildElement(name);
    return element ? element->GetText() : nullptr;
}

// Decimal digits only, from min to max.
std::optional<uint32_t> ParseNumber(const char* text, uint32_t min, uint32_t max) {
    if (!text || !*text) return std::nullopt;
    uint64_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is:
        // with max 65535, "70000" is refused at its last digit, when value goes from 7000 to
        // 70000.
        if (value > max) return std::nullopt;
    }
    if (value < min) return std::nullopt;
    return static_cast<uint32_t>(value);
}

// An empty directory gives the bare name, and one that ends in a slash gets no second: "logs" and
// "logs/" both give "logs/notes.xml".
std::string JoinPath(const std::string& directory, const std::string& name) {
    std::string path = directory;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + name;
}

std::string Lower(const char* text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Parses the connect element step by step; each step returns false with the
// error text set. Steps run in the order of the parameters' reference table.
class ConnectParser {
public:
    ConnectParser(CSrvDsp& dispatcher, CConnectionSetup& setup, const TiXmlElement& command,
                  const std::string& logDirectory, std::string& error)
        : m_dsp(dispatcher),
          m_cmd(command),
          m_logDirectory(logDirectory),
          m_setup(setup),
          m_options(m_setup.options),
          m_session(dispatcher.SessionRecord()),
          m_error(error) {}
    // Covers the ways out that miss the wipe in Settings, such as an exception from Assign.
    ~ConnectParser() { WipeText(m_password); }
    ConnectParser(const ConnectParser&) = delete;
    ConnectParser& operator=(const ConnectParser&) = delete;

    int32_t Run() {
        if (!Login() || !Server()) return kConnectParamsMalformed;
        // Read while disconnected: the state machine refuses a connect otherwise.
        if (!ParseCsp(m_cmd, false, m_setup.csp, m_error)) return kConnectParamsCrypto;
        // Password must follow the crypto settings, which it asks for a password first, and
        // Settings must come last, since it passes on what Login, Server and Password kept. The
        // chain ends at the first false, so one error is reported.
        if (!TimeOuts() || !PushPeriods() || !PacketSize() || !TicksKept() || !RefreshPeriod() || !Proxy() ||
            !Language() || !Flags() || !Notes() || !Password() || !Settings())
            return kConnectParamsMalformed;
        return kConnectParamsOk;
    }

private:
    bool Fail(const char* text) {
        m_error = text;
        return false;
    }

    // A number element: missing leaves out empty; present, it must hold digits in
    // range (an element without text is malformed too).
    bool Number(const char* name, uint32_t min, uint32_t max, const char* badText, std::optional<uint32_t>& out) {
        // Looks up the element itself, not through TextOf, whose null would not tell a missing
        // element from an empty one. No element succeeds with out empty; an empty one or "5s"
        // fails.
        out.reset();
        const TiXmlElement* element = m_cmd.FirstChildElement(name);
        if (!element) return true;
        out = ParseNumber(element->GetText(), min, max);
        return out ? true : Fail(badText);
    }

    bool Login() {
        const char* login = TextOf(m_cmd, "login");
        if (!login) return Fail("You have to specify login.");
        if (std::strlen(login) > CConnectSettings::kLoginMax) {
            m_error = "Login is longer than " + std::to_string(CConnectSettings::kLoginMax) + " characters.";
            return false;
        }
        m_login = login;
        m_setup.settings.login = m_login;
        return true;
    }

    // m_host points into the command's XML tree, so it is valid only while the command lives;
    // Settings uses it within the same Run. An element without text counts as missing here.
    bool Server() {
        m_host = TextOf(m_cmd, "host");
        if (!m_host) return Fail("You have to specify host.");
        const char* port = TextOf(m_cmd, "port");
        if (!port) return Fail("You have to specify port.");
        const auto number = ParseNumber(port, 1, kMaxPort);
        if (!number) return Fail("Incorrect port format");
        m_port = *number;
        return true;
    }

    bool TimeOuts() {
        std::optional<uint32_t> session, request;
        if (!Number("session_timeout", 0, kMaxSeconds, "Incorrect session_timeout format", session) ||
            !Number("request_timeout", 0, kMaxSeconds, "Incorrect request_timeout format", request))
            return false;
        // The range check keeps the product in 32 bits: at most 2147483 seconds give 2147483000,
        // below the int32 limit of 2147483647. A missing element is stored as 0, just like an
        // explicit 0.
        m_session.sessionTimeout = static_cast<int32_t>(session.value_or(0) * 1000);
        m_session.requestTimeout = static_cast<int32_t>(request.value_or(0) * 1000);
        return true;
    }

    bool PushPeriods() {
        std::optional<uint32_t> limits, positions;
        if (!Number("push_u_limits", 0, kMaxSeconds, "Incorrect ulimits update period format", limits)) return false;
        m_dsp.SetPushPeriods(limits.value_or(0), m_dsp.GetPositionsPushPeriod());
        if (!Number("push_pos_equity", 0, kMaxSeconds, "Incorrect positions update period format", positions))
            return false;
        m_dsp.SetPushPeriods(limits.value_or(0), positions.value_or(0));
        return true;
    }

    // Integer division rounds down after 8 is added, so the result is the next multiple of 8 above
    // the size, never the size itself: 100 gives 108 / 8 = 13 and so 104, while 104 gives 112.
    bool PacketSize() {
        std::optional<uint32_t> size;
        if (!Number("packet_size", 1, kMaxPacketSize, "Incorrect packet_size format", size)) return false;
        // Room for the header, in whole cipher blocks.
        m_session.packetSize = size ? (*size + 8) / 8 * 8 : kMaxPacketSize;
        return true;
    }

    bool TicksKept() {
        std::optional<uint32_t> kept;
        if (!Number("ticks_kept", 1, kMaxTicksKept, "Incorrect ticks_kept format", kept)) return false;
        m_session.ticksKept = kept.value_or(kDefaultTicksKept);
        return true;
    }

    bool RefreshPeriod() {
        std::optional<uint32_t> delay;
        if (!Number("rqdelay", 0, kMaxInt32, "Incorrect rqdelay format", delay)) return false;
        const uint32_t minimum = CConnectOptions::kMinRefreshPeriod;
        // A delay below the minimum does not fail the connect: the client gets an exception
        // message and the minimum is used, as it is when the element is missing.
        if (delay && *delay < minimum)
            m_dsp.SendException("RQDelay cannot be less than " + std::to_string(minimum) + "ms", "login procedure");
        m_options.refreshPeriod = delay && *delay >= minimum ? *delay : minimum;
        return true;
    }

    // Without a proxy element only enabled is cleared; the other fields keep their values. Type
    // names are case-sensitive, so "socks5" is refused. A login needs a password attribute, which
    // may be empty.
    bool Proxy() {
        CProxySettings& proxy = m_session.proxy;
        const TiXmlElement* element = m_cmd.FirstChildElement("proxy");
        if (!element) {
            proxy.enabled = 0;
            return true;
        }
        proxy.enabled = 1;
        const char* type = element->Attribute("type");
        if (!type) return Fail("Cannot find type of proxy.");
        if (std::strcmp(type, "SOCKS4") == 0)
            proxy.type = CProxySettings::kSocks4;
        else if (std::strcmp(type, "SOCKS5") == 0)
            proxy.type = CProxySettings::kSocks5;
        else if (std::strcmp(type, "HTTP-CONNECT") == 0)
            proxy.type = CProxySettings::kHttpConnect;
        else
            return Fail("Unknown type of proxy.");
        const char* addr = element->Attribute("addr");
        if (!addr) return Fail("Cannot find addr of proxy.");
        proxy.addr = addr;
        const char* port = element->Attribute("port");
        if (!port) return Fail("Cannot find proxy port.");
        const auto number = ParseNumber(port, 1, kMaxPort);
        if (!number) return Fail("Incorrect proxy port format");
        proxy.port = static_cast<uint16_t>(*number);
        const char* login = element->Attribute("login");
        if (!login) {
            proxy.auth = 0;
            return true;
        }
        proxy.auth = CProxySettings::kAuthLogin;
        proxy.login = login;
        const char* password = element->Attribute("password");
        if (!password) return Fail("Cannot find proxy password");
        // Wiped before the assignment, which may move to a new buffer and free the old one with
        // its text still in it.
        proxy.WipePassword();
        proxy.password = password;
        return true;
    }

    // The switch outlives the connection, so a missing element must set it back to 0, the value of
    // "ru", or the last connect's choice would stay.
    bool Language() {
        const char* text = TextOf(m_cmd, "language");
        if (!text) {
            LanguageSwitch.store(0);
            return true;
        }
        const std::string name = Lower(text);
        if (name == "ru")
            LanguageSwitch.store(0);
        else if (name == "en")
            LanguageSwitch.store(1);
        else
            return Fail("Unknown language.");
        return true;
    }

    // "true" or "false" in any case; an element without text is refused.
    bool TrueFalse(const char* name, const char* emptyText, const char* badText, bool& flag) {
        const TiXmlElement* element = m_cmd.FirstChildElement(name);
        // Missing means false, so a flag left on by an earlier connect goes off; on a refusal the
        // flag is not touched.
        if (!element) {
            flag = false;
            return true;
        }
        const char* text = element->GetText();
        if (!text) return Fail(emptyText);
        const std::string value = Lower(text);
        if (value != "true" && value != "false") return Fail(badText);
        flag = value == "true";
        return true;
    }

    // Defaults differ: without their elements, autopos and micex_registers keep the value they
    // have, while pos_at_startup becomes true. For these three "FALSE" counts as on, whereas the
    // flags read by TrueFalse take it as off.
    bool Flags() {
        // Only the exact text "false" turns these off.
        if (const char* text = TextOf(m_cmd, "autopos")) m_options.autopos = std::strcmp(text, "false") != 0;
        const char* atStartup = TextOf(m_cmd, "pos_at_startup");
        m_options.posAtStartup = !atStartup || std::strcmp(atStartup, "false") != 0;
        if (const char* text = TextOf(m_cmd, "micex_registers"))
            m_options.micexRegisters = std::strcmp(text, "false") != 0;
        bool milliseconds = false;
        if (!TrueFalse("milliseconds", "Empty milliseconds element", "Incorrect milliseconds format", milliseconds))
            return false;
        MillisecondsInTimes.store(milliseconds);
        return TrueFalse("utc_time", "Empty utc_time element", "Incorrect utc_time format", m_options.utcTime) &&
               TrueFalse("sms_auth", "Empty sms_auth element", "Incorrect sms_auth format", m_options.smsAuth) &&
               TrueFalse("short_cover_texts", "Empty short_cover_texts element", "Incorrect short_cover_texts format",
                         m_options.shortSaleCover);
    }

    // The element's text is not read: the notes always go to the log directory.
    bool Notes() {
        if (!m_cmd.FirstChildElement("notes_file")) return true;
        m_dsp.SetNotesFileName(JoinPath(m_logDirectory, "notes.xml"));
        return true;
    }

    bool Password() {
        // A password from the crypto settings wins, and then the password element is neither
        // needed nor read.
        if (m_setup.csp.GetLoginPassword(m_password)) return true;
        const char* password = TextOf(m_cmd, "password");
        if (!password) return Fail("You have to specify password.");
        m_password = password;
        return true;
    }

    bool Settings() {
        const bool ok =
            m_setup.settings.Assign(m_host, m_port, m_login, m_password, TradeClientLogPath(m_logDirectory), m_error);
        WipeText(m_password);
        return ok;
    }

    CSrvDsp& m_dsp;
    const TiXmlElement& m_cmd;
    const std::string& m_logDirectory;
    // Must stay declared before m_options: members are initialised in declaration order, and
    // m_options binds to a part of m_setup.
    CConnectionSetup& m_setup;
    CConnectOptions& m_options;
    CConnectionData& m_session;
    std::string& m_error;
    const char* m_host = nullptr;
    uint32_t m_port = 0;
    std::string m_login;
    std::string m_password;
};

}  // namespace

std::string TradeClientLogPath(const std::string& logDirectory) {
    // The local day number becomes seconds, 86400 a day. Zero padding keeps the name's width:
    // month 3 and day 7 give 0307.
    const calendar::Civil today = calendar::CivilFromSeconds(xclog::LocalTodayDays() * 86400);
    char name[32];
    std::snprintf(name, sizeof name, "%04lld%02d%02d_ts.log", static_cast<long long>(today.year), today.month,
                  today.day);
    return JoinPath(logDirectory, name);
}

int32_t ParseConnectParams(CSrvDsp& dispatcher, const TiXmlElement& command, const std::string& logDirectory,
                           std::string& error) {
    // Held for the whole parse, and re-entrant, so a caller may hold it already. The parser is a
    // temporary: it is destroyed, and its password wiped, before the lock is released.
    platform::CriticalSectionLock lock(dispatcher.StateMutex());
    error.clear();
    return ConnectParser(dispatcher, dispatcher.ConnectionSetup(), command, logDirectory, error).Run();
}

}  // namespace qxa
