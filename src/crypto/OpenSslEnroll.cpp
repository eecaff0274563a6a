/*
 * Makes a certificate request for a new key and later installs the certificate that answers it.
 * CreateRequest clears away the old key set, generates the key, builds and signs the request and
 * returns it as Base64; ReceiveCertificate accepts only a certificate that fits that key. The same
 * object must live through both calls, because m_key links them. For kind 1 that member is the
 * sole copy of the key until SaveKeySet is called, while for the other kinds the key is also saved
 * in a container. Inside CreateRequest most failed steps are thrown as StepError and turned into
 * SetError and a result of 1.
 */
#include "crypto/OpenSslEnroll.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/x509v3.h>

#include "crypto/CspCertificates.h"
#include "crypto/GostBlobs.h"
#include "crypto/GostEngineLoader.h"
#include "crypto/GostKeys.h"
#include "crypto/KeyFiles.h"
#include "crypto/QCryptoFunctions.h"
#include "platform/CodePage.h"
#include "platform/Directories.h"
#include "platform/FsPath.h"

namespace qxa {

namespace QCRYPTO {

namespace {

constexpr const char* kCreate = "CCertRQClient::CreateRequest";
constexpr uint32_t kUnsupportedProvider = 1;
constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
constexpr uint32_t NTE_FAIL = 0x80090020;
constexpr uint32_t CRYPT_E_INVALID_X500_STRING = 0x80092023;
constexpr int kRequestKeyBits = 2048;

// The key a kind's request makes: RSA for kind 1; GOST R 34.10-2012 with 512
// bits for the 2012 provider of kinds 2 and 6, GOST R 34.10-2001 for kind 3.
csp::PKey NewKey(int32_t kind) {
    if (kind == 1) return csp::PKey(EVP_RSA_gen(kRequestKeyBits));
    return csp::PKey(csp::GostGenerateKey(kind == 3 ? NID_id_GostR3410_2001 : NID_id_GostR3410_2012_512, "A"));
}

// The split by kind must stay in step with NewKey, since the digest has to suit the key that signs
// the request.
const EVP_MD* RequestDigest(int32_t kind) {
    if (kind == 1) return EVP_sha256();
    return csp::GostDigestOfAlg(kind == 3 ? 0x801E : 0x8022);
}

struct ReqFree {
    void operator()(X509_REQ* r) const { X509_REQ_free(r); }
};
struct NameFree {
    void operator()(X509_NAME* n) const { X509_NAME_free(n); }
};
// Frees the extensions together with the stack that holds them.
struct ExtsFree {
    void operator()(STACK_OF(X509_EXTENSION) * s) const { sk_X509_EXTENSION_pop_free(s, X509_EXTENSION_free); }
};

// A step that failed: its code and name.
struct StepError {
    uint32_t code;
    const char* step;
};

// Only spaces are cut, not tabs. A text of nothing but spaces becomes empty.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    const auto e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// "K=V, K=V, ..." into a name, in order. Empty parts are skipped.
std::unique_ptr<X509_NAME, NameFree> ParseSubject(const std::string& subject) {
    std::unique_ptr<X509_NAME, NameFree> name(X509_NAME_new());
    std::size_t at = 0;
    // After the last part, at is size + 1, which ends the loop. For "CN=abc, O=X" of 11
    // characters, at goes 0, 7, 12.
    while (name && at <= subject.size()) {
        std::size_t comma = subject.find(',', at);
        if (comma == std::string::npos) comma = subject.size();
        const std::string part = Trim(subject.substr(at, comma - at));
        at = comma + 1;
        // This lets an empty organisation pass: the subject then ends in ", " and its last part is
        // blank.
        if (part.empty()) continue;
        // The first equals sign splits the part, so a value may contain more of them. A comma
        // cannot be part of a value: "O=A, B" leaves the part "B", which has no equals sign, and
        // the whole subject is refused.
        const std::size_t eq = part.find('=');
        if (eq == std::string::npos || eq == 0) return nullptr;
        const std::string key = Trim(part.substr(0, eq));
        const std::string value = platform::Cp1251ToUtf8(Trim(part.substr(eq + 1)));
        // Set as given, without the library's length table: a common name may
        // hold the 128 characters the subject allows.
        const int type = key == "C" ? V_ASN1_PRINTABLESTRING : V_ASN1_UTF8STRING;
        // Position -1 appends and set 0 starts a new component, which keeps the order of the text.
        if (X509_NAME_add_entry_by_txt(name.get(), key.c_str(), type,
                                       reinterpret_cast<const unsigned char*>(value.c_str()),
                                       static_cast<int>(value.size()), -1, 0) != 1)
            return nullptr;
    }
    return name;
}

std::string Base64(const std::vector<uint8_t>& der) {
    // Four characters for each started group of three bytes, plus one for the zero that
    // EVP_EncodeBlock writes at the end. For 10 bytes that is 17, and the resize below then leaves
    // 16.
    std::string out(4 * ((der.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), der.data(), static_cast<int>(der.size()));
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

bool AddExtension(STACK_OF(X509_EXTENSION) * list, int nid, const char* value) {
    X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, nullptr, nid, value);
    if (!e) return false;
    // The stack owns the extension only after a successful push; until then it has to be freed
    // here.
    if (sk_X509_EXTENSION_push(list, e) <= 0) {
        X509_EXTENSION_free(e);
        return false;
    }
    return true;
}

}  // namespace

OpenSslEnroll::~OpenSslEnroll() {
    ReleaseRequestObject();
    // The string's own destructor would release the memory with the password still in it.
    OPENSSL_cleanse(m_password.data(), m_password.size());
}

void OpenSslEnroll::ReleaseRequestObject() { m_key.reset(); }

// Returns 0 with the Base64 text in request, or 1 with the error set and request empty. The
// members are filled before the first step because DeleteKeySet works from them.
uint32_t OpenSslEnroll::CreateRequest(const char* keyDirectory, const char* organisation, const char* commonName,
                                      const char* keyId, const char* password, int32_t kind, std::string& request,
                                      const char* subdirectory) {
    CancelRequest();
    request.clear();
    auto text = [](const char* s) { return std::string(s ? s : ""); };
    // Texts longer than their fields are refused, not cut: a cut key id or
    // password would make key files no one can open again.
    const std::string id = text(keyId), pass = text(password), dir = text(keyDirectory), sub = text(subdirectory);
    // The first text over its limit is the one named in the error. Null arguments have become
    // empty strings and pass.
    const char* tooLong = id.size() > 127    ? "key id"
                          : pass.size() > 24 ? "password"
                          : dir.size() > 259 ? "key directory"
                          : sub.size() > 259 ? "subdirectory"
                                             : nullptr;
    if (tooLong) {
        SetError(ERROR_INVALID_PARAMETER, tooLong, kCreate);
        return 1;
    }
    m_kind = kind;
    // Wiped before the assignment, which could otherwise leave parts of a longer old password in
    // memory.
    OPENSSL_cleanse(m_password.data(), m_password.size());
    m_password = pass;
    m_keyId = id;
    m_keyDirectory = dir;
    m_subdirectory = sub;
    try {
        if (!setProvider(kind)) throw StepError{kUnsupportedProvider, "Unsupported Crypto Provider Type"};
        m_containerName = MakeContainerName(m_keyId.c_str());
        // Tested before anything is deleted, so a key id with no usable container directory does
        // not cost the user an existing key set.
        if (kind != 1 && csp::ContainerDirectory(m_keyId.c_str()).empty())
            throw StepError{ERROR_INVALID_PARAMETER, "put_ContainerName"};
        // Removes an earlier key set under the same names. On failure it has already set its own
        // error, so this returns directly; a StepError would overwrite it.
        if (DeleteKeySet(1) == 0) return 1;

        csp::PKey key = NewKey(kind);
        if (!key) throw StepError{NTE_FAIL, "get_PrivateKey"};

        // Large enough for the longest text: 3 for "CN=", 128, 2 for the separator and 512 make
        // 645, plus the zero, in 657 bytes. The organisation is not a bare name but further "K=V"
        // parts, as ParseSubject refuses a part without an equals sign.
        char subject[16 + 128 + 512 + 1];
        std::snprintf(subject, sizeof subject, "CN=%.128s, %.512s", commonName ? commonName : "",
                      organisation ? organisation : "");
        std::unique_ptr<X509_NAME, NameFree> name = ParseSubject(subject);
        if (!name) throw StepError{CRYPT_E_INVALID_X500_STRING, "Encode"};

        std::unique_ptr<X509_REQ, ReqFree> req(X509_REQ_new());
        // Version 0 is how PKCS #10 encodes its version 1.
        if (!req || X509_REQ_set_version(req.get(), 0) != 1) throw StepError{NTE_FAIL, "Initialize(ContextUser)"};
        if (X509_REQ_set_subject_name(req.get(), name.get()) != 1) throw StepError{NTE_FAIL, "put_Subject"};
        if (X509_REQ_set_pubkey(req.get(), key.get()) != 1) throw StepError{NTE_FAIL, "get_PrivateKey"};

        std::unique_ptr<STACK_OF(X509_EXTENSION), ExtsFree> extensions(sk_X509_EXTENSION_new_null());
        if (!extensions || !AddExtension(extensions.get(), NID_ext_key_usage, "clientAuth"))
            throw StepError{NTE_FAIL, "InitializeEncode"};
        if (!AddExtension(extensions.get(), NID_key_usage,
                          "digitalSignature,nonRepudiation,keyEncipherment,dataEncipherment"))
            throw StepError{NTE_FAIL, "InitializeEncode"};
        if (X509_REQ_add_extensions(req.get(), extensions.get()) != 1) throw StepError{NTE_FAIL, "get_X509Extensions"};
        // Signing comes last because the signature covers the subject, the public key and the
        // extensions; a change after it would make the request invalid.
        if (X509_REQ_sign(req.get(), key.get(), RequestDigest(kind)) <= 0) throw StepError{NTE_FAIL, "CreateRequest"};

        unsigned char* der = nullptr;
        const int n = i2d_X509_REQ(req.get(), &der);
        if (n <= 0) throw StepError{NTE_FAIL, "CreateRequest"};
        request = Base64(std::vector<uint8_t>(der, der + n));
        OPENSSL_free(der);
        // The GOST kinds' key lives in its container from now on, as a
        // provider's would; kind 1's stays here until its certificate comes.
        if (kind != 1) {
            // Saved without a certificate for now; ReceiveCertificate adds it when it comes.
            const uint32_t saved = csp::SaveContainer(m_keyId.c_str(), key.get(), nullptr, 0);
            if (saved != 0) {
                // A request whose key was not stored must not reach the caller, as its certificate
                // could not be used.
                request.clear();
                throw StepError{saved, "CreateRequest"};
            }
        }

        // Kept for the container kinds as well, because ReceiveCertificate compares the answer's
        // public key with it.
        m_key = std::move(key);
        if (commonName && *commonName) m_commonName = commonName;
        m_requestPending = true;
        // This request's certificate is not installed yet, whatever an earlier one's was.
        m_deleteRequestCert = true;
        return 0;
    } catch (const StepError& e) {
        SetError(e.code, e.step, kCreate);
        return 1;
    }
}

// Returns 1 when the certificate was installed and 0 otherwise. The flag must be 0 for kind 1 and
// 1 for the other kinds; a wrong flag, an empty answer or no key from CreateRequest gives 0
// without setting an error here.
uint32_t OpenSslEnroll::ReceiveCertificate(uint32_t certificateFlag, const uint8_t* answer, uint32_t size) {
    static const char* const kFunc = "CCertRQClient::ReceiveCertificate";
    if (certificateFlag != (m_kind != 1 ? 1u : 0u) || !m_key || !answer || size == 0) return 0;
    uint32_t result = 0;
    if (certificateFlag == 0) {
        // The answer must be a certificate of this request's key.
        csp::Cert cert = csp::CertFromBytes(answer, size);
        if (!cert || X509_check_private_key(cert.get(), m_key.get()) != 1) {
            SetError(QC_PUBLIC_KEY, "X509_check_private_key", kFunc);
        } else {
            result = SaveKeySet(answer, size);
        }
    } else {
        // The answer's certificate goes into the key's container.
        csp::Cert cert = csp::CertFromBytes(answer, size);
        unsigned char* der = nullptr;
        // With no certificate, der stays null, which OPENSSL_free below accepts.
        const int n = cert ? i2d_X509(cert.get(), &der) : 0;
        if (!cert || X509_check_private_key(cert.get(), m_key.get()) != 1 || n <= 0) {
            SetError(QC_PUBLIC_KEY, "InstallResponse", kFunc);
        } else if (const uint32_t r = csp::SaveContainerCertificate(m_keyId.c_str(), der, static_cast<std::size_t>(n));
                   r != 0) {
            SetError(r, "InstallResponse", kFunc);
        } else {
            m_deleteRequestCert = false;
            result = 1;
        }
        OPENSSL_free(der);
    }
    CancelRequest();
    // The 0 keeps the files just written and drops only the key in memory. After a failure the key
    // stays, so another answer can still be tried.
    if (certificateFlag == 0 && result == 1) DeleteKeySet(0);
    return result;
}

// Touches neither the key nor a container, so calling it at the start of CreateRequest loses
// nothing there.
void OpenSslEnroll::CancelRequest() {
    if (!m_requestPending || !m_deleteRequestCert) return;
    // No request certificate is kept in a store by this enrolment: only the mark goes.
    m_requestPending = false;
}

// Returns 1 when the way is clear for a new key and 0 when the directory step failed. For kind 1 a
// non-zero deleteFiles also clears the key files' subdirectory, provided one was given; the key in
// memory goes in either case.
uint32_t OpenSslEnroll::DeleteKeySet(uint32_t deleteFiles) {
    static const char* const kFunc = "CCertRQClient::DeleteKeySet";
    if (m_kind == 1) {
        if (deleteFiles && !m_subdirectory.empty()) {
            // Creating the directory doubles as the test for an old one: EEXIST means earlier key
            // files may be there and are removed, while 0 means the directory is new and stays.
            const uint32_t r = platform::CreateSubDirectory(m_keyDirectory.c_str(), m_subdirectory.c_str());
            if (r == EEXIST) {
                const std::string dir = platform::JoinPath(m_keyDirectory.c_str(), m_subdirectory.c_str());
                std::remove(platform::JoinPath(dir.c_str(), csp::kKeyHeaderFile).c_str());
                std::remove(platform::JoinPath(dir.c_str(), csp::kKeyDataFile).c_str());
                platform::DeleteDirectoryTree(m_keyDirectory.c_str(), m_subdirectory.c_str(), nullptr);
            } else if (r != 0) {
                SetError(r, "CreateSubdir", kFunc);
                return 0;
            }
        }
        m_key.reset();  // the container of kind 1 is this object's memory
        return 1;
    }
    // The answer is not examined, so the result is 1 whether or not a container was there.
    if (m_kind == 2 || m_kind == 3 || m_kind == 6) csp::DeleteContainer(m_keyId.c_str());
    return 1;
}

// Deletes the regular files in the store's directory, whichever certificates they hold. True means
// at least one was deleted, even if a later one failed and set the error; an empty store gives
// false with no error set here.
bool OpenSslEnroll::DelCertFromSysStore(const char* storeName) {
    static const char* const kFunc = "CCertRQClient::DelCertFromSysStore";
    std::error_code ec;
    const std::filesystem::path dir = platform::PathFromCp1251(csp::StoreDirectory(storeName));
    std::filesystem::directory_iterator it(dir, ec);
    if (ec) {
        SetError(static_cast<uint32_t>(ec.value()), "CertOpenStore", kFunc);
        return false;
    }
    bool deleted = false;
    for (const auto& e : it) {
        if (!e.is_regular_file(ec)) continue;
        if (!std::filesystem::remove(e.path(), ec)) {
            SetError(static_cast<uint32_t>(ec.value()), "CertDeleteCertificateFromStore", kFunc);
            // Stops at the first file that cannot be removed, leaving the remaining ones in place.
            break;
        }
        deleted = true;
    }
    return deleted;
}

}  // namespace QCRYPTO

}  // namespace qxa
