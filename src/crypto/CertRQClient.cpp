/*
 * Passes each call on to the one OpenSslEnroll that the constructor creates and the client owns
 * until it is destroyed. The client has no other field, so whatever must last from CreateRequest
 * to ReceiveCertificate, and the error details read afterwards, comes from that object.
 */
#include "crypto/CertRQClient.h"

#include "crypto/OpenSslEnroll.h"

namespace qxa {

namespace QCRYPTO {

CCertRQClient::CCertRQClient() : m_enroll(std::make_unique<OpenSslEnroll>()) {}
// Defaulted here and not in the header, where OpenSslEnroll is only declared: unique_ptr needs the
// complete type to delete it.
CCertRQClient::~CCertRQClient() = default;

uint32_t CCertRQClient::CreateRequest(const char* keyDirectory, const char* organisation, const char* commonName,
                                      const char* keyId, const char* password, int32_t kind, std::string& request,
                                      const char* subdirectory) {
    return m_enroll->CreateRequest(keyDirectory, organisation, commonName, keyId, password, kind, request,
                                   subdirectory);
}

void CCertRQClient::ReleaseRequestObject() { m_enroll->ReleaseRequestObject(); }

uint32_t CCertRQClient::ReceiveCertificate(uint32_t certificateFlag, const uint8_t* answer, uint32_t size) {
    return m_enroll->ReceiveCertificate(certificateFlag, answer, size);
}

// Three arguments select the pointer overload above, so this does not call itself. Its 0 or 1
// survives the cast to the interface's signed type. An empty answer is passed on with size 0, and
// its pointer may then be null.
int32_t CCertRQClient::ReceiveCertificate(uint32_t certificateFlag, const std::vector<uint8_t>& answer) {
    return static_cast<int32_t>(
        ReceiveCertificate(certificateFlag, answer.data(), static_cast<uint32_t>(answer.size())));
}

bool CCertRQClient::RegistrationPending() const { return m_enroll->AwaitsAnswer(); }

void CCertRQClient::CancelRequest() { m_enroll->CancelRequest(); }
uint32_t CCertRQClient::DeleteKeySet(uint32_t deleteFiles) { return m_enroll->DeleteKeySet(deleteFiles); }
bool CCertRQClient::DelCertFromSysStore(const char* storeName) { return m_enroll->DelCertFromSysStore(storeName); }
bool CCertRQClient::setProvider(int32_t kind) { return m_enroll->setProvider(kind); }

const char* CCertRQClient::GetText() const { return m_enroll->GetText(); }
uint32_t CCertRQClient::GetCode() const { return m_enroll->GetCode(); }
const char* CCertRQClient::GetWhat() const { return m_enroll->GetWhat(); }
const char* CCertRQClient::GetFunc() const { return m_enroll->GetFunc(); }

}  // namespace QCRYPTO

}  // namespace qxa
