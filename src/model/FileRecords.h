#pragma once
// Files the server offers and sends: an entry of its file list and one
// received file with its bytes; and what the library sends: a file in
// chunks, a memory block, the descriptor of an upload.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qxa {

struct CFileInfo {
    static constexpr std::size_t kTextMax = 256;

    uint8_t kind = 0;
    uint32_t fileId = 0;
    std::array<char, 260> fileName{};  // at most 256 characters
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    uint32_t value3 = 0;
    std::array<char, 260> description{};  // at most 256 characters

    // The entry a file-list reply is read into: the request's kind, id and
    // name, the reply's fields still empty.
    static CFileInfo ForReply(const CFileInfo& request) {
        CFileInfo entry;
        entry.kind = request.kind;
        entry.fileId = request.fileId;
        entry.fileName = request.fileName;
        return entry;
    }
};

struct CFileData {
    static constexpr std::size_t kNameMax = 256;

    std::array<uint32_t, 4> values{};
    std::array<char, 260> fileName{};  // at most 256 characters
    std::vector<uint8_t> data;         // the file's bytes; its size is the data length
    bool header = false;               // the block carried the header fields (values 2 to 4, the name)
};

// What the values of a file block mean between the library and its server.
// Value 1: the file's kind (1 to 11) in its low byte, and the last-block bit.
// With the header: value 2 is the file's whole size, value 3 the offset of
// the block's first byte in the file (above 0 only when an update file is
// resumed), value 4 the file's time stamp (seconds since 1970).
inline constexpr uint32_t kFileBlockHeader = 0x80000000u;  // on the wire only: the header fields follow
inline constexpr uint32_t kFileBlockLast = 0x40000000u;
inline constexpr uint32_t kFileBlockKindMask = 0xFFu;

// A file sent in chunks (RQ_SEND_FILE, one chunk per call): the uploader's job.
struct CUploadRecord {
    static constexpr uint8_t kFirstChunk = 3;
    static constexpr std::size_t kNameMax = 259;
    static constexpr std::size_t kNameSent = 256;

    uint8_t state = kFirstChunk;  // 3 until the first chunk is sent, 0 afterwards
    std::vector<uint8_t> data;    // the file's bytes; its size is the file size
    std::vector<uint8_t> header;  // sent before the file name with the first chunk
    int32_t sent = 0;             // bytes of the file sent; minus the header size before the first chunk
    std::string fileName;         // at most 259 characters; at most 256 are sent
};

// A memory block sent whole (RQ_SEND_FILE in a loop).
struct CSendBuffer {
    uint8_t kind = 0;
    std::vector<uint8_t> data;
};

// What RQ_UPLOAD asks the server to prepare, and what its answer puts back.
struct CUploadDescriptor {
    static constexpr std::size_t kNameMax = 32;

    int32_t position = 0;  // above 0: the name and the two values are sent
    std::string name;      // at most 32 characters
    int32_t valueA = 0;
    int32_t valueB = 0;
    int64_t valueC = 0;  // the answer's third value, sign-extended
};

}  // namespace qxa
