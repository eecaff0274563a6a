// Event 32, R_UPLOAD: one chunk of the data an upload request asked for.
#include "tradeclient/events/EventReader.h"
#include "tradeclient/events/UploadEvent.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr uint16_t kLastChunk = 0x8000;
constexpr uint16_t kLengthMask = 0x7FFF;

}  // namespace

void ReadUpload(CEventContext& c) {
    uint16_t word = 0;
    if (!c.stream.ReadWord(word)) c.Fail("RQ_MAIN R_UPLOAD: return incorrect buffer");
    c.batch.m_wUploadSize = word;
    if (word == 0) return;
    // The last chunk ends the upload whether or not it carries bytes.
    if ((word & kLastChunk) != 0) {
        c.host.ClearRefreshOverride();
    } else {
        c.flags.uploadContinues = true;
    }
    const uint32_t length = word & kLengthMask;
    if (length == 0) return;
    c.batch.m_Upload.assign(length, 0);
    if (!c.stream.ReadBytes(length, c.batch.m_Upload.data(), true)) {
        c.batch.m_Upload.clear();
        c.Fail("RQ_MAIN R_UPLOAD Read: return incorrect buffer");
    }
}

}  // namespace qxa
