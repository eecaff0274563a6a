#pragma once
// Files and larger blocks with the server: a file sent in chunks, a memory
// block, a file asked for (its contents come as event 97), an upload prepared
// or cancelled (its chunks come as event 32), and the securities packets,
// asked of the server or filled from the cache. Each exchange takes the
// session's lock itself; a failure is logged with the stream's trace and
// thrown as its text.
#include <cstdint>
#include <memory>

#include "model/FileRecords.h"
#include "risk/SecPacketItem.h"

namespace qxa {

class CTSClient;

// The status RQ_SEND_FILE answers with for one chunk of the record: 0 the
// file is complete, 1 send the next chunk, 2 to 6 refused; 3 without a
// session or before the reference data (nothing is sent).
uint8_t SendFile(CTSClient& session, CUploadRecord& record);
// The whole block in as many chunks as it takes; the last status, or a
// refusal (2 to 6) at once.
uint8_t SendFileRequest(CTSClient& session, const CSendBuffer& buffer);
// The server's entry for the file asked for (kind, id and name copied from the request).
std::unique_ptr<CFileInfo> GetFileRequest(CTSClient& session, const CFileInfo& request);
// The server's status; 0 and 1 set the refresh override, 1 also puts the
// answer's name and values into the descriptor.
uint8_t UploadRequest(CTSClient& session, CUploadDescriptor& descriptor);
// 0.
uint32_t CancelUploadRequest(CTSClient& session);
// The server's figures for every client of the item, in its order.
std::unique_ptr<CSecPacketItem> PacketRequest(CTSClient& session, const CSecPacketItem& item);
// The same figures from the cache's calculations, without a request; none
// when no client of the item can trade the security.
std::unique_ptr<CSecPacketItem> SendPackets(CTSClient& session, const CSecPacketItem& item);

}  // namespace qxa
