#pragma once
// The test server's files. It offers files (the market file's <files>), sends
// them as file blocks (event 97) in the polls, one file after the other, when
// asked with RQ_GET_FILE or pushed by a test or the market file; a file can be
// scripted to stop half way, and an update file (kind 1) that stopped is
// continued the next time from where it stopped. It takes files in chunks
// (RQ_SEND_FILE) and memory blocks, prepares and cancels uploads (RQ_UPLOAD,
// RQ_CANCEL_UPLOAD: the upload's chunks go out as event 32), and answers
// RQ_PACKET with figures per client.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Mutex.h"
#include "testserver/EventEncoders.h"
#include "testserver/OfferedFile.h"

namespace qxa {

class CSocketStream;

namespace testserver {

// Event 97: value 1 (kind and flags), with the header the size, the offset,
// the time and the name, then the data.
EventBytes EncodeFileBlock(uint32_t value1, const std::optional<OfferedFile>& header, uint32_t offset,
                           const std::vector<uint8_t>& data);

// One RQ_SEND_FILE chunk as it came, and the files put together from them.
struct ReceivedFile {
    std::string name;
    std::vector<uint8_t> header;
    std::vector<uint8_t> data;
    uint8_t kind = 0;    // the first byte of the first chunk
    bool whole = false;  // its last chunk came
    uint32_t chunks = 0;
};

struct UploadSeen {
    int32_t position = 0;
    std::string name;
    int32_t valueA = 0, valueB = 0;
};

struct PacketSeen {
    uint8_t kind = 0;
    uint16_t secId = 0;
    std::vector<uint32_t> clients;
};

class FileService {
public:
    void Offer(const OfferedFile& file);
    // Queues the file's blocks (from where it stopped, for an update file);
    // false when no such file is offered.
    bool Push(uint32_t id);
    // The status RQ_SEND_FILE answers each chunk with from now on (none: 1
    // while bytes remain, 0 at the end).
    void SetSendFileStatus(std::optional<uint8_t> status);
    // What RQ_UPLOAD answers (status; with 1 the name and values), and the
    // chunks of event 32 that follow it in the polls.
    void SetUploadAnswer(uint8_t status, const UploadSeen& answer, std::vector<uint8_t> data, uint16_t chunkSize);
    // RQ_PACKET: the figures of a client (three per client: quantity, money, spare);
    // at most `perReply` clients in each reply.
    void SetPacketFigures(uint32_t client, int64_t quantity, int64_t money, int64_t spare);
    void SetPacketClientsPerReply(uint32_t perReply);

    // The events due, at most `room` bytes, whole events only.
    std::vector<uint8_t> TakeEvents(uint32_t room);
    bool HasEventsDue() const;

    void OnGetFile(CSocketStream& in, CSocketStream& out);
    void OnSendFile(CSocketStream& in, CSocketStream& out);
    void OnUpload(CSocketStream& in, CSocketStream& out);
    void OnCancelUpload();
    void OnPacket(CSocketStream& in, CSocketStream& out);

    // What came.
    std::vector<std::vector<uint8_t>> Requests(uint8_t code) const;
    std::vector<ReceivedFile> ReceivedFiles() const;
    std::vector<UploadSeen> Uploads() const;
    uint32_t Cancels() const;
    std::vector<PacketSeen> Packets() const;

private:
    void QueueFile(OfferedFile& file) QXA_REQUIRES(m_lock);
    void Keep(uint8_t code, CSocketStream& in) QXA_REQUIRES(m_lock);

    mutable platform::Mutex m_lock;
    std::map<uint32_t, OfferedFile> m_files QXA_GUARDED_BY(m_lock);
    std::map<uint32_t, uint32_t> m_stoppedAt QXA_GUARDED_BY(m_lock);  // update files sent half
    std::deque<EventBytes> m_due QXA_GUARDED_BY(m_lock);
    std::deque<EventBytes> m_uploadDue QXA_GUARDED_BY(m_lock);
    std::map<uint8_t, std::vector<std::vector<uint8_t>>> m_requests QXA_GUARDED_BY(m_lock);
    std::vector<ReceivedFile> m_received QXA_GUARDED_BY(m_lock);
    bool m_receiving QXA_GUARDED_BY(m_lock) = false;
    std::optional<uint8_t> m_sendStatus QXA_GUARDED_BY(m_lock);
    uint8_t m_uploadStatus QXA_GUARDED_BY(m_lock) = 0;
    UploadSeen m_uploadAnswer QXA_GUARDED_BY(m_lock);
    std::vector<uint8_t> m_uploadData QXA_GUARDED_BY(m_lock);
    uint16_t m_uploadChunk QXA_GUARDED_BY(m_lock) = 1000;
    std::vector<UploadSeen> m_uploads QXA_GUARDED_BY(m_lock);
    uint32_t m_cancels QXA_GUARDED_BY(m_lock) = 0;
    struct Figures {
        int64_t quantity = 0, money = 0, spare = 0;
    };
    std::map<uint32_t, Figures> m_figures QXA_GUARDED_BY(m_lock);
    uint32_t m_perReply QXA_GUARDED_BY(m_lock) = 1000;
    std::vector<PacketSeen> m_packets QXA_GUARDED_BY(m_lock);
};

}  // namespace testserver

}  // namespace qxa
