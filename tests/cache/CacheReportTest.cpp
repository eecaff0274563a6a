// The cache's failure report and the convention that turns a caught failure into one.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "cache/stores/CacheGuard.h"
#include "cache/stores/CacheReport.h"

using namespace qxa;

namespace {

// Checks how a failure becomes a CExceptionReport and what that report says. Caught throws
// whatever the test gives it and converts it inside the handler with a fixed place, while the
// guard test does the same through ReportFailures. In both, a report thrown further in keeps its
// own text and place, a standard exception gives its text, and any other type gets a substitute
// text.
template <typename Throw>
CExceptionReport Caught(Throw thrower) {
    try {
        thrower();
    } catch (...) {
        // The conversion works on the exception being handled, so it has to be called within the
        // catch block.
        return CExceptionReport::FromCurrent("void CTSCache::Store()", "cache/TSCache", 42);
    }
    // Reached only if nothing was thrown; the empty texts then fail the checks of the caller.
    return CExceptionReport(nullptr, nullptr, nullptr, 0);
}

TEST(CacheReport, EmptyTextsAndCopies) {
    // Null and empty texts both read back as empty strings, so a reader of a report never meets a
    // null.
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

    // 300 characters are cut to the first kMessageMax, without an error.
    const CExceptionReport longText = Caught([] { throw std::runtime_error(std::string(300, 'x')); });
    EXPECT_EQ(longText.Message(), std::string(CExceptionReport::kMessageMax, 'x'));

    // An int has no text to take, so the substitute is used, with the place of the catching
    // operation.
    const CExceptionReport other = Caught([] { throw 5; });
    EXPECT_EQ(other.Message(), "Trade");
    EXPECT_EQ(other.Line(), 42u);
}

// The guard of an operation: its body's value passes, a report passes as it
// is, a library exception gives its text, anything else the operation's own
// text (PutTrade none, Trade2WEB "Trade-0", the others "Trade"), each with the
// operation's place.
TEST(CacheReport, TheGuardGivesEachOperationsOwnTextForAnyOtherFailure) {
    const auto guarded = [](const char* otherText, auto body) -> CExceptionReport {
        try {
            ReportFailures("bool Op()", "op.cpp", 9, otherText, body);
        } catch (const CExceptionReport& report) {
            return report;
        }
        // The text differs from all those under test, so a body that fails to throw cannot be
        // taken for the empty-text case.
        return CExceptionReport("not thrown", nullptr, nullptr, 0);
    };
    for (const char* text : {"", "Trade-0", CExceptionReport::kOtherFailure}) {
        const CExceptionReport other = guarded(text, [] { throw 5; });
        EXPECT_EQ(other.Message(), text);
        EXPECT_EQ(other.Function(), "bool Op()");
        EXPECT_EQ(other.File(), "op.cpp");
        EXPECT_EQ(other.Line(), 9u);
        EXPECT_EQ(guarded(text, [] { throw std::runtime_error("no pit"); }).Message(), "no pit");
        const CExceptionReport inner = guarded(text, [] { throw CExceptionReport("inner", "void In()", "in.cpp", 3); });
        EXPECT_EQ(inner.Message(), "inner");
        EXPECT_EQ(inner.Line(), 3u);
    }
    EXPECT_STREQ(CExceptionReport::kOtherFailure, "Trade");
    // Without a failure the value of the body comes back unchanged.
    EXPECT_EQ(ReportFailures("f", "f.cpp", 1, "", [] { return 42; }), 42);
}

TEST(CacheReport, Describe) {
    const CExceptionReport r("no pit", "void F()", "f.cpp", 12);
    EXPECT_EQ(r.Describe(), "User Exception: no pit, Func:void F(), File: f.cpp, Ln: 12");
}

}  // namespace
