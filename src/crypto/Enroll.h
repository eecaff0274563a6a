#pragma once
// A certificate request's key and its life: the abstract enrolment with the
// request's settings (kind, key id, password, directories) and the key files'
// writer, which every implementation shares.
#include <cstdint>
#include <string>

#include "crypto/CertRQError.h"
#include "crypto/CspBlobs.h"

namespace qxa {

namespace QCRYPTO {

class Enroll : public CCertRQError {
public:
    ~Enroll() override = default;

    virtual uint32_t CreateRequest(const char* keyDirectory, const char* organisation, const char* commonName,
                                   const char* keyId, const char* password, int32_t kind, std::string& request,
                                   const char* subdirectory) = 0;
    virtual void ReleaseRequestObject() = 0;
    virtual uint32_t ReceiveCertificate(uint32_t certificateFlag, const uint8_t* answer, uint32_t size) = 0;
    virtual void CancelRequest() = 0;
    virtual uint32_t DeleteKeySet(uint32_t deleteFiles) = 0;

    // The key files of kind 1 for the request's key and the server's answer:
    // 1 written, 0 failed (nothing of this call left behind).
    uint32_t SaveKeySet(const uint8_t* answer, uint32_t size);

    // The provider of the request's kind; false (the enrolment released) when it has none.
    bool setProvider(int32_t kind);

    int32_t Kind() const { return m_kind; }
    bool RequestPending() const { return m_requestPending; }
    // A request made, neither cancelled nor answered yet (an answer taken or
    // refused ends it), whose key still waits for its certificate.
    bool AwaitsAnswer() const { return m_requestPending && m_deleteRequestCert && m_key != nullptr; }
    const std::string& ContainerName() const { return m_containerName; }

protected:
    int32_t m_kind = -1;
    std::string m_keyId;          // at most 127 characters
    std::string m_password;       // at most 24 characters; wiped when the object goes
    std::string m_containerName;  // "QUARVEL_" + key id
    std::string m_keyDirectory;   // at most 259 characters
    std::string m_subdirectory;   // at most 259 characters; empty: none
    bool m_requestPending = false;
    bool m_deleteRequestCert = true;
    std::string m_commonName;
    std::string m_providerName;
    uint32_t m_providerType = 0;
    // The request's key, in memory only: the container of kind 1 until its
    // certificate arrives and the key files take it.
    csp::PKey m_key;
};

}  // namespace QCRYPTO

}  // namespace qxa
