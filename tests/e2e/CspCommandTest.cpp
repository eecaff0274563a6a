// set_csp through SendCommand: it needs no connection and answers with the
// reading's refusal text.
#include <gtest/gtest.h>

#include "Support.h"

using namespace e2e;

namespace {

// Sends a table of set_csp commands to a library initialised at level 1 in its own temporary
// folder and compares each whole answer, so a changed word or tag fails. The fixture opens the
// library before the test and closes it afterwards; the rows share that one opening and run in
// order.
class CspCommand : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Take(Initialize(dir.str().c_str(), 1)), "<null>"); }
    void TearDown() override { Take(UnInitialize()); }
    TempDir dir;
};

TEST_F(CspCommand, AnswersSuccessOrTheRefusal) {
    struct Row {
        const char* command;
        const char* answer;
    };
    // Leaving the csp element out succeeds, as type NONE does, but an empty csp element is
    // refused. The type is matched by case: CP passes, cp is unsupported.
    for (const Row& row : {
             Row{"<command id=\"set_csp\"/>", "<result success=\"true\"/>"},
             Row{"<command id=\"set_csp\"><csp type=\"NONE\"/></command>", "<result success=\"true\"/>"},
             Row{"<command id=\"set_csp\"><csp type=\"CP\"><container_name>c</container_name>"
                 "<server_cert>s.cer</server_cert></csp></command>",
                 "<result success=\"true\"/>"},
             Row{"<command id=\"set_csp\"><csp/></command>",
                 "<result success=\"false\"><message>You have to specify at least one CSP.</message></result>"},
             Row{"<command id=\"set_csp\"><csp type=\"cp\"/></command>",
                 "<result success=\"false\"><message>Unsupported CSP type.</message></result>"},
             Row{"<command id=\"set_csp\"><csp type=\"MPSSL\"><path>p</path><key>k</key><cert>c</cert>"
                 "<cpcert>ca</cpcert></csp></command>",
                 "<result success=\"false\"><message>You have to specify password.</message></result>"},
         })
        EXPECT_EQ(Take(SendCommand(row.command)), row.answer) << row.command;
}

}  // namespace
