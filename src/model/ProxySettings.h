#pragma once
// The proxy the connection goes through, as the connect command gave it. The
// password is kept for the reconnections of a session and wiped at close.
#include <cstdint>
#include <string>

#include "model/SecretWipe.h"

namespace qxa {

struct CProxySettings {
    static constexpr uint8_t kSocks4 = 4;
    static constexpr uint8_t kSocks5 = 5;
    static constexpr uint8_t kHttpConnect = 6;
    static constexpr uint8_t kAuthLogin = 2;  // login and password

    uint32_t enabled = 0;
    uint8_t type = 0;
    std::string addr;
    uint16_t port = 0;
    uint8_t auth = 0;
    std::string login;
    std::string password;

    CProxySettings() = default;
    CProxySettings(const CProxySettings&) = default;
    CProxySettings& operator=(const CProxySettings&) = default;
    ~CProxySettings() { WipePassword(); }

    void WipePassword() { WipeText(password); }
};

}  // namespace qxa
