#pragma once
// The dispatcher's certificate-request client: it makes a new user key with a
// PKCS #10 request for it and takes the server's answer in (for kind 1 into
// the key files). Each operation goes to its enrolment.
#include <cstdint>
#include <memory>
#include <string>

#include "crypto/CertRQError.h"
#include "crypto/CertificateReceiver.h"

namespace qxa {

namespace QCRYPTO {

class OpenSslEnroll;

class CCertRQClient final : public ICertRQErrorInfo, public ICertificateReceiver {
public:
    CCertRQClient();
    virtual ~CCertRQClient();
    CCertRQClient(const CCertRQClient&) = delete;
    CCertRQClient& operator=(const CCertRQClient&) = delete;

    // 0 done, 1 failed. `request` receives the request in Base64 without header lines.
    uint32_t CreateRequest(const char* keyDirectory, const char* organisation, const char* commonName,
                           const char* keyId, const char* password, int32_t kind, std::string& request,
                           const char* subdirectory);
    void ReleaseRequestObject();
    // 1 done, 0 failed or refused.
    uint32_t ReceiveCertificate(uint32_t certificateFlag, const uint8_t* answer, uint32_t size);
    // The same for the file receiver, which holds the answer it downloaded.
    int32_t ReceiveCertificate(uint32_t certificateFlag, const std::vector<uint8_t>& answer) override;
    bool RegistrationPending() const override;
    void CancelRequest();
    uint32_t DeleteKeySet(uint32_t deleteFiles);
    bool DelCertFromSysStore(const char* storeName);
    bool setProvider(int32_t kind);

    const char* GetText() const override;
    uint32_t GetCode() const override;
    const char* GetWhat() const override;
    const char* GetFunc() const override;

private:
    std::unique_ptr<OpenSslEnroll> m_enroll;
};

}  // namespace QCRYPTO

}  // namespace qxa
