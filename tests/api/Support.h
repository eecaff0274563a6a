#pragma once
// Scratch directories and log-file reading for the unit tests of the outer surface.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace apitest {

namespace fs = std::filesystem;

using testsupport::TempDir;
using testsupport::Touch;

inline std::string Today() { return testsupport::DateStamp(); }

inline fs::path DspLog(const fs::path& dir) { return dir / (Today() + "_dsp.log"); }
inline fs::path XdfLog(const fs::path& dir) { return dir / (Today() + "_xdf.log"); }

inline std::vector<std::string> Lines(const fs::path& p) {
    std::vector<std::string> lines;
    std::ifstream in(p, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A line without its time stamp and process column: "[thread] <severity> ...".
inline std::string AfterProcess(const std::string& line) {
    size_t pos = line.find("] [");
    return pos == std::string::npos ? line : line.substr(pos + 2);
}

// A line from its severity on.
inline std::string Tail(const std::string& line) {
    size_t pos = line.find(" <");
    return pos == std::string::npos ? line : line.substr(pos + 1);
}

inline std::vector<std::string> Tails(const fs::path& p) {
    std::vector<std::string> out;
    for (const std::string& l : Lines(p)) out.push_back(Tail(l));
    return out;
}

}  // namespace apitest
