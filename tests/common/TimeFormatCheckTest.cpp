// A time format the formatter cannot read gives nothing and a log line, and the
// caller goes on.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "common/DateTime.h"
#include "common/Log.h"
#include "support/LogFiles.h"

using namespace qxa;
using namespace testsupport;

namespace {

TEST(TimeFormatCheck, AnInvalidConversionIsReportedAndGivesNothing) {
    TempDir dir;
    xclog::InitLogSinks(dir.str(), 3);
    std::tm parts{};
    parts.tm_year = 124;
    parts.tm_mday = 1;
    char out[32] = "stale";
    for (const char* bad : {"%Q", "%y%", "%E", "%#k"}) {
        errno = 0;
        EXPECT_EQ(FormatTimeText(out, sizeof out, bad, &parts), 0u) << bad;
        EXPECT_STREQ(out, "") << bad;
        EXPECT_EQ(errno, EINVAL) << bad;
    }
    // Modifiers and the literal percent are read.
    EXPECT_EQ(FormatTimeText(out, sizeof out, "%#d%Ey%Om%%", &parts), 7u);
    xclog::RemoveAllSinks();
    int reported = 0;
    for (const std::string& line : Lines(DspLog(dir.path())))
        if (line.find("<error> strfime: Invalid parameter detected:(Unknown)") != std::string::npos) ++reported;
    EXPECT_EQ(reported, 4);
}

}  // namespace
