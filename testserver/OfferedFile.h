#pragma once
// A file the test server offers (the market file's <files>).
#include <cstdint>
#include <string>
#include <vector>

namespace qxa {

namespace testserver {

struct OfferedFile {
    uint8_t kind = 1;
    uint32_t id = 0;
    std::string name;   // sent as it is: a test may offer a name the client must refuse
    uint32_t time = 0;  // seconds since 1970
    std::vector<uint8_t> data;
    std::string description;    // at most 256 characters
    uint32_t blockSize = 4096;  // data bytes per block (1 to 60000)
    // Above 0: the first sending stops after this many bytes, without the last block.
    uint32_t stopAfter = 0;
    // Sent as the file's size instead of its real size (0: the real size).
    uint32_t announcedSize = 0;
    bool push = false;  // the market file's files sent without being asked
};

}  // namespace testserver

}  // namespace qxa
