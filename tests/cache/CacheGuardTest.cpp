// A guarded cache operation: its result passes, and whatever fails inside it
// leaves as a report naming the operation, its file and line.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "cache/stores/CacheGuard.h"

using namespace qxa;

namespace {

template <typename Throw>
int GuardedStore(Throw thrower) {
    return ReportFailures(__PRETTY_FUNCTION__, __FILE__, 77, "Trade", [&] {
        thrower();
        return 5;
    });
}

template <typename Throw>
CExceptionReport ReportOf(Throw thrower) {
    try {
        GuardedStore(thrower);
    } catch (const CExceptionReport& report) {
        return report;
    }
    ADD_FAILURE() << "nothing thrown";
    return CExceptionReport(nullptr, nullptr, nullptr, 0);
}

}  // namespace

TEST(CacheGuard, TheResultPassesAndAFailureNamesTheOperation) {
    EXPECT_EQ(GuardedStore([] {}), 5);

    const CExceptionReport library = ReportOf([] { throw std::runtime_error("no room"); });
    EXPECT_EQ(library.Message(), "no room");
    EXPECT_NE(library.Function().find("GuardedStore"), std::string::npos) << library.Function();
    EXPECT_NE(library.File().find("CacheGuardTest.cpp"), std::string::npos);
    EXPECT_EQ(library.Line(), 77u);

    EXPECT_EQ(ReportOf([] { throw 1; }).Message(), "Trade");
    // A report from further in keeps its own place.
    const CExceptionReport inner = ReportOf([] { throw CExceptionReport("deep", "void Deep()", "deep.cpp", 3); });
    EXPECT_EQ(inner.Function(), "void Deep()");
    EXPECT_EQ(inner.Line(), 3u);
}
