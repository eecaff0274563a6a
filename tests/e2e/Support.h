#pragma once
// Helpers of the end-to-end tests: a scratch log directory, the library's answers
// as strings, and the log files read back as UTF-8 lines.
#include <iconv.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qxmlaccessor.h"
#include "support/TempDir.h"

namespace e2e {

namespace fs = std::filesystem;

// The answer as a string, released with FreeMemory; "<null>" for NULL.
inline std::string Take(char* answer) {
    if (!answer) return "<null>";
    std::string s(answer);
    FreeMemory(answer);
    return s;
}

inline std::string InitError(const std::string& text) {
    return "<error>Не удалось инициализировать библиотеку. " + text + "</error>";
}

using testsupport::DateStamp;
using testsupport::TempDir;
using testsupport::Touch;

inline std::string ReadRaw(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The log files are Windows-1251.
inline std::string Cp1251ToUtf8(const std::string& in) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    std::string out(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    char* dst = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    iconv(cd, &src, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

inline fs::path DspLog(const fs::path& dir) { return dir / (DateStamp(0) + "_dsp.log"); }
inline fs::path XdfLog(const fs::path& dir) { return dir / (DateStamp(0) + "_xdf.log"); }

inline std::vector<std::string> Lines(const fs::path& p) {
    std::vector<std::string> lines;
    std::istringstream in(Cp1251ToUtf8(ReadRaw(p)));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The part of a log line after the time stamp, process and thread columns.
inline std::string Tail(const std::string& line) {
    size_t pos = line.find(" <");
    return pos == std::string::npos ? line : line.substr(pos + 1);
}

inline std::vector<std::string> Tails(const fs::path& p) {
    std::vector<std::string> out;
    for (const std::string& l : Lines(p)) out.push_back(Tail(l));
    return out;
}

}  // namespace e2e
