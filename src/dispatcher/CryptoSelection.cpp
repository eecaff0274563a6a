/*
 * Turns a `csp` element into provider settings, and those settings into the crypto context of one
 * login. ParseCsp empties the settings, looks the type up in a table and lets that row's reader
 * copy the required child elements into the part of the settings its kind uses; the kind is set
 * last. CreateCryptoContext later switches on that kind, passes the same part to the matching Init
 * call and hands the context over only when it returned 0. The kind therefore links the two
 * halves: a type needs its table row, its reader and its branch in the switch to agree.
 */
#include "dispatcher/CryptoSelection.h"

#include <cstring>

#include "crypto/CryptoContext.h"
#include "crypto/CryptoFactory.h"
#include "model/ConnectionData.h"
#include "model/SecretWipe.h"
#include "platform/Cp1251Literal.h"

namespace qxa {

using namespace platform::literals;

namespace {

constexpr uint32_t kBadKeyPassword = 0x80090005u;  // the provider's NTE_BAD_DATA
constexpr std::size_t kErrorTextMax = 1023;

// An element counts when it exists and holds a text.
bool ReadText(const TiXmlElement& parent, const char* name, std::string& to) {
    // Only the first child of that name is looked at. An empty element such as <key/> has no text,
    // so it counts as missing, and `to` keeps its value.
    const TiXmlElement* element = parent.FirstChildElement(name);
    const char* text = element ? element->GetText() : nullptr;
    if (!text) return false;
    to = text;
    return true;
}

// One required element: its name, the settings field that receives its text, and the refusal when
// it is missing. The field pointer aims into the caller's settings, so a list is built anew for
// each call.
struct Required {
    const char* element;
    std::string* field;
    const char* missing;
};

// List order decides which refusal the client sees: with both key_id and password missing from an
// MS element, the text is about the key id, and the password is never looked up.
template <std::size_t N>
bool ReadAll(const TiXmlElement& csp, const Required (&list)[N], std::string& error) {
    for (const Required& item : list) {
        if (!ReadText(csp, item.element, *item.field)) {
            error = item.missing;
            return false;
        }
    }
    return true;
}

constexpr const char* kNoServerCert = "You have to specify server certificate.";
constexpr const char* kNoPath = "You have to specify path.";
constexpr const char* kNoKey = "You have to specify key.";
constexpr const char* kNoCert = "You have to specify cert.";
constexpr const char* kNoCpcert = "You have to specify cpcert.";

using Reader = bool (*)(const TiXmlElement&, CCspSettings&, std::string&);

struct CspType {
    const char* name;
    uint32_t kind;
    Reader reader;
};

// Names are matched exactly, case included. The three CPBB names share one reader and the same
// fields, so only the kind tells them apart afterwards.
const CspType kTypes[] = {
    {"MS", QCRYPTO::KIND_MS, ParseCspMS},
    {"CP", QCRYPTO::KIND_CP, ParseCspCP},
    {"SC", QCRYPTO::KIND_SC, ParseCspSC},
    {"MP", QCRYPTO::KIND_MP, ParseCspMP},
    {"MPSSL", QCRYPTO::KIND_MPSSL, ParseCspMPSSL},
    {"CPBB", QCRYPTO::KIND_CPBB, ParseCspStore},
    {"CPBB_2012_256", QCRYPTO::KIND_CPBB_2012_256, ParseCspStore},
    {"CPBB_2012_512", QCRYPTO::KIND_CPBB_2012_512, ParseCspStore},
};

}  // namespace

// The passwords are handled by WipeText and are not in the list below. A new text field has to be
// added here, or its value survives into the next `csp` that is read.
void CCspSettings::Reset() {
    WipeText(ms.password);
    WipeText(ssl.password);
    kind = 0;
    for (std::string* text : {&ms.keyPath, &ms.keyId, &ms.serverCert, &store.storage, &store.serial, &store.serverCert,
                              &cp.containerName, &cp.serverCert, &sc.keyId, &sc.serverCert, &ssl.path, &ssl.key,
                              &ssl.cert, &ssl.cpcert, &mp.path, &mp.key, &mp.cert, &mp.cpcert})
        text->clear();
}

bool CCspSettings::GetLoginPassword(std::string& password) const {
    switch (kind) {
        case QCRYPTO::KIND_MS: password = ms.password; return true;
        case QCRYPTO::KIND_CP: password = kProviderLoginPassword; return true;
        case QCRYPTO::KIND_MPSSL: password = ssl.password; return true;
        default: password.clear(); return false;
    }
}

bool ParseCspMS(const TiXmlElement& csp, CCspSettings& s, std::string& error) {
    const Required list[] = {{"key_path", &s.ms.keyPath, "You have to specify key path."},
                             {"key_id", &s.ms.keyId, "You have to specify key id."},
                             {"password", &s.ms.password, "You have to specify password."},
                             {"server_cert", &s.ms.serverCert, kNoServerCert}};
    return ReadAll(csp, list, error);
}

bool ParseCspCP(const TiXmlElement& csp, CCspSettings& s, std::string& error) {
    const Required list[] = {{"container_name", &s.cp.containerName, "You have to specify container name."},
                             {"server_cert", &s.cp.serverCert, kNoServerCert}};
    return ReadAll(csp, list, error);
}

bool ParseCspSC(const TiXmlElement& csp, CCspSettings& s, std::string& error) {
    const Required list[] = {{"key_id", &s.sc.keyId, "You have to specify key id."},
                             {"server_cert", &s.sc.serverCert, kNoServerCert}};
    return ReadAll(csp, list, error);
}

// Reads the same first four elements as the MPSSL reader, but into `mp` instead of `ssl`, and asks
// for no password.
bool ParseCspMP(const TiXmlElement& csp, CCspSettings& s, std::string& error) {
    const Required list[] = {{"path", &s.mp.path, kNoPath},
                             {"key", &s.mp.key, kNoKey},
                             {"cert", &s.mp.cert, kNoCert},
                             {"cpcert", &s.mp.cpcert, kNoCpcert}};
    return ReadAll(csp, list, error);
}

bool ParseCspMPSSL(const TiXmlElement& csp, CCspSettings& s, std::string& error) {
    const Required list[] = {{"path", &s.ssl.path, kNoPath},
                             {"key", &s.ssl.key, kNoKey},
                             {"cert", &s.ssl.cert, kNoCert},
                             {"cpcert", &s.ssl.cpcert, kNoCpcert},
                             {"password", &s.ssl.password, "You have to specify password."}};
    return ReadAll(csp, list, error);
}

bool ParseCspStore(const TiXmlElement& csp, CCspSettings& s, std::string& error) {
    const Required list[] = {{"storage", &s.store.storage, "You have to specify storage."},
                             {"serial", &s.store.serial, "You have to specify serial."},
                             {"server_cert", &s.store.serverCert, kNoServerCert}};
    return ReadAll(csp, list, error);
}

bool ParseCsp(const TiXmlElement& parent, bool connected, CCspSettings& settings, std::string& error) {
    // This test has to come before Reset, because a running connection still uses the settings.
    if (connected) {
        error = u8"Данная операция требует отключения от сервера. Необходимо выполнить команду Disconnect."_w1251;
        return false;
    }
    settings.Reset();
    const TiXmlElement* csp = parent.FirstChildElement("csp");
    if (!csp) return true;
    const char* type = csp->Attribute("type");
    if (!type) {
        error = "You have to specify at least one CSP.";
        return false;
    }
    // An explicit NONE ends like a missing `csp` element: settings emptied, kind 0, success.
    if (std::strcmp(type, "NONE") == 0) return true;
    for (const CspType& entry : kTypes) {
        if (std::strcmp(type, entry.name) != 0) continue;
        if (!entry.reader(*csp, settings, error)) return false;
        // Set only after the reader has found everything. An MS element without its password
        // leaves keyPath and keyId filled but kind 0, so the partly read texts select no provider.
        settings.kind = entry.kind;
        return true;
    }
    error = "Unsupported CSP type.";
    return false;
}

// Nothing is put between path and id, so the path must bring its own trailing separator: "keys/"
// and "A1" give "keys/A1/", while "keys" and "A1" give "keysA1/".
std::string MsKeyDirectory(const CCspSettings& settings) { return settings.ms.keyPath + settings.ms.keyId + "/"; }

bool CreateCryptoContext(CConnectionData& session, const CCspSettings& s, std::unique_ptr<CCryptoContext>& out,
                         std::string& error) {
    // Drops the caller's previous context first, so no failure below can leave an old one in
    // `out`.
    out.reset();
    error.clear();
    // Kinds outside the provider range end here; only KIND_NONE among them is a success. The
    // switch below relies on this check, since its default branch takes every remaining kind as a
    // store kind.
    if (s.kind < QCRYPTO::KIND_MS || s.kind > QCRYPTO::KIND_CPBB_2012_512) {
        session.cryptoKind = 0;
        if (s.kind == QCRYPTO::KIND_NONE) return true;
        error = "Wrong csp type";
        return false;
    }
    auto context = std::make_unique<CCryptoContext>();
    uint32_t result = 0;
    switch (s.kind) {
        case QCRYPTO::KIND_MS: {
            const std::string directory = MsKeyDirectory(s);
            result =
                context->InitMS(s.ms.keyId.c_str(), s.ms.password.c_str(), directory.c_str(), s.ms.serverCert.c_str());
            break;
        }
        case QCRYPTO::KIND_CP: result = context->InitCP(s.cp.containerName.c_str(), s.cp.serverCert.c_str()); break;
        case QCRYPTO::KIND_SC: result = context->InitSC(s.sc.keyId.c_str(), s.sc.serverCert.c_str()); break;
        case QCRYPTO::KIND_MP:
            result = context->InitMP(s.mp.path.c_str(), s.mp.key.c_str(), s.mp.cert.c_str(), s.mp.cpcert.c_str());
            break;
        case QCRYPTO::KIND_MPSSL:
            result = context->InitSSL(s.ssl.path.c_str(), s.ssl.key.c_str(), s.ssl.cert.c_str(), s.ssl.cpcert.c_str(),
                                      s.ssl.password.c_str());
            break;
        default:
            result = context->InitCPCA(s.store.storage.c_str(), s.store.serial.c_str(), s.store.serverCert.c_str());
            break;
    }
    if (result != 0) {
        // A wrong key password gets its own text for the MS kind only, and the code may sit in
        // either of the two result fields. For other kinds the same code is reported through
        // GetErrorText.
        if (s.kind == QCRYPTO::KIND_MS &&
            (context->ownResult == kBadKeyPassword || context->sessionResult == kBadKeyPassword)) {
            error = "Crypto system: Wrong key access password";
        } else {
            error = context->GetErrorText();
            // Keeps a failure from reaching the caller with an empty error text.
            if (error.empty()) error = "Unknown error";
            // A provider's text is cut to what a message of this kind holds.
            if (error.size() > kErrorTextMax) error.resize(kErrorTextMax);
        }
        return false;  // the context is released here
    }
    out = std::move(context);
    // Recorded together with the handover, so the session never names a provider whose Init call
    // has just failed.
    session.cryptoKind = s.kind;
    return true;
}

}  // namespace qxa
