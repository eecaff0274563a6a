/*
 * Passes each operation to GatedRun as a lambda, together with a rule and the value to give on
 * failure. The wrappers that reach the server test the abort event inside the lambda, just before
 * the request; SendCachedPackets and SignBuffer work locally and do not test it. References are
 * captured, so the arguments must outlive the call.
 */
#include "tradeclient/files/FileTransferWrappers.h"

#include "crypto/CryptoContext.h"
#include "tradeclient/files/FileRequests.h"
#include "tradeclient/session/GatedRun.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

constexpr RequestRule kSessionRule{kGateSession, OnRequestError::EndSession, 1};
constexpr RequestRule kLoadedRule{kGateSession | kGateReferenceData, OnRequestError::EndSession, 1};
constexpr RequestRule kUngatedRule{kGateNone, OnRequestError::EndSession, 1};
constexpr uint8_t kUploadFailed = 3;
constexpr uint32_t kSignatureMax = 1024;
constexpr uint8_t kSignSteps = 7;

bool Aborted(CTSClient& session) { return session.Owner().abortEvent.IsSet(); }

}  // namespace

uint8_t SendFileBuffer(CTSClient& session, const CSendBuffer& buffer) {
    return GatedRun(session, kLoadedRule, uint8_t{0}, [&]() -> uint8_t {
        if (Aborted(session)) return 0;
        return SendFileRequest(session, buffer);
    });
}

uint8_t UploadFile(CTSClient& session, CUploadRecord& record) {
    return GatedRun(session, kUngatedRule, kUploadFailed, [&]() -> uint8_t {
        if (Aborted(session)) return kUploadFailed;
        return SendFile(session, record);
    });
}

std::unique_ptr<CFileInfo> GetFile(CTSClient& session, const CFileInfo& request) {
    return GatedRun(session, kLoadedRule, std::unique_ptr<CFileInfo>(), [&]() -> std::unique_ptr<CFileInfo> {
        // Held from the abort test through the request. GetFileRequest takes the same lock again,
        // so it has to be one that its holder can take twice.
        CWriteGuard guard(session.GetLock());
        if (Aborted(session)) return nullptr;
        return GetFileRequest(session, request);
    });
}

uint8_t Upload(CTSClient& session, CUploadDescriptor& descriptor) {
    return GatedRun(session, kSessionRule, uint8_t{0}, [&]() -> uint8_t {
        if (Aborted(session)) return 0;
        return UploadRequest(session, descriptor);
    });
}

uint32_t CancelUpload(CTSClient& session) {
    return GatedRun(session, kSessionRule, uint32_t{0}, [&]() -> uint32_t {
        if (Aborted(session)) return 0;
        return CancelUploadRequest(session);
    });
}

std::unique_ptr<CSecPacketItem> SendCachedPackets(CTSClient& session, const CSecPacketItem& item) {
    return GatedRun(session, kLoadedRule, std::unique_ptr<CSecPacketItem>(),
                    [&] { return SendPackets(session, item); });
}

uint32_t SignBuffer(CTSClient& session, const uint8_t* data, uint32_t length, std::vector<uint8_t>& signature) {
    return GatedRun(session, kLoadedRule, uint32_t{0}, [&]() -> uint32_t {
        CWriteGuard guard(session.GetLock());
        CCryptoContext* context = session.Stream().GetContext();
        // A null pointer is accepted only with length 0.
        if (!context || (!data && length > 0)) return 0;
        std::vector<uint8_t> out(kSignatureMax);
        // Goes in as the buffer's capacity and comes back as the signature's length. It is checked
        // against the capacity before the resize, which would otherwise pad the signature with
        // zeros.
        uint32_t size = kSignatureMax;
        if (context->Sign(data, length, out.data(), &size, kSignSteps) != 0 || size > kSignatureMax) return 0;
        out.resize(size);
        // Replaced only on success; when the result is 0 the caller's vector keeps its earlier
        // contents.
        signature = std::move(out);
        return 1;
    });
}

}  // namespace qxa
