#pragma once
// The trade client's daily log (NAME_ts.log) read back by the end-to-end tests:
// whether any of them in the log directory has a line holding a text. Every file
// of the directory is looked at, so that a test running over midnight finds it.
#include <filesystem>
#include <string>

#include "Support.h"

namespace e2e {

inline bool TradeLogHas(const fs::path& dir, const std::string& text) {
    std::error_code ec;
    for (const fs::directory_entry& f : fs::directory_iterator(dir, ec)) {
        const std::string name = f.path().filename().string();
        if (name.size() < 7 || name.compare(name.size() - 7, 7, "_ts.log") != 0) continue;
        for (const std::string& line : Lines(f.path()))
            if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace e2e
