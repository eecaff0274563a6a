// Event 97: the first value, then, when its top bit says so, three more values
// and the file's name, then the data length and the bytes. The length is
// checked against what the reply still holds before anything is made for it.
#include "tradeclient/events/FileEvents.h"

#include <memory>
#include <tuple>
#include <utility>

#include "model/FileRecords.h"
#include "tradeclient/events/EventReader.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

static_assert(CFileData::kNameMax < std::tuple_size_v<decltype(CFileData::fileName)>);

bool ReadValue(CSocketStream& s, uint32_t& value) {
    int32_t v = 0;
    if (!s.ReadPacked32(v)) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

const char* ReadBlock(CSocketStream& s, CFileData& block) {
    uint32_t first = 0;
    if (!ReadValue(s, first)) return "ReadFile: incorrect buffer 1";
    block.header = (first & kFileBlockHeader) != 0;
    block.values[0] = first & ~kFileBlockHeader;
    if (block.header) {
        if (!ReadValue(s, block.values[1]) || !ReadValue(s, block.values[2]) || !ReadValue(s, block.values[3]) ||
            !s.ReadString(CFileData::kNameMax, block.fileName.data()))
            return "ReadFile: incorrect buffer 2";
    }
    uint32_t length = 0;
    if (!ReadValue(s, length)) return "ReadFile: incorrect buffer 3";
    if (length == 0) return nullptr;
    const uint8_t* bytes = nullptr;
    if (!s.GetBytes(bytes, length)) return "ReadFile: incorrect buffer 4";
    block.data.assign(bytes, bytes + length);
    return nullptr;
}

}  // namespace

void ReadFile(CEventContext& c) {
    auto block = std::make_unique<CFileData>();
    if (const char* failure = ReadBlock(c.stream, *block)) {
        block.reset();
        c.host.LogLine() << failure;
        c.Fail("ReadFile failed");
    }
    c.batch.m_FileChunks.push_back(std::move(block));
}

}  // namespace qxa
