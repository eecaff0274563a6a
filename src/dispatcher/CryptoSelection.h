#pragma once
// The crypto provider settings of a connection (the `csp` element of set_csp and
// of connect), the login password they supply, and the crypto context a login
// builds from them.
//
// The settings belong to the dispatcher and change only while it is
// disconnected, so a connection runs with one set from login to close.
#include <cstdint>
#include <memory>
#include <string>

#include <tinyxml.h>

namespace qxa {

class CConnectionData;
class CCryptoContext;

struct CCspSettings {
    // The login password of kind 2: the provider authenticates the user, and the
    // server still expects the password field to hold this text.
    static constexpr const char* kProviderLoginPassword = "none";

    struct Ms {
        std::string keyPath, password, keyId, serverCert;
    };
    struct Store {
        std::string storage, serial, serverCert;
    };
    struct Cp {
        std::string containerName, serverCert;
    };
    struct Sc {
        std::string keyId, serverCert;
    };
    struct Ssl {
        std::string path, key, cert, cpcert, password;
    };
    struct Mp {
        std::string path, key, cert, cpcert;
    };

    CCspSettings() = default;
    CCspSettings(const CCspSettings&) = delete;
    CCspSettings& operator=(const CCspSettings&) = delete;
    ~CCspSettings() { Reset(); }

    // Kind 0, every text emptied (the passwords wiped first).
    void Reset();
    // Kind 1: the ms password; kind 2: kProviderLoginPassword; kind 5: the ssl
    // password. Any other kind supplies none: empty and false.
    bool GetLoginPassword(std::string& password) const;

    uint32_t kind = 0;  // QCRYPTO::CryptoKind
    Ms ms;
    Store store;
    Cp cp;
    Sc sc;
    Ssl ssl;
    Mp mp;
};

// Reads the first `csp` child of parent into the settings, which it empties
// first. No `csp` child leaves kind 0 and succeeds. While connected it refuses
// and leaves the settings as they are. false with the refusal's text.
bool ParseCsp(const TiXmlElement& parent, bool connected, CCspSettings& settings, std::string& error);

// The readers of one type's elements, in the order they are required; the first
// missing one gives false with its text, and what was read before it stays.
bool ParseCspMS(const TiXmlElement& csp, CCspSettings& settings, std::string& error);
bool ParseCspCP(const TiXmlElement& csp, CCspSettings& settings, std::string& error);
bool ParseCspSC(const TiXmlElement& csp, CCspSettings& settings, std::string& error);
bool ParseCspMP(const TiXmlElement& csp, CCspSettings& settings, std::string& error);
bool ParseCspMPSSL(const TiXmlElement& csp, CCspSettings& settings, std::string& error);
bool ParseCspStore(const TiXmlElement& csp, CCspSettings& settings, std::string& error);

// The key directory of kind 1: the key path, the key id and a separator.
std::string MsKeyDirectory(const CCspSettings& settings);

// Builds the context of the settings' kind for one login. Kind 0: no context,
// crypto kind 0 in the session record, true. On success the session record
// takes the settings' kind. On failure no context is handed out and the error
// text says why.
bool CreateCryptoContext(CConnectionData& session, const CCspSettings& settings,
                         std::unique_ptr<CCryptoContext>& context, std::string& error);

}  // namespace qxa
