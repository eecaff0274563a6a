/*
 * Starts and stops the application object in one process and checks what a client sees: the answer
 * texts, the log settings, the crash dump state, the callback registration and the start-up status
 * table. Each App test builds its own object, so settings made on one object are not carried into
 * the next case. The logging sinks and the crypto library names are reached through free functions
 * instead, so tests set or clear them explicitly. A start that succeeds answers "<null>", a
 * refused one an <error> element. The last test exercises the status table alone, without an
 * application.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Support.h"
#include "api/InitStatusTable.h"
#include "api/QXmlAccessDLLApp.h"
#include "crypto/CryptLibs.h"
#include "crypto/CryptoError.h"
#include "common/TextBoundary.h"
#include "support/TakeText.h"

using namespace qxa;

using namespace apitest;

namespace {

std::string Take(char* answer) { return support::TakeText(answer, FreeClientString); }

struct MinidumpCase {
    const char* attribute;
    uint32_t state;
};

TEST(App, UseMinidumpIsOffOnlyForExactlyFalse) {
    // The match is exact and case-sensitive: "False" and an absent attribute both leave dumps on
    // (1), and only lower-case "false" gives 0.
    const MinidumpCase cases[] = {
        {"", 1}, {" use_minidump=\"False\"", 1}, {" use_minidump=\"true\"", 1}, {" use_minidump=\"false\"", 0}};
    for (const MinidumpCase& c : cases) {
        CQXmlAccessDLLApp app;
        app.InitInstance();
        TempDir dir;
        // Each attribute text brings its own leading blank, so the empty one yields a request
        // without the attribute and checks the default.
        const std::string request = "<init log_path=\"" + dir.str() + "\" log_level=\"2\"" + c.attribute + "/>";
        ASSERT_EQ(Take(app.InitializeEx(request.c_str())), "<null>") << c.attribute;
        EXPECT_EQ(app.CrashDumpState(), c.state) << c.attribute;
        EXPECT_EQ(Take(app.UnInitialize()), "<null>");
    }
}

TEST(App, LogfileLifetimeIsItsLow16Bits) {
    // 7 is the default for an absent attribute. 65537 is 0x10001, whose low 16 bits are 1; -1 is
    // all ones, so 65535. Reading skips leading blanks, accepts a sign and stops at the first
    // non-digit, so " +12 days" is 12. The clamped INT32_MAX is 0x7FFFFFFF, again 65535, where a
    // wrapped 4294967297 would have given 1.
    const std::pair<const char*, uint16_t> cases[] = {
        {"", 7},
        {" logfile_lifetime=\"65537\"", 1},
        {" logfile_lifetime=\"30\"", 30},
        {" logfile_lifetime=\"-1\"", 65535},
        {" logfile_lifetime=\" +12 days\"", 12},
        // Beyond 32 bits the number clamps to INT32_MAX before its low 16 bits are taken.
        {" logfile_lifetime=\"4294967297\"", 65535}};
    for (const auto& [attribute, days] : cases) {
        CQXmlAccessDLLApp app;
        TempDir dir;
        const std::string request = "<init log_path=\"" + dir.str() + "\" log_level=\"1\"" + attribute + "/>";
        ASSERT_EQ(Take(app.InitializeEx(request.c_str())), "<null>") << attribute;
        EXPECT_EQ(app.GetLogLifetime(), days) << attribute;
        EXPECT_EQ(app.GetLogSettings().logPath, dir.str());
        Take(app.UnInitialize());
    }
}

TEST(App, InitializeExRefusesNumbersItCannotRead) {
    // The text says that the library could not be initialised because the attribute's value is not
    // a number. The brackets around the attribute's name are escaped, so they cannot be taken for
    // a tag inside the answer.
    const std::string lifetime =
        "<error>Не удалось инициализировать библиотеку. значение атрибута &lt;logfile_lifetime&gt; не является "
        "числом</error>";
    const std::pair<const char*, std::string> cases[] = {
        // Read as 1 if it wrapped.
        {" log_level=\"4294967297\"", "<error>Не удалось инициализировать библиотеку. Wrong log level.</error>"},
        {" log_level=\"1\" logfile_lifetime=\"abc\"", lifetime},
        {" log_level=\"1\" logfile_lifetime=\"\"", lifetime},
        {" log_level=\"1\" logfile_lifetime=\" -x\"", lifetime},
    };
    for (const auto& [attributes, answer] : cases) {
        CQXmlAccessDLLApp app;
        app.SetLogLifetime(2);
        TempDir dir;
        const std::string request = "<init log_path=\"" + dir.str() + "\"" + attributes + "/>";
        EXPECT_EQ(Take(app.InitializeEx(request.c_str())), answer) << attributes;
        EXPECT_FALSE(app.IsInitialized()) << attributes;
        // A refused start is not followed by UnInitialize here, so the sinks are removed by hand.
        // This has to come before the scope ends, because dir is declared after app and is
        // destroyed first.
        xclog::RemoveAllSinks();
    }
    // A refused lifetime changes no setting.
    CQXmlAccessDLLApp app;
    // 2 differs from the default of 7, so the check below tells an untouched setting from one
    // reset to its default.
    app.SetLogLifetime(2);
    TempDir dir;
    const std::string request = "<init log_path=\"" + dir.str() + "\" log_level=\"1\" logfile_lifetime=\"abc\"/>";
    Take(app.InitializeEx(request.c_str()));
    EXPECT_EQ(app.GetLogLifetime(), 2);
    EXPECT_EQ(app.CrashDumpState(), 0u);
}

TEST(App, InitializeAlwaysEnablesDumpsAndSevenDays) {
    CQXmlAccessDLLApp app;
    app.SetLogLifetime(2);
    TempDir dir;
    ASSERT_EQ(Take(app.Initialize(dir.str().c_str(), 3)), "<null>");
    EXPECT_EQ(app.CrashDumpState(), 1u);
    EXPECT_EQ(app.GetLogLifetime(), 7);
    EXPECT_TRUE(app.IsInitialized());
    EXPECT_EQ(Take(app.UnInitialize()), "<null>");
    EXPECT_FALSE(app.IsInitialized());
}

TEST(App, OpenLogsChecksItsArguments) {
    CQXmlAccessDLLApp app;
    TempDir dir;
    EXPECT_EQ(app.OpenLogs(nullptr, 1), "Logpath is null.");
    EXPECT_EQ(app.OpenLogs(dir.str().c_str(), 0), "Wrong log level.");
    // A directory that does not exist yet is made, with its parents.
    const fs::path nested = dir.path() / "a" / "b";
    // An empty text means success; a failure returns its reason.
    EXPECT_EQ(app.OpenLogs(nested.c_str(), 1), "");
    xclog::RemoveAllSinks();
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(fs::exists(DspLog(nested)));
}

TEST(App, ALibraryErrorTextCannotAddMarkup) {
    CQXmlAccessDLLApp app;
    TempDir base;
    const fs::path dir = base.path() / "R&D<x>";
    fs::create_directory(dir);
    // The day's log file cannot be opened: the logging library's error names the path.
    fs::create_directory(DspLog(dir));
    const std::string answer = Take(app.Initialize(dir.c_str(), 1));
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(answer.rfind("<error>", 0), 0u) << answer;
    // Properly escaped, the name reads R&amp;D&lt;x&gt;, which contains neither of the two raw
    // pieces searched for.
    EXPECT_EQ(answer.find("<x>"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("R&D"), std::string::npos) << answer;
    EXPECT_FALSE(app.IsInitialized());
    xclog::RemoveAllSinks();
}

TEST(App, SetLogLevelFromSeveralThreadsAtOnce) {
    // Allowed at any time, so also from two client threads at once.
    CQXmlAccessDLLApp app;
    TempDir dir;
    ASSERT_EQ(Take(app.Initialize(dir.str().c_str(), 1)), "<null>");
    std::vector<std::thread> threads;
    // The level is captured by value because the loop changes its variable while the threads
    // already run.
    for (uint32_t level = 1; level <= 3; ++level)
        threads.emplace_back([&app, level] {
            for (int i = 0; i < 50; ++i) EXPECT_EQ(Take(app.SetLogLevel(level)), "<null>");
        });
    for (std::thread& t : threads) t.join();
    // The order of the threads is not fixed, so any of the three levels may be the last one; only
    // the range can be checked.
    const uint32_t last = app.GetLogSettings().logLevel;
    EXPECT_TRUE(last >= 1 && last <= 3);
    EXPECT_EQ(Take(app.UnInitialize()), "<null>");
}

TEST(App, SetCallbackExKeepsEarlierUserData) {
    CQXmlAccessDLLApp app;
    int first = 0;
    auto cb = [](const char*, void*) {};
    EXPECT_TRUE(app.SetCallbackEx(cb, &first));
    EXPECT_EQ(app.Dispatcher().GetCallbackUserData(), &first);
    EXPECT_EQ(app.Dispatcher().GetCallbackMode(), 1u);
    // A null user pointer does not replace the stored one, so &first survives this call, and also
    // the SetCallback(nullptr) below, which only takes the mode from 1 to 0 and leaves the
    // extended callback registered.
    EXPECT_TRUE(app.SetCallbackEx(cb, nullptr));
    EXPECT_EQ(app.Dispatcher().GetCallbackUserData(), &first);
    EXPECT_TRUE(app.SetCallback(nullptr));
    EXPECT_EQ(app.Dispatcher().GetCallbackMode(), 0u);
    EXPECT_EQ(app.Dispatcher().GetCallbackUserData(), &first);
    EXPECT_EQ(app.Dispatcher().GetCallbackEx(), static_cast<CSrvDsp::CallbackEx>(cb));
}

TEST(App, StartUpWritesTheStatusTableAndTheFlag) {
    CQXmlAccessDLLApp app;
    EXPECT_TRUE(app.InitInstance());
    EXPECT_TRUE(IsStartupFlagSet());
    // 7 is 1 (entry was set) + 2 (expected) + 4 (started). An entry that was expected but did not
    // start reads 3.
    EXPECT_EQ(app.StatusTable().GetFlags(0), 7u);
    EXPECT_EQ(app.StatusTable().GetValue(0), 0);
    EXPECT_EQ(app.StatusTable().GetFlags(2), 7u);
    EXPECT_TRUE(app.StatusTable().IsReady(2));
    EXPECT_FALSE(app.Dispatcher().IsConnected());
    EXPECT_FALSE(app.Dispatcher().IsReady());
    EXPECT_EQ(app.Dispatcher().GetConnectionStatus(), 3u);
}

// Entries 1, 4 and 5 hold the loader's answers: COM always starts; a library
// that cannot be loaded leaves its entry expected but not started.
TEST(App, StartUpRecordsTheOutsideCryptoLibraries) {
    // Libraries loaded by an earlier test must go first, and the names must be set before
    // InitInstance, which is where loading is tried.
    QCRYPTO::FreeCryptLibs();
    QCRYPTO::SetMsgProLibraryName("/nonexistent/libmespro.so");
    QCRYPTO::SetSslProLibraryName("/nonexistent/libsslpro.so");
    CQXmlAccessDLLApp app;
    EXPECT_TRUE(app.InitInstance());
    EXPECT_EQ(app.StatusTable().GetFlags(1), 7u);
    EXPECT_EQ(app.StatusTable().GetValue(1), 0);
    EXPECT_EQ(app.StatusTable().GetFlags(4), 3u);
    EXPECT_EQ(app.StatusTable().GetValue(4), static_cast<int32_t>(QCRYPTO::QC_MP_LOAD));
    EXPECT_EQ(app.StatusTable().GetFlags(5), 3u);
    EXPECT_EQ(app.StatusTable().GetValue(5), -1);
    EXPECT_EQ(app.StatusTable().HighestIndex(), 5);
    // Only the COM bit is set: neither of the two failed loads leaves a mark here.
    EXPECT_EQ(QCRYPTO::g_fInitializedCryptLibs.load(), QCRYPTO::QC_CRYPTLIBTYPE_COM);
    QCRYPTO::SetMsgProLibraryName("");
    QCRYPTO::SetSslProLibraryName("");
}

TEST(StatusTable, EntriesAndTheirQueries) {
    InitStatusTable t;
    EXPECT_EQ(t.HighestIndex(), -1);
    // An index outside the table is refused and changes nothing: the highest index is 3 after the
    // next successful Set, not 9.
    EXPECT_FALSE(t.Set(9, 2, 0));
    EXPECT_FALSE(t.SetFlags(-1, 2));
    EXPECT_EQ(t.GetValue(3), -1);
    EXPECT_TRUE(t.Set(3, InitStatusTable::kExpected, 0));
    EXPECT_EQ(t.HighestIndex(), 3);
    EXPECT_FALSE(t.IsReady(3));
    EXPECT_TRUE(t.SetFlags(3, InitStatusTable::kStarted | InitStatusTable::kConditional));
    EXPECT_FALSE(t.IsReady(3));  // conditional without its condition
    // -1 asks about the whole table, while an index narrows the question: with only entry 3 ready,
    // 3 answers true and 2 false.
    EXPECT_FALSE(t.AnyReady(-1));
    // SetFlags adds to the bits already there; expected, started and conditional stay set, which
    // is why the entry becomes ready now.
    EXPECT_TRUE(t.SetFlags(3, InitStatusTable::kConditionHolds));
    EXPECT_TRUE(t.IsReady(3));
    EXPECT_TRUE(t.AnyReady(-1));
    EXPECT_TRUE(t.AnyReady(3));
    EXPECT_FALSE(t.AnyReady(2));
    EXPECT_TRUE(t.SetValue(3, 5));
    EXPECT_FALSE(t.AnyReady(3));  // only entries whose value is 0
    EXPECT_TRUE(t.ClearFlags(3, InitStatusTable::kStarted));
    // Clearing removes only the started bit, 4; the others remain.
    EXPECT_EQ(t.GetFlags(3), 1u | 2u | 8u | 16u);
    EXPECT_EQ(t.GetFlags(5), 0u);  // above the highest index
    EXPECT_TRUE(t.SetValue(6, 0));
    EXPECT_EQ(t.HighestIndex(), 6);
    // Setting a value alone marks the entry as set, without making it expected.
    EXPECT_EQ(t.GetFlags(6), 1u);
}

}  // namespace
