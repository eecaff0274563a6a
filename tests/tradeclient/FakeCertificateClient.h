#pragma once
// A certificate-request client that keeps the answers handed to it; a
// registration is pending unless a test says otherwise.
#include <cstdint>
#include <vector>

#include "crypto/CertificateReceiver.h"

namespace tstest {

class FakeCertificateClient final : public qxa::ICertificateReceiver {
public:
    int32_t ReceiveCertificate(uint32_t flag, const std::vector<uint8_t>& answer) override {
        flags.push_back(flag);
        answers.push_back(answer);
        return 1;
    }
    bool RegistrationPending() const override { return pending; }

    bool pending = true;
    std::vector<uint32_t> flags;
    std::vector<std::vector<uint8_t>> answers;
};

}  // namespace tstest
