#pragma once
// Helpers of the end-to-end tests: a scratch log directory, the library's answers
// as strings, and the log files read back as UTF-8 lines.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qxmlaccessor.h"
#include "support/LogFiles.h"
#include "support/TempDir.h"
#include "support/TakeText.h"
#include "support/WaitFor.h"

namespace e2e {

namespace fs = std::filesystem;

// The answer as a string, released with FreeMemory; "<null>" for NULL.
inline std::string Take(char* answer) { return support::TakeText(answer, FreeMemory); }

inline std::string InitError(const std::string& text) {
    return "<error>Не удалось инициализировать библиотеку. " + text + "</error>";
}

using testsupport::DateStamp;
using testsupport::DspLog;
using testsupport::Padded;
using testsupport::TempDir;
using testsupport::Touch;
using testsupport::XdfLog;

// The log files are Windows-1251; client-visible text is compared as UTF-8.
inline std::vector<std::string> Lines(const fs::path& p) { return testsupport::Utf8Lines(p); }
inline std::vector<std::string> Tails(const fs::path& p) { return testsupport::Utf8Tails(p); }
// The library's writer thread writes a record a moment after the call that logged
// it: a test that reads a log while the library runs waits for what it expects.
// The lines once the file holds at least `count`, or as they are at the deadline.
inline std::vector<std::string> LinesOnce(const fs::path& p, size_t count) {
    WaitFor([&] { return Lines(p).size() >= count; });
    return Lines(p);
}
inline std::vector<std::string> TailsOnce(const fs::path& p, size_t count) {
    return testsupport::Tails(LinesOnce(p, count));
}
// The lines from the severity on once one of them holds `part`.
inline std::vector<std::string> TailsHaving(const fs::path& p, const std::string& part) {
    WaitFor([&] {
        for (const std::string& line : Lines(p))
            if (line.find(part) != std::string::npos) return true;
        return false;
    });
    return Tails(p);
}
using testsupport::Cp1251ToUtf8;
using testsupport::ReadRaw;
using testsupport::Tail;

}  // namespace e2e
