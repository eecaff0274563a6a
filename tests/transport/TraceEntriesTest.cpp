// What the field trace holds at its edges: a field of no bytes traces no byte
// of the buffer, and a stream whose trace is off traces nothing at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transport/SocketStream.h"

using namespace qxa;

namespace {

TEST(TraceEntries, AFixedStringOfNoBytesTracesNoStaleByte) {
    CSocketStream w;
    w.Reset(true);
    ASSERT_TRUE(w.WriteByte('Q'));
    // The buffer keeps the byte where the next field goes.
    w.Reset(true);
    ASSERT_TRUE(w.WriteFixedString(0, nullptr));
    ASSERT_TRUE(w.WriteFixedString(2, "ab"));
    w.ResetWrite();
    EXPECT_EQ(w.TraceText(2), "S:\\0;S2:ab;");
}

TEST(TraceEntries, ABlockTestWithTheTraceOffTracesNothing) {
    const std::vector<uint8_t> body{0, 1, 7};
    CSocketStream s;  // never reset: no trace
    EXPECT_FALSE(s.InBlock(true));
    EXPECT_TRUE(s.InBlock(false));
    EXPECT_EQ(s.TraceFlags(), 0u);
    EXPECT_EQ(s.TraceText(1), "");
    EXPECT_EQ(s.TraceText(2), "");
    // With the trace on, the test is traced as before.
    CSocketStream r;
    r.Reset(false);
    ASSERT_TRUE(r.SetExternalData(body.data(), static_cast<uint32_t>(body.size())));
    EXPECT_FALSE(r.InBlock(true));
    EXPECT_EQ(r.TraceText(1), "~nul");
}

}  // namespace
