/*
 * Plays the server's side of file transfers: offered files go out in blocks, files and packets
 * from the client are recorded, and uploads are answered in chunks. The request handlers write
 * only the short reply; the bulk data waits as whole events in two queues, which TakeEvents later
 * empties into the room it is given. The handlers also keep the request bodies for reading back.
 * All this state is under m_lock, which the methods take themselves, except QueueFile and Keep:
 * their caller must already hold it.
 */
#include "testserver/FileService.h"

#include <algorithm>
#include <stdexcept>

#include "model/FileRecords.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

constexpr uint8_t kFileBlockEvent = 97;
constexpr uint8_t kUploadLast = 0x80;  // the high byte of event 32's size word
constexpr uint32_t kBlockMax = 60000;
constexpr uint8_t kMemoryKindsWithSize = 11;

// The writer is a plain function pointer and cannot capture, so what it needs comes through the
// untyped pointer.
EventBytes Written(bool (*write)(CSocketStream&, const void*), const void* what) {
    CSocketStream s;
    s.Reset(true);
    if (!write(s, what)) throw std::length_error("event does not fit a packet");
    s.ResetWrite();
    return EventBytes(s.Body(), s.Body() + s.WrittenSize());
}

// Empty when nothing is left or when the read fails.
std::vector<uint8_t> Rest(CSocketStream& in) {
    const uint32_t at = in.GetCursor(), end = in.GetDataEnd();
    std::vector<uint8_t> bytes(end > at ? end - at : 0);
    if (!bytes.empty() && !in.ReadBytes(static_cast<uint32_t>(bytes.size()), bytes.data(), false)) bytes.clear();
    return bytes;
}

