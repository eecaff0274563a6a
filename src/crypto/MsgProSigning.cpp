/*
 * Makes and checks detached signatures through the message-protection library. Each public
 * function opens a scope with a guarded context, lets a helper load the CA and the signer's
 * certificate and do the work, and clears the library's lists whatever the helper answered. The
 * helpers stop at the first step that fails and hand back its name and code; an empty result means
 * success. A private key is not added here, so signing relies on one the caller has put into the
 * library beforehand.
 */
#include "crypto/MsgProSigning.h"

#include "crypto/MsgProApi.h"

namespace qxa {

namespace QCRYPTO {

namespace {

constexpr int kSignerKind = 4;

// Frees the context when the enclosing block ends, which is after the clearing calls written
// inside that block.
struct SignContextGuard {
    void* ctx = nullptr;
    ~SignContextGuard() {
        if (ctx) mp::FreeSignCTX(ctx);
    }
};

MsgProSignFailure SignIn(void* ctx, const uint8_t* caCert, size_t caLength, const uint8_t* cert, size_t certLength,
                         int verifyFlags, const uint8_t* data, uint32_t length, uint8_t* signature,
                         uint32_t* signatureLength) {
    // The null context is reported here and not in the caller, so the clearing calls after this
    // helper still run.
    if (!ctx) return {"GetSignCTX", MsgProCode(mp::GetMessageProLastError())};
    int answer = mp::AddCAFromBuffer(caCert, static_cast<uint32_t>(caLength));
    if (answer != 0) return {"AddCAFromBuffer", MsgProCode(answer)};
    if (verifyFlags != 0 && (answer = mp::SetCertificateVerifyFlags(verifyFlags)) != 0)
        return {"SetCertificateVerifyFlags", MsgProCode(answer)};
    answer = mp::AddSigner(ctx, kSignerKind, cert, static_cast<uint32_t>(certLength));
    if (answer != 0) return {"AddSigner", MsgProCode(answer)};
    if (signature) {
        void* out = signature;
        answer = mp::SignBufferEx(ctx, data, length, &out, signatureLength, 1);
        if (answer != 0) return {"SignBufferEx", MsgProCode(answer)};
        return {};
    }
    // A length query makes a complete signature as well, into memory the library allocates, so it
    // needs the private key just as a real signing does.
    void* out = nullptr;
    uint32_t outLength = 0;
    answer = mp::SignBufferEx(ctx, data, length, &out, &outLength, 1);
    // Freed before the answer is looked at, so a failing call that left a buffer behind does not
    // leak it.
    if (out) mp::FreeBuffer(out);
    if (answer != 0) return {"SignBufferEx", MsgProCode(answer)};
    *signatureLength = outLength;
    return {};
}

MsgProSignFailure VerifyIn(SignContextGuard& ctx, const uint8_t* caCert, size_t caLength, const uint8_t* cert,
                           size_t certLength, int verifyFlags, const uint8_t* data, uint32_t length,
                           const uint8_t* signature, uint32_t signatureLength) {
    int answer = mp::AddCAFromBuffer(caCert, static_cast<uint32_t>(caLength));
    if (answer != 0) return {"AddCAFromBuffer", MsgProCode(answer)};
    // The context goes into the caller's guard, so the early returns below need no cleanup of
    // their own.
    if (!(ctx.ctx = mp::GetSignCTX())) return {"GetSignCTX", MsgProCode(mp::GetMessageProLastError())};
    if (verifyFlags != 0 && (answer = mp::SetCertificateVerifyFlags(verifyFlags)) != 0)
        return {"SetCertificateVerifyFlags", MsgProCode(answer)};
    answer = mp::AddSigner(ctx.ctx, kSignerKind, cert, static_cast<uint32_t>(certLength));
    if (answer != 0) return {"AddSigner", MsgProCode(answer)};
    answer = mp::CheckBufferSignEx(ctx.ctx, signature, signatureLength, nullptr, nullptr, 0, data, length);
    if (answer != 0) return {"CheckBufferSignEx", MsgProCode(answer)};
    // Status is asked for index 0, which exists only when at least one signature was found.
    if (mp::GetSignatureCount(ctx.ctx) < 1) return {"GetSignatureCount", MsgProCode(mp::GetMessageProLastError())};
    answer = mp::GetSignatureStatus(ctx.ctx, 0);
    if (answer != 0) return {"GetSignatureStatus", MsgProCode(answer)};
    return {};
}

}  // namespace

MsgProSignFailure MsgProSignDetached(const uint8_t* caCert, size_t caLength, const uint8_t* cert, size_t certLength,
                                     int verifyFlags, const uint8_t* data, uint32_t length, uint8_t* signature,
                                     uint32_t* signatureLength) {
    MsgProSignFailure failure;
    {
        SignContextGuard ctx{mp::GetSignCTX()};
        failure =
            SignIn(ctx.ctx, caCert, caLength, cert, certLength, verifyFlags, data, length, signature, signatureLength);
        mp::ClearCAs();
        mp::ClearCertificates();
        // The caller's key goes too, so it must be added again before the next call, also between
        // a length query and the signing that follows it.
        mp::ClearPrivateKeys();
    }
    return failure;
}

MsgProSignFailure MsgProVerifyDetached(const uint8_t* caCert, size_t caLength, const uint8_t* cert, size_t certLength,
                                       int verifyFlags, const uint8_t* data, uint32_t length, const uint8_t* signature,
                                       uint32_t signatureLength) {
    MsgProSignFailure failure;
    {
        SignContextGuard ctx;
        failure =
            VerifyIn(ctx, caCert, caLength, cert, certLength, verifyFlags, data, length, signature, signatureLength);
        // Unlike after signing, private keys are left alone, as checking adds none.
        mp::ClearCertificates();
        mp::ClearCAs();
    }
    return failure;
}

}  // namespace QCRYPTO

}  // namespace qxa
