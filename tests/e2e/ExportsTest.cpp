// The shared library shows exactly the nine exported functions.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

// Runs nm on the built library through a pipe and compares the set of symbol types and names it
// prints, so an extra export fails just as a missing one does.
TEST(Exports, ExactlyTheNineFunctions) {
    const std::string cmd = std::string("nm -D --defined-only ") + QXA_BINARY_DIR + "/libqxmlaccessor.so";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> symbols;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char address[64], type[8], name[256];
        // Each width is one less than its buffer, which leaves room for the terminating null.
        if (std::sscanf(line, "%63s %7s %255s", address, type, name) == 3)
            symbols.insert(std::string(type) + " " + name);
    }
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(symbols, (std::set<std::string>{"T FreeMemory", "T GetServiceInfo", "T Initialize", "T InitializeEx",
                                              "T SendCommand", "T SetCallback", "T SetCallbackEx", "T SetLogLevel",
                                              "T UnInitialize"}));
}

}  // namespace
