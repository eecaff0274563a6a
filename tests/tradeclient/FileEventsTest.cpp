// Event 97: a file block, with bytes written out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EventRun.h"

using namespace evtest;

namespace {

// Value 1 = 0x80000001 (the header follows, kind 1): magnitude 0x7FFFFFFF, sign set.
const Bytes kHeaderKind1 = {0xFC, 0xFF, 0xFF, 0xFF, 0x07};
// The size 10, the offset 0, the time 0x12345678, the name "a.txt".
const Bytes kHeaderFields = {0xA0, 0x00, 0x84, 0x67, 0x45, 0x23, 0x01, 'a', '.', 't', 'x', 't', 0x00};
// Value 1 = 0x40000001 (the last block of kind 1), no header.
const Bytes kLastKind1 = {0x14, 0x00, 0x00, 0x00, 0x04};

std::string Name(const qxa::CFileData& d) { return std::string(d.fileName.data()); }

}  // namespace

TEST(FileEvent, ReadsTheHeaderAndTheBytes) {
    // Two blocks in a row: the event's fields follow its code with no frame of their own.
    const auto run =
        RunEvents(Join({{97}, kHeaderKind1, kHeaderFields, {0x30, 0x01, 0x02, 0x03}, {97}, kLastKind1, {0x00}}));
    ASSERT_EQ(run->thrown, "") << run->Log();
    ASSERT_EQ(run->batch.m_FileChunks.size(), 2u);
    const qxa::CFileData& first = *run->batch.m_FileChunks[0];
    EXPECT_TRUE(first.header);
    EXPECT_EQ(first.values, (std::array<uint32_t, 4>{1, 10, 0, 0x12345678}));
    EXPECT_EQ(Name(first), "a.txt");
    EXPECT_EQ(first.data, (Bytes{1, 2, 3}));
    // Without bit 31: the other values 0, no name; no data bytes, no block.
    const qxa::CFileData& second = *run->batch.m_FileChunks[1];
    EXPECT_FALSE(second.header);
    EXPECT_EQ(second.values, (std::array<uint32_t, 4>{0x40000001, 0, 0, 0}));
    EXPECT_EQ(Name(second), "");
    EXPECT_TRUE(second.data.empty());
    EXPECT_EQ(run->unread, 0u);
}

TEST(FileEvent, AShortEventFailsThePollWithItsText) {
    struct Case {
        const char* text;
        Bytes body;
    };
    const Case cases[] = {
        {"ReadFile: incorrect buffer 1", {97}},
        {"ReadFile: incorrect buffer 2", Join({{97}, kHeaderKind1, {0xA0, 0x00}})},
        {"ReadFile: incorrect buffer 2", Join({{97}, kHeaderKind1, {0xA0, 0x00, 0x00, 'n', 'o', 'e', 'n', 'd'}})},
        {"ReadFile: incorrect buffer 3", Join({{97}, kLastKind1})},
        {"ReadFile: incorrect buffer 4", Join({{97}, kLastKind1, {0x30, 0x01, 0x02}})},
        // 2147483647 bytes announced, none there: nothing is made for them.
        {"ReadFile: incorrect buffer 4", Join({{97}, kLastKind1, {0xF4, 0xFF, 0xFF, 0xFF, 0x07, 0x01}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto run = RunEvents(c.body);
        EXPECT_EQ(run->thrown, "ReadFile failed");
        EXPECT_TRUE(run->Logged(c.text)) << run->Log();
        EXPECT_TRUE(run->batch.m_FileChunks.empty());
    }
}

// The file's name holds at most 256 characters; one more fails the block.
TEST(FileEvent, TheNameHoldsAtMost256Characters) {
    const Bytes values = {0xA0, 0x00, 0x84, 0x67, 0x45, 0x23, 0x01};
    for (const size_t length : {size_t{256}, size_t{257}}) {
        SCOPED_TRACE(length);
        Bytes name(length, 'n');
        name.push_back(0x00);
        const auto run = RunEvents(Join({{97}, kHeaderKind1, values, name, {0x00}}));
        if (length == 256) {
            ASSERT_EQ(run->thrown, "") << run->Log();
            ASSERT_EQ(run->batch.m_FileChunks.size(), 1u);
            EXPECT_EQ(Name(*run->batch.m_FileChunks[0]), std::string(256, 'n'));
        } else {
            EXPECT_EQ(run->thrown, "ReadFile failed");
            EXPECT_TRUE(run->Logged("ReadFile: incorrect buffer 2")) << run->Log();
            EXPECT_TRUE(run->batch.m_FileChunks.empty());
        }
    }
}
