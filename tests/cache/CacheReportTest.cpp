// The cache's failure report and the convention that turns a caught failure into one.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "cache/CacheReport.h"

using namespace qxa;

namespace {

template <typename Throw>
CExceptionReport Caught(Throw thrower) {
    try {
        thrower();
    } catch (...) {
        return CExceptionReport::FromCurrent("void CTSCache::Store()", "cache/TSCache", 42);
    }
    return CExceptionReport(nullptr, nullptr, nullptr, 0);
}

TEST(CacheReport, EmptyTextsAndCopies) {
    const CExceptionReport empty(nullptr, "", nullptr, 7);
    EXPECT_EQ(empty.Message(), "");
    EXPECT_EQ(empty.Function(), "");
    EXPECT_EQ(empty.File(), "");
    CExceptionReport copy(empty);
    EXPECT_EQ(copy.Line(), 7u);
    const CExceptionReport moved(std::move(copy));
    EXPECT_EQ(moved.Line(), 7u);
}

TEST(CacheReport, ACaughtFailureBecomesAReportOfThePlace) {
    const CExceptionReport fromReport = Caught([] { throw CExceptionReport("inner", "void Inner()", "inner.cpp", 3); });
    EXPECT_EQ(fromReport.Message(), "inner");
    EXPECT_EQ(fromReport.Function(), "void Inner()");
    EXPECT_EQ(fromReport.Line(), 3u);

    const CExceptionReport fromLibrary = Caught([] { throw std::runtime_error("bad_alloc of sorts"); });
    EXPECT_EQ(fromLibrary.Message(), "bad_alloc of sorts");
    EXPECT_EQ(fromLibrary.Function(), "void CTSCache::Store()");
    EXPECT_EQ(fromLibrary.File(), "cache/TSCache");
    EXPECT_EQ(fromLibrary.Line(), 42u);

    const CExceptionReport longText = Caught([] { throw std::runtime_error(std::string(300, 'x')); });
    EXPECT_EQ(longText.Message(), std::string(CExceptionReport::kMessageMax, 'x'));

    const CExceptionReport other = Caught([] { throw 5; });
    EXPECT_EQ(other.Message(), "Trade");
    EXPECT_EQ(other.Line(), 42u);
}

TEST(CacheReport, Describe) {
    const CExceptionReport r("no pit", "void F()", "f.cpp", 12);
    EXPECT_EQ(r.Describe(), "User Exception: no pit, Func:void F(), File: f.cpp, Ln: 12");
}

}  // namespace
