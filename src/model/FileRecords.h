#pragma once
// Files the server offers and sends: an entry of its file list and one
// received file with its bytes.
#include <array>
#include <cstdint>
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
    std::array<uint32_t, 4> values{};
    std::array<char, 260> fileName{};  // at most 256 characters
    std::vector<uint8_t> data;         // the file's bytes; its size is the data length
};

}  // namespace qxa
