#pragma once
// Scratch files for the tests: a directory of its own, removed with everything in it
// when the test ends, and the local date stamps that the daily log files are named by.
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace testsupport {

namespace fs = std::filesystem;

class TempDir {
public:
    // The directory is made under the system's temporary directory, named from the prefix.
    explicit TempDir(const std::string& prefix = "qxa_test") {
        std::string tmpl = (fs::temp_directory_path() / (prefix + "_XXXXXX")).string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
        m_path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }

private:
    fs::path m_path;
};

// The local date some days from today as YYYYMMDD (negative: in the past).
inline std::string DateStamp(int daysFromToday = 0) {
    std::time_t t = std::time(nullptr) + static_cast<std::time_t>(daysFromToday) * 86400;
    std::tm local{};
    localtime_r(&t, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y%m%d", &local);
    return buf;
}

// A small file with some content.
inline void Touch(const fs::path& p) { std::ofstream(p) << "x\n"; }

}  // namespace testsupport
