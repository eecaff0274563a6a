/*
 * Decodes reply bodies from the socket stream into the caller's records. The first three readers
 * return a fixed failure text when a read fails or the status is out of range, while
 * ReadPacketReply stops quietly at the first figure it can't read and shows its progress through
 * next.
 */
#include "tradeclient/files/FileReplies.h"

#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr uint8_t kStatusLastKnown = 6;

}  // namespace

const char* ReadSendFileReply(CSocketStream& s, uint8_t& status) {
    if (!s.ReadByte(status)) return "RQ_SEND_FILE return incorrect buffer";
    if (status > kStatusLastKnown) return "RQ_SEND_FILE return incorrect buffer 2";
    return nullptr;
}

const char* ReadGetFileReply(CSocketStream& s, CFileInfo& entry) {
    int32_t id = 0, v1 = 0, v2 = 0, v3 = 0;
    // All fields are read into locals first, so a reply cut short leaves the entry unchanged.
    std::array<char, 260> description{};
    if (!s.ReadPacked32(id) || !s.ReadPacked32(v1) || !s.ReadPacked32(v2) || !s.ReadPacked32(v3) ||
        !s.ReadString(CFileInfo::kTextMax, description.data()))
        return "RQ_GET_FILE incorrect buffer";
    entry.fileId = static_cast<uint32_t>(id);
    entry.value1 = static_cast<uint32_t>(v1);
    entry.value2 = static_cast<uint32_t>(v2);
    entry.value3 = static_cast<uint32_t>(v3);
    entry.description = description;
    return nullptr;
}

const char* ReadUploadReply(CSocketStream& s, CUploadDescriptor& descriptor, uint8_t& status) {
    if (!s.ReadByte(status)) return "RQ_UPLOAD incorrect server response";
    // Any status but 1 counts as read, with the descriptor left as it was.
    if (status != 1) return nullptr;
    char name[CUploadDescriptor::kNameMax + 1] = {};
    int32_t a = 0, c = 0;
    if (!s.ReadString(CUploadDescriptor::kNameMax, name) || !s.ReadPacked32(a) || !s.ReadPacked32(c))
        return "RQ_UPLOAD incorrect server response 2";
    descriptor.name = name;
    descriptor.valueA = a;
    descriptor.valueC = c;
    descriptor.position = 0;
    return nullptr;
}

void ReadPacketReply(CSocketStream& s, uint8_t kind, const std::vector<uint32_t>& ids, size_t& next, size_t end,
                     CSecPacketItem& result) {
    if (end > ids.size()) end = ids.size();
    for (; next < end; ++next) {
        CPacketClientEntry entry;
        entry.Init(ids[next]);
        int64_t v = 0;
        // The low three bits of kind choose the figures read for each id, in bit order. Kind 5
        // reads quantity, then money; kind 6 reads money, then spare; kind 7 reads all three. With
        // none of these bits set nothing is read, yet each id still gets an entry.
        if ((kind & 1) != 0) {
            if (!s.ReadPacked64(v)) return;
            entry.quantity = v;
        }
        if ((kind & 2) != 0) {
            if (!s.ReadPacked64(v)) return;
            entry.money = v;
        }
        if ((kind & 4) != 0) {
            if (!s.ReadPacked64(v)) return;
            ((kind & 2) != 0 ? entry.spare : entry.money) = v;
        }
        // Reached only when all figures of the id were read, so both lists stay in step and a
        // half-read id is left for the next request.
        result.clientIds.push_back(ids[next]);
        result.results.push_back(entry);
    }
}

}  // namespace qxa
