// The tail-field rule: a group is read only inside an event that still holds bytes.
#include <gtest/gtest.h>

#include "tradeclient/records/TailFields.h"

using namespace qxa;

namespace {

// An event framed by a 2-byte size: one byte of its own, then `tail` bytes,
// then a byte of the next event.
CSocketStream Event(uint16_t tail) {
    CSocketStream s;
    s.Reset(true);
    s.WriteWord(static_cast<uint16_t>(1 + tail));
    s.WriteByte(7);
    for (uint16_t i = 0; i < tail; ++i) s.WriteByte(static_cast<uint8_t>(i));
    s.WriteByte(99);
    s.ResetWrite();
    CSocketStream in;
    in.SetExternalData(s.Body(), s.WrittenSize());
    return in;
}

TEST(TailFields, AreReadOnlyWhileTheEventHoldsBytes) {
    CSocketStream with = Event(2);
    ASSERT_TRUE(with.OpenBlock(false, 2));
    uint8_t b = 0;
    ASSERT_TRUE(with.ReadByte(b));
    EXPECT_TRUE(HasTailFields(with));
    ASSERT_TRUE(with.ReadByte(b) && with.ReadByte(b));
    EXPECT_FALSE(HasTailFields(with));  // the next event's byte is not a tail

    CSocketStream without = Event(0);
    ASSERT_TRUE(without.OpenBlock(false, 2));
    ASSERT_TRUE(without.ReadByte(b));
    EXPECT_FALSE(HasTailFields(without));
}

TEST(TailFields, AreNeverReadOutsideAnEvent) {
    // A record of a reply, followed by the next record: no block, no tail.
    CSocketStream reply = Event(2);
    uint16_t size = 0;
    uint8_t b = 0;
    ASSERT_TRUE(reply.ReadWord(size) && reply.ReadByte(b));
    EXPECT_FALSE(HasTailFields(reply));
}

}  // namespace
