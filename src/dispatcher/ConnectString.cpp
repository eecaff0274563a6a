/*
 * Reads a connection string into CConnectSettings and composes such a string from single values.
 * ParseConnectString drives a local Reader, which fetches each value through GetConnectParam into
 * a buffer that is wiped afterwards, then stores it as text, number or time of day. RESERVE is
 * read first, because it decides which pair of server keys is required. The first missing required
 * key ends the parse.
 */
#include "dispatcher/ConnectString.h"

#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "common/DateTime.h"
#include "dispatcher/ConnectionSettings.h"
#include "model/SecretWipe.h"
#include "platform/Cp1251Literal.h"

namespace qxa {

using namespace platform::literals;

namespace {

constexpr int32_t kValueLimit = 260;

// A buffer for one value, wiped when it goes: it may have held the password.
struct ValueBuffer {
    std::array<char, kValueLimit> bytes{};
    ~ValueBuffer() { WipeBytes(bytes.data(), bytes.size()); }
    char* data() { return bytes.data(); }
};

// Leading decimal digits after an optional sign, as the C library's atoi reads
// them, saturated instead of overflowing; anything else is 0.
uint32_t Decimal(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // The 64-bit sum cannot overflow: value is at most 2147483647 before this step, and the
        // check after it stops at the first excess, so "99999999999" gives 2147483647.
        value = value * 10 + (*text - '0');
        if (value > std::numeric_limits<int32_t>::max()) {
            value = std::numeric_limits<int32_t>::max();
            break;
        }
    }
    // A negative number wraps in the unsigned result: "-1" comes back as 4294967295.
    return static_cast<uint32_t>(static_cast<int32_t>(negative ? -value : value));
}

// A value cut to the field's width less one.
std::string Cut(const char* value, std::size_t width) { return std::string(value, strnlen(value, width - 1)); }

// Keeps a pointer to the string and a reference to the error text, so both must outlive the
// reader.
class Reader {
public:
    Reader(const char* text, std::string& error) : m_text(text), m_error(error) {}

    // False when a required key is missing (the error text set).
    bool Text(const char* key, bool required, std::string& field, std::size_t width) {
        ValueBuffer value;
        if (!Get(key, required, value)) return false;
        // Wiped before the assignment, which could leave part of the old text in memory. An absent
        // optional key arrives here as an empty value and so empties the field.
        WipeText(field);
        field = Cut(value.data(), width);
        return true;
    }

    bool Number(const char* key, bool required, uint32_t& field) {
        ValueBuffer value;
        if (!Get(key, required, value)) return false;
        field = Decimal(value.data());
        return true;
    }

    void Time(const char* key, int64_t& field) {
        ValueBuffer value;
        GetConnectParam(m_text, key, value.data(), kValueLimit);
        const char* text = value.data()[0] ? value.data() : "00:00:00";
        const int64_t parsed = ParseDateTimeText(text, ':', 1, 1, 1, 0);
        // An absent time is read as midnight, and a negative parse result is stored as 0.
        field = parsed < 0 ? 0 : parsed;
    }

private:
    bool Get(const char* key, bool required, ValueBuffer& value) {
        if (!required) {
            GetConnectParam(m_text, key, value.data(), kValueLimit);
            return true;
        }
        try {
            GetRequiredConnectParam(m_text, key, value.data(), kValueLimit);
            return true;
        } catch (const std::runtime_error& e) {
            m_error = e.what();
            return false;
        }
    }

    const char* m_text;
    std::string& m_error;
};

}  // namespace

