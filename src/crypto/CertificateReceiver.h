#pragma once
// What takes the server's answer to the registration of a new user key: the
// certificate-request client. The file receiver hands the answer over through
// this interface, so that it needs nothing else of that client.
#include <cstdint>
#include <vector>

namespace qxa {

class ICertificateReceiver {
public:
    virtual ~ICertificateReceiver() = default;
    // The certificate flag is 1 for a GOST provider's answer, 0 otherwise;
    // 1 when the answer was taken, 0 when it failed or was refused.
    virtual int32_t ReceiveCertificate(uint32_t certificateFlag, const std::vector<uint8_t>& answer) = 0;
    // Whether a registration was asked for and awaits its answer: only then
    // does the file receiver take one.
    virtual bool RegistrationPending() const = 0;
};

}  // namespace qxa