// Packed numbers are signed, so a value above INT32_MAX arrives negative and the cast restores it.
// On failure the value is left as it was.
bool ReadValue(CSocketStream& in, uint32_t& value) {
    int32_t v = 0;
    if (!in.ReadPacked32(v)) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

EventBytes EncodeFileBlock(uint32_t value1, const std::optional<OfferedFile>& header, uint32_t offset,
                           const std::vector<uint8_t>& data) {
    struct Block {
        uint32_t value1;
        const std::optional<OfferedFile>* header;
        uint32_t offset;
        const std::vector<uint8_t>* data;
    } const block{value1, &header, offset, &data};
    return Written(
        [](CSocketStream& s, const void* p) {
            const Block& b = *static_cast<const Block*>(p);
            const std::optional<OfferedFile>& h = *b.header;
            // The header bit follows from whether a header was passed, so it always agrees with
            // the fields written below.
            const uint32_t first = b.value1 | (h ? kFileBlockHeader : 0u);
            if (!s.WriteByte(kFileBlockEvent) || !s.WritePacked32(static_cast<int32_t>(first))) return false;
            if (h) {
                // An announced size of 0 means the real one; any other value is sent even if the
                // data differs from it.
                const uint32_t size = h->announcedSize ? h->announcedSize : static_cast<uint32_t>(h->data.size());
                if (!s.WritePacked32(static_cast<int32_t>(size)) || !s.WritePacked32(static_cast<int32_t>(b.offset)) ||
                    !s.WritePacked32(static_cast<int32_t>(h->time)) || !s.WriteString(256, h->name.c_str()))
                    return false;
            }
            const std::vector<uint8_t>& d = *b.data;
            return s.WritePacked32(static_cast<int32_t>(d.size())) &&
                   (d.empty() || s.WriteBytes(static_cast<uint32_t>(d.size()), d.data(), false));
        },
        &block);
}

void FileService::Offer(const OfferedFile& file) {
    if (file.blockSize == 0 || file.blockSize > kBlockMax) throw std::invalid_argument("block size 1 to 60000");
    platform::MutexLock g(m_lock);
    m_files[file.id] = file;
    // The stop point belonged to the earlier content under this id; if kept, a new file of kind 1
    // would start in its middle.
    m_stoppedAt.erase(file.id);
    // Queues the stored copy, not the argument: QueueFile clears stopAfter in the file it is
    // given, and the next Push must see that.
    if (file.push) QueueFile(m_files[file.id]);
}

bool FileService::Push(uint32_t id) {
    platform::MutexLock g(m_lock);
    const auto file = m_files.find(id);
    if (file == m_files.end()) return false;
    QueueFile(file->second);
    return true;
}

// Cuts the file into blocks and queues them all at once. With kind 1, 10000 bytes, blocks of 4000
// and stopAfter 6000, the first call queues 4000 and 2000 bytes, and the next one the 4000 bytes
// from offset 6000. The first block of each call carries the header, with the offset it starts at.
void FileService::QueueFile(OfferedFile& file) {
    // An update file that stopped goes on from there; any other starts again.
    uint32_t at = 0;
    if (const auto stopped = m_stoppedAt.find(file.id); stopped != m_stoppedAt.end()) {
        if (file.kind == 1) at = stopped->second;
        m_stoppedAt.erase(stopped);
    }
    const uint32_t size = static_cast<uint32_t>(file.data.size());
    uint32_t end = size;
    // A stop at 0, at or before the starting point, or at or past the end has no effect, and the
    // file goes out to its end.
    if (file.stopAfter > at && file.stopAfter < size) {
        end = file.stopAfter;
        m_stoppedAt[file.id] = end;
        file.stopAfter = 0;  // only the first sending stops
    }
    bool first = true;
    // Runs at least once, so an empty file still sends its header, in a block that is also the
    // last.
    do {
        const uint32_t n = std::min(file.blockSize, end - at);
        const std::vector<uint8_t> data(file.data.begin() + at, file.data.begin() + at + n);
        // Compared with the file's size, not with this sending's end, so a stopped sending never
        // flags a last block.
        const bool last = at + n == size;
        const uint32_t value1 = file.kind | (last ? kFileBlockLast : 0u);
        m_due.push_back(
            EncodeFileBlock(value1, first ? std::optional<OfferedFile>(file) : std::optional<OfferedFile>(), at, data));
        first = false;
        at += n;
    } while (at < end);
}

void FileService::SetSendFileStatus(std::optional<uint8_t> status) {
    platform::MutexLock g(m_lock);
    m_sendStatus = status;
}

void FileService::SetUploadAnswer(uint8_t status, const UploadSeen& answer, std::vector<uint8_t> data,
                                  uint16_t chunkSize) {
    // The limit is 15 bits because bit 15 of the chunk's size word is the last-chunk flag.
    if (chunkSize == 0 || chunkSize > 0x7FFF) throw std::invalid_argument("chunk size 1 to 32767");
    platform::MutexLock g(m_lock);
    m_uploadStatus = status;
    m_uploadAnswer = answer;
    m_uploadData = std::move(data);
    m_uploadChunk = chunkSize;
}

void FileService::SetPacketFigures(uint32_t client, int64_t quantity, int64_t money, int64_t spare) {
    platform::MutexLock g(m_lock);
    m_figures[client] = Figures{quantity, money, spare};
}

void FileService::SetPacketClientsPerReply(uint32_t perReply) {
    platform::MutexLock g(m_lock);
    // With 0, OnPacket would answer no client at all.
    m_perReply = std::max<uint32_t>(1, perReply);
}

// Takes whole events only, upload chunks first. An event that does not fit holds back those behind
// it in its own queue, which keeps their order, but the other queue is still tried: with room 100,
// chunks of 60 and 50 and a block of 30, the 60 and the 30 go.
std::vector<uint8_t> FileService::TakeEvents(uint32_t room) {
    platform::MutexLock g(m_lock);
    std::vector<uint8_t> events;
    for (std::deque<EventBytes>* queue : {&m_uploadDue, &m_due}) {
        while (!queue->empty() && events.size() + queue->front().size() <= room) {
            events.insert(events.end(), queue->front().begin(), queue->front().end());
            queue->pop_front();
        }
    }
    return events;
}

bool FileService::HasEventsDue() const {
    platform::MutexLock g(m_lock);
    return !m_due.empty() || !m_uploadDue.empty();
}

// Puts the cursor back afterwards, so the handler parses the body from where it stood.
void FileService::Keep(uint8_t code, CSocketStream& in) {
    const uint32_t at = in.GetCursor();
    m_requests[code].push_back(Rest(in));
    in.SetCursor(at);
}

void FileService::OnGetFile(CSocketStream& in, CSocketStream& out) {
    platform::MutexLock g(m_lock);
    Keep(135, in);
    uint8_t kind = 0;
    uint32_t id = 0;
    char name[261] = {};
    if (!in.ReadByte(kind) || !ReadValue(in, id) || !in.ReadString(260, name)) return;  // a short reply
    auto file = m_files.find(id);
    // A wrong kind is refused like an unknown id. The refusal has the layout of a normal reply,
    // four numbers and a text, with the numbers 0.
    if (file == m_files.end() || file->second.kind != kind) {
        out.WritePacked32(0);
        out.WritePacked32(0);
        out.WritePacked32(0);
        out.WritePacked32(0);
        out.WriteString(256, "no such file");
        return;
    }
    const OfferedFile& f = file->second;
    out.WritePacked32(static_cast<int32_t>(f.id));
    out.WritePacked32(static_cast<int32_t>(f.data.size()));
    out.WritePacked32(static_cast<int32_t>(f.time));
    out.WritePacked32(f.kind);
    out.WriteString(256, f.description.c_str());
    QueueFile(file->second);
}

void FileService::OnSendFile(CSocketStream& in, CSocketStream& out) {
    platform::MutexLock g(m_lock);
    Keep(78, in);
    uint8_t state = 0;
    if (!in.ReadByte(state)) return;
    // A nonzero state begins a new file even while one is still open; state 0 continues the open
    // one, or begins one when there is none.
    if (!m_receiving || state != 0) {
        m_received.emplace_back();
        m_received.back().kind = state;
        m_receiving = true;
    }
    ReceivedFile& file = m_received.back();
    ++file.chunks;
    uint32_t remaining = 0;
    bool sized = true;
    if (state == 3 && file.chunks == 1) {
        uint32_t headerSize = 0;
        char name[257] = {};
        if (!ReadValue(in, headerSize) || headerSize > 65520) return;
        file.header.resize(headerSize);
        if ((headerSize && !in.ReadBytes(headerSize, file.header.data(), false)) || !in.ReadString(256, name)) return;
        file.name = name;
    } else if (state >= kMemoryKindsWithSize) {
        // These kinds carry no count of remaining bytes, so the one request holds the whole file.
        sized = false;
    }
    if (sized && !ReadValue(in, remaining)) return;
    const std::vector<uint8_t> chunk = Rest(in);
    file.data.insert(file.data.end(), chunk.begin(), chunk.end());
    // The count includes this request's own bytes: 5000 remaining with 3000 sent leaves the file
    // open, and 2000 remaining with 2000 sent ends it.
    const bool end = !sized || remaining <= chunk.size();
    if (end) {
        file.whole = true;
        m_receiving = false;
    }
    // A set status replaces only the answer; the file was recorded above either way. Otherwise 0
    // means complete and 1 means more is expected.
    out.WriteByte(m_sendStatus ? *m_sendStatus : end ? 0 : 1);
}

void FileService::OnUpload(CSocketStream& in, CSocketStream& out) {
    platform::MutexLock g(m_lock);
    Keep(49, in);
    UploadSeen seen;
    if (!in.ReadPacked32(seen.position)) return;
    // Only a request from a position above 0 carries the name and the two values; for others they
    // keep their defaults.
    if (seen.position > 0) {
        char name[33] = {};
        if (!in.ReadString(32, name) || !in.ReadPacked32(seen.valueA) || !in.ReadPacked32(seen.valueB)) return;
        seen.name = name;
    }
    m_uploads.push_back(seen);
    out.WriteByte(m_uploadStatus);
    if (m_uploadStatus == 1) {
        out.WriteString(32, m_uploadAnswer.name.c_str());
        out.WritePacked32(m_uploadAnswer.valueA);
        out.WritePacked32(m_uploadAnswer.valueB);
    }
    // Statuses 0 and 1 send data, any higher one does not and leaves chunks already queued in
    // place.
    if (m_uploadStatus > 1) return;
    // A new upload replaces what the previous one had not yet sent. The data goes out from its
    // start, whatever position was asked.
    m_uploadDue.clear();
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(m_uploadChunk, m_uploadData.size() - at);
        const bool last = at + n == m_uploadData.size();
        // 2500 bytes in chunks of 1000 give the words 1000, 1000 and 33268, which is 500 with bit
        // 15 set. Empty data gives one closing chunk.
        const auto word = static_cast<uint16_t>(n | (last ? kUploadLast << 8 : 0));
        m_uploadDue.push_back(EncodeUpload(
            word, std::vector<uint8_t>(m_uploadData.begin() + long(at), m_uploadData.begin() + long(at + n))));
        at += n;
    } while (at < m_uploadData.size());
}