int32_t GetConnectParam(const char* connectString, const char* key, char* out, int32_t limit) {
    if (!out || limit < 1) return 0;
    out[0] = '\0';
    if (!connectString || !key || !*key) return 0;
    const char* found = std::strstr(connectString, key);
    if (!found) return 0;
    const char* after = found + std::strlen(key);
    // The character before the match keeps a search for HOST from taking the value of RES_HOST,
    // and the one after it must be "=" so that a longer key does not match.
    if ((found != connectString && found[-1] != ';') || *after != '=') return 0;
    // The leading "=" counts against the limit, so limit - 1 characters are kept.
    int32_t looked = 1;
    int32_t kept = 0;
    // Dropped characters use up the limit too: with limit 4, "PWD=ab=cd" gives "ab", since the
    // second "=" is the third and last character looked at. The closing zero therefore has room
    // even when nothing is dropped.
    for (const char* p = after + 1; looked < limit; ++p, ++looked) {
        const char c = *p;
        if (c == '\0' || c == '\n' || c == ';') break;
        if (c == '\r' || c == '=') continue;
        out[kept++] = c;
    }
    out[kept] = '\0';
    return 1;
}

int32_t GetRequiredConnectParam(const char* connectString, const char* key, char* out, int32_t limit) {
    if (GetConnectParam(connectString, key, out, limit)) return 1;
    throw std::runtime_error(std::string(u8"Параметр "_w1251) + (key ? key : "") + std::string(u8" отсутствует"_w1251));
}

int32_t ParseConnectString(CConnectSettings& settings, const char* connectString, int32_t& resultCode,
                           std::string& errorText) {
    resultCode = kConnectStringEmpty;
    if (!connectString || !*connectString) {
        errorText = u8"Пустое значение параметра 'bstrConnect'"_w1251;
        return resultCode;
    }
    Reader read(connectString, errorText);
    const auto missing = [&] { return resultCode = kConnectStringMissingKey; };

    uint32_t reserve = 0;
    read.Number("RESERVE", false, reserve);
    // An absent or zero RESERVE asks for the main server, any other number for the reserve one.
    // The fields of the server not chosen keep what they held.
    if (reserve == 0) {
        if (!read.Text("HOST", true, settings.host, kValueLimit) || !read.Number("SERVICE", true, settings.service))
            return missing();
    } else if (!read.Text("RES_HOST", true, settings.reserveHost, kValueLimit) ||
               !read.Number("RES_SERVICE", true, settings.reserveService)) {
        return missing();
    }
    if (!read.Text("LOGIN", true, settings.login, kConnectFieldWidth) ||
        !read.Text("PWD", true, settings.password, kConnectFieldWidth))
        return missing();
    // From here on the results need no check: Get returns true for an optional key, present or
    // not.
    read.Text("LOG_PATH", false, settings.logPath, kValueLimit);
    read.Text("TSCLIENT_LOG", false, settings.tsClientLog, kValueLimit);
    read.Number("LOG_LEVEL", false, settings.logLevel);
    read.Number("AUTO_SWITCH", false, settings.autoSwitch);
    read.Number("CSP_USE_MODE", false, settings.cspUseMode);
    read.Text("CP_SERVER_NAME", false, settings.cpServerName, kValueLimit);
    read.Text("MS_SERVER_NAME", false, settings.msServerName, kValueLimit);
    read.Time("STARTTIME", settings.startTime);
    read.Time("STOPTIME", settings.stopTime);
    read.Text("DLL", false, settings.dll, kValueLimit);
    return resultCode = 0;
}

void CopyConnectField(char (&destination)[kConnectFieldWidth], const char (&source)[kConnectFieldWidth]) {
    std::memcpy(destination, source, kConnectFieldWidth);
}

std::string ComposeConnectString(std::string_view host, std::string_view port, std::string_view login,
                                 std::string_view password, std::string_view tradeClientLog, bool maskPassword) {
    std::string text;
    // The fixed parts take 40 characters, which leaves 24 of the 64 for the port. One allocation
    // up front means that an unmasked password is not left behind in a smaller buffer freed while
    // the text grows.
    text.reserve(64 + host.size() + login.size() + password.size() + tradeClientLog.size());
    text.append("HOST=").append(host).append(";SERVICE=").append(port);
    text.append(";LOGIN=").append(login).append(";PWD=");
    text.append(maskPassword ? std::string_view("*") : password);
    text.append(";TSCLIENT_LOG=").append(tradeClientLog);
    return text;
}

}  // namespace qxa
