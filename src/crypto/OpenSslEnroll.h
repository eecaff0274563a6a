#pragma once
// The enrolment of this system over OpenSSL: a new key made in memory, a
// PKCS #10 request for it (the subject "CN=<name>, <organisation>", client
// authentication as extended key usage, digital signature, non-repudiation,
// key and data encipherment as key usage), and the server's answer taken in.
// Kind 1 keeps the key in the key files once its certificate has come; the
// GOST kinds 2, 3 and 6 keep it in the container "QUARVEL_" + key id, where
// the answer's certificate joins it.
#include "crypto/Enroll.h"

namespace qxa {

namespace QCRYPTO {

class OpenSslEnroll final : public Enroll {
public:
    ~OpenSslEnroll() override;

    uint32_t CreateRequest(const char* keyDirectory, const char* organisation, const char* commonName,
                           const char* keyId, const char* password, int32_t kind, std::string& request,
                           const char* subdirectory) override;
    void ReleaseRequestObject() override;
    uint32_t ReceiveCertificate(uint32_t certificateFlag, const uint8_t* answer, uint32_t size) override;
    void CancelRequest() override;
    uint32_t DeleteKeySet(uint32_t deleteFiles) override;

    // Deletes every certificate of the named store; true when one or more went.
    bool DelCertFromSysStore(const char* storeName);
};

}  // namespace QCRYPTO

}  // namespace qxa
