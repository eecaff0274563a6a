#pragma once
// The gated entry points of the file road for an automation host: each checks
// its gates, sends nothing once the session's abort event is set, and turns a
// failure into the request failure handling and its failure value.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/FileRecords.h"
#include "risk/SecPacketItem.h"

namespace qxa {

class CTSClient;

// RQ_SEND_FILE with a whole memory block (session and reference data): its
// last status, 0 on failure.
uint8_t SendFileBuffer(CTSClient& session, const CSendBuffer& buffer);
// One chunk of an uploader's file (no gate of its own: SendFile answers 3
// without a session): the server's status; 3 on failure, which the uploader
// counts as failed, never as a file sent.
uint8_t UploadFile(CTSClient& session, CUploadRecord& record);
// RQ_GET_FILE (session and reference data): the server's entry, none on failure.
std::unique_ptr<CFileInfo> GetFile(CTSClient& session, const CFileInfo& request);
// RQ_UPLOAD (session): the server's status, 0 on failure.
uint8_t Upload(CTSClient& session, CUploadDescriptor& descriptor);
// RQ_CANCEL_UPLOAD (session): 0.
uint32_t CancelUpload(CTSClient& session);
// The securities packet from the cache (session and reference data); none on failure.
std::unique_ptr<CSecPacketItem> SendCachedPackets(CTSClient& session, const CSecPacketItem& item);
// Signs the buffer with the session's own key (session and reference data):
// 1 with the signature, 0 without a crypto context or when signing fails.
uint32_t SignBuffer(CTSClient& session, const uint8_t* data, uint32_t length, std::vector<uint8_t>& signature);

}  // namespace qxa
