// The stream the event writers share per thread: a writer that writes another
// event inside its own keeps both whole, and a failed one leaves the next intact.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "testserver/EventWriting.h"
#include "transport/SocketStream.h"

using namespace qxa;
using namespace qxa::testserver;

namespace {

using Bytes = std::vector<uint8_t>;

TEST(EventWriting, ANestedWriterKeepsTheOuterBytes) {
    Bytes inner;
    const Bytes outer = Written([&](CSocketStream& s) {
        bool ok = s.WriteByte(1);
        inner = Written([](CSocketStream& t) { return t.WriteByte(9) && t.WriteByte(8); });
        return ok && s.WriteByte(2);
    });
    EXPECT_EQ(outer, (Bytes{1, 2}));
    EXPECT_EQ(inner, (Bytes{9, 8}));
}

TEST(EventWriting, AFailedWriterThrowsAndTheNextStartsEmpty) {
    EXPECT_THROW(Written([](CSocketStream& s) { return s.WriteByte(7) && false; }), std::length_error);
    EXPECT_EQ(Written([](CSocketStream& s) { return s.WriteByte(3); }), (Bytes{3}));
}

}  // namespace
