#pragma once
// Scratch directories and log-file reading for the unit tests of the outer surface.
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace apitest {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "qxa_api_XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
        m_path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }

private:
    fs::path m_path;
};

inline std::string Today() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y%m%d", &local);
    return buf;
}

inline fs::path DspLog(const fs::path& dir) { return dir / (Today() + "_dsp.log"); }
inline fs::path XdfLog(const fs::path& dir) { return dir / (Today() + "_xdf.log"); }

inline void Touch(const fs::path& p) { std::ofstream(p) << "x\n"; }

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
