#pragma once
// The replies of the file requests, read from a stream positioned at the
// reply's body. Each gives null when read, else the failure's text.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/FileRecords.h"
#include "risk/SecPacketItem.h"

namespace qxa {

class CSocketStream;

// RQ_SEND_FILE: the status byte, 0 to 6.
const char* ReadSendFileReply(CSocketStream& s, uint8_t& status);
// RQ_GET_FILE: the entry's id, three values and description.
const char* ReadGetFileReply(CSocketStream& s, CFileInfo& entry);
// RQ_UPLOAD: the status; with status 1 the descriptor takes the answer's
// name and values and its position becomes 0.
const char* ReadUploadReply(CSocketStream& s, CUploadDescriptor& descriptor, uint8_t& status);
// RQ_PACKET: the figures of the ids from `next` to `end` (not past it), one
// entry each into the result, as far as the reply goes; `next` moves past
// each id answered. Never fails.
void ReadPacketReply(CSocketStream& s, uint8_t kind, const std::vector<uint32_t>& ids, size_t& next, size_t end,
                     CSecPacketItem& result);

}  // namespace qxa
