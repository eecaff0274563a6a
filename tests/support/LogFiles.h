#pragma once
// The library's daily log files read back by the tests: their names, their lines
// (as stored, Windows-1251, or turned into UTF-8) and the parts of a line.
#include <iconv.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

#ifdef QXA_TESTS_IN_PROCESS
#include "common/Log.h"
#endif

namespace testsupport {

inline fs::path DspLog(const fs::path& dir) { return dir / (DateStamp() + "_dsp.log"); }
inline fs::path XdfLog(const fs::path& dir) { return dir / (DateStamp() + "_xdf.log"); }

// The library's records are written by its writer thread a moment after they are
// logged. A unit test runs the library's rooms in its own process and reads what was
// logged before the read; a test of the shared library waits for what it expects.
inline std::string ReadRaw(const fs::path& p) {
#ifdef QXA_TESTS_IN_PROCESS
    qxa::xclog::FlushLogs();
#endif
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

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

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines as stored (Windows-1251).
inline std::vector<std::string> Lines(const fs::path& p) { return SplitLines(ReadRaw(p)); }
// The lines as UTF-8, for comparing with client-visible text.
inline std::vector<std::string> Utf8Lines(const fs::path& p) { return SplitLines(Cp1251ToUtf8(ReadRaw(p))); }

// A process or thread id as a log line shows it: at least four digits.
inline std::string Padded(unsigned value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04u", value);
    return buf;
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

inline std::vector<std::string> Tails(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) out.push_back(Tail(l));
    return out;
}

inline std::vector<std::string> Tails(const fs::path& p) { return Tails(Lines(p)); }
inline std::vector<std::string> Utf8Tails(const fs::path& p) { return Tails(Utf8Lines(p)); }

inline bool Contains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace testsupport