// No body is read, so an empty entry marks the request. When no chunk is waiting, nothing is
// queued.
void FileService::OnCancelUpload() {
    platform::MutexLock g(m_lock);
    m_requests[69].push_back({});
    ++m_cancels;
    // What was not sent is dropped; the closing chunk ends the upload on the client.
    if (!m_uploadDue.empty()) {
        m_uploadDue.clear();
        m_uploadDue.push_back(EncodeUpload(static_cast<uint16_t>(kUploadLast << 8), {}));
    }
}

void FileService::OnPacket(CSocketStream& in, CSocketStream& out) {
    platform::MutexLock g(m_lock);
    Keep(54, in);
    PacketSeen seen;
    if (!in.ReadByte(seen.kind) || !in.ReadWord(seen.secId)) return;
    int32_t id = 0;
    while (in.GetCursor() < in.GetDataEnd() && in.ReadPacked32(id)) seen.clients.push_back(static_cast<uint32_t>(id));
    m_packets.push_back(seen);
    uint32_t answered = 0;
    for (const uint32_t client : seen.clients) {
        // Clients past the limit get no figures, though all of them were recorded above.
        if (answered++ == m_perReply) break;
        // Looked up with count first, so that an unknown client is answered with default figures
        // and not added to the map.
        const Figures f = m_figures.count(client) ? m_figures[client] : Figures{};
        if (seen.kind & 1) out.WritePacked64(f.quantity);
        if (seen.kind & 2) out.WritePacked64(f.money);
        // The third field depends on bit 2: kind 4 sends money here, while kind 6 sends money
        // above and spare here.
        if (seen.kind & 4) out.WritePacked64((seen.kind & 2) ? f.spare : f.money);
    }
}

// Returns a copy, so the caller can read it after the lock is released while handlers go on adding
// requests.
std::vector<std::vector<uint8_t>> FileService::Requests(uint8_t code) const {
    platform::MutexLock g(m_lock);
    const auto found = m_requests.find(code);
    return found == m_requests.end() ? std::vector<std::vector<uint8_t>>{} : found->second;
}

std::vector<ReceivedFile> FileService::ReceivedFiles() const {
    platform::MutexLock g(m_lock);
    return m_received;
}

std::vector<UploadSeen> FileService::Uploads() const {
    platform::MutexLock g(m_lock);
    return m_uploads;
}

uint32_t FileService::Cancels() const {
    platform::MutexLock g(m_lock);
    return m_cancels;
}

std::vector<PacketSeen> FileService::Packets() const {
    platform::MutexLock g(m_lock);
    return m_packets;
}

}  // namespace testserver

}  // namespace qxa
