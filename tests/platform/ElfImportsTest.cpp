// The imports of a loaded module, walked and looked up without writing, and the
// signal-safe text of the crash report.
#include <dlfcn.h>
#include <ucontext.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/CrashReport.h"
#include "platform/ElfImports.h"
#include "support/TempDir.h"

using namespace qxa;
using namespace qxa::platform;
using namespace testsupport;

namespace {

std::string ReadRaw(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A visitor that never claims a slot: returning false keeps the walk going to the end, so seen
// must equal the count the walk returns. The supplier starts as "?", so a walk that never meets
// getpid fails the comparison with the library's name.
class Counter : public peTool::MatcherIAT {
public:
    bool Match(int kind, const char* module, uintptr_t function, void**) override {
        EXPECT_EQ(kind, 1);
        // In this walk the function argument is the address of the imported name's text, not of
        // the code, hence the cast to a C string.
        if (std::string(reinterpret_cast<const char*>(function)) == "getpid") supplier = module;
        ++seen;
        return false;
    }
    int seen = 0;
    std::string supplier = "?";
};

TEST(ElfImports, TheExecutablesSlotsAreFoundByNameAndByAddress) {
    // With lazy binding a slot may point at a resolver stub until the first call. Calling getpid
    // here makes the slot hold the real address, which the comparison with dlsym below depends on.
    const pid_t pid = getpid();  // bound before the walk
    ASSERT_GT(pid, 0);
    Counter counter;
    const int32_t visited = peTool::EnumImports(counter, peTool::kImports, nullptr);
    EXPECT_EQ(visited, counter.seen);
    EXPECT_GT(visited, 10);
    EXPECT_EQ(counter.supplier, "libc.so.6");

    // The library is spelled in another case than the supplier seen above and must still match.
    void** byName = peTool::FindExeImportByName("getpid", "LIBC.so.6", peTool::kImports);
    ASSERT_NE(byName, nullptr);
    void* const bound = *byName;
    EXPECT_EQ(bound, dlsym(RTLD_DEFAULT, "getpid"));
    // Searching for the value held in the slot must lead back to the same slot; a null module name
    // does not stop the search from finding it.
    EXPECT_EQ(peTool::FindExeImportByAddress(bound, nullptr, peTool::kImports), byName);
    // The function exists but comes from another library, so the name alone must not be enough.
    EXPECT_EQ(peTool::FindExeImportByName("getpid", "libm.so.6", peTool::kImports), nullptr);
    EXPECT_EQ(peTool::FindExeImportByName("no_such_function_here", nullptr, peTool::kImports), nullptr);

    // Nothing is ever written.
    EXPECT_FALSE(peTool::PatchImportEntry(byName, nullptr));
    EXPECT_EQ(*byName, bound);
    // An unknown module gives -1, while a walk that merely has nothing to visit gives 0, so a
    // caller can tell the two apart.
    EXPECT_EQ(peTool::EnumImports(counter, peTool::kImports, "no-such-module.so"), -1);
    EXPECT_EQ(peTool::EnumImports(counter, peTool::kDelayImports, nullptr), 0);
    EXPECT_EQ(peTool::AddRva(0x1000, 0x20), 0x1020u);
    EXPECT_NE(peTool::ExeRvaToPointer(0), 0u);
}

TEST(CrashReportFile, ReplacesWhatStandsAtItsPathAndNeverWritesThroughALink) {
    TempDir dir;
    const fs::path target = dir.path() / "target";
    std::FILE* f = std::fopen(target.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("keep", f);
    std::fclose(f);
    const fs::path report = dir.path() / "host-240315-093005.crash";
    // The report's path is a link to a file with known text. Opening the path for writing in the
    // ordinary way would follow the link and destroy "keep"; the checks below want the target
    // untouched and a regular file in the link's place.
    fs::create_symlink(target, report);
    siginfo_t info{};
    info.si_addr = reinterpret_cast<void*>(0x10);
    int error = 0;
    EXPECT_EQ(WriteCrashReport(report.c_str(), SIGSEGV, &info, nullptr, "1.2.3", &error), 1);
    EXPECT_EQ(ReadRaw(target), "keep");
    EXPECT_FALSE(fs::is_symlink(report));
    const std::string text = ReadRaw(report);
    EXPECT_NE(text.find("Signal: 11 (SIGSEGV)"), std::string::npos) << text;
    EXPECT_NE(text.find("Version: 1.2.3"), std::string::npos);
    // Exactly owner read and write: bits for group or others would fail the comparison as well.
    EXPECT_EQ(fs::status(report).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // A second report replaces the first.
    EXPECT_EQ(WriteCrashReport(report.c_str(), SIGABRT, nullptr, nullptr, "1.2.3", &error), 1);
    EXPECT_NE(ReadRaw(report).find("Signal: 6 (SIGABRT)"), std::string::npos);
    // A folder that is not there: the file is not created, with the system's error.
    EXPECT_EQ(WriteCrashReport((dir.path() / "none" / "r.crash").c_str(), SIGSEGV, nullptr, nullptr, "", &error), -1);
    EXPECT_EQ(error, ENOENT);
}

#if defined(__x86_64__)
TEST(CrashReportFile, AFaultNearTheStackPointerIsAStackOverflow) {
    ucontext_t context{};
    const uint64_t sp = 0x7ffc65089000;
    // Only the stack pointer is filled in and the other registers stay zero, so the answer can
    // rest on nothing but the signal, the fault address and this register.
    context.uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(sp);
    struct Case {
        int signal;
        uint64_t address;
        bool overflow;
    };
    // Accepted addresses run from 64 KiB below the stack pointer to 0x210 (528) bytes above it;
    // 128 KiB above is too far, and so is a null address. The last case repeats the first address
    // with SIGBUS, to show that the signal counts too.
    for (const Case& c : {Case{SIGSEGV, sp - 8, true}, Case{SIGSEGV, sp + 0x210, true},  // a large frame's store
                          Case{SIGSEGV, sp - 0x10000, true}, Case{SIGSEGV, 0, false},
                          Case{SIGSEGV, sp + 0x20000, false}, Case{SIGBUS, sp - 8, false}}) {
        siginfo_t info{};
        info.si_addr = reinterpret_cast<void*>(c.address);
        EXPECT_EQ(IsStackOverflow(c.signal, &info, &context), c.overflow) << std::hex << c.address;
    }
}
#endif

TEST(SafeText, NumbersAndTextsWithoutAllocation) {
    SafeText t;
    // The second argument of Hex is the number of digits: 0xBEEF in 8 is padded to 0000beef, and
    // 0x1F in 1 keeps only its lowest digit, f.
    t.Add("a").Dec(-42).Add(" ").Dec(0).Add(" 0x").Hex(0xBEEF, 8).Add(" ").Hex(0x1F, 1);
    EXPECT_STREQ(t.Text(), "a-42 0 0x0000beef f");
    SafeText full;
    // Text beyond the capacity is dropped, so the size must stop exactly at kCapacity.
    for (int i = 0; i < 2000; ++i) full.Add("x");
    EXPECT_EQ(full.Size(), SafeText::kCapacity);
}

}  // namespace
