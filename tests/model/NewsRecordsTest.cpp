/*
 * Checks the limits a news header puts on its source, title and time, and how a news body splits
 * its length word into a length and two flags.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "model/NewsBody.h"
#include "model/NewsHeader.h"

using namespace qxa;

TEST(NewsRecords, HeaderDefaultsAndBounds) {
    CNewsHeader h;
    EXPECT_EQ(h.time, 0);
    EXPECT_EQ(h.Source(), "");
    EXPECT_EQ(h.flags, 0);
    EXPECT_TRUE(h.title.empty());
    EXPECT_EQ(h.newsId, 0u);
    EXPECT_FALSE(h.IsBodyPacked());

    h.SetSource(std::string(40, 's'));
    EXPECT_EQ(h.Source(), std::string(16, 's'));
    h.SetTitle(std::string(300, 't'));
    EXPECT_EQ(h.title, std::string(128, 't'));
    h.SetTitle("short");
    EXPECT_EQ(h.title, "short");

    h.SetTime(0xFFFFFFFFu);  // signed on the wire
    EXPECT_EQ(h.time, -1);
    h.SetTime(1234567890u);
    EXPECT_EQ(h.time, 1234567890);

    // The top bit alone marks a packed body; 0x7F sets all the others and must not count.
    h.flags = 0x80;
    EXPECT_TRUE(h.IsBodyPacked());
    h.flags = 0x7F;
    EXPECT_FALSE(h.IsBodyPacked());
}

TEST(NewsRecords, BodyLengthWordFlags) {
    struct Case {
        uint32_t word;
        uint32_t length;
        uint8_t first;
        uint8_t second;
    };
    // The low 16 bits are the length, bit 23 is the first flag and bit 19 the second. 0x00800010
    // thus gives length 0x10 and the first flag, while 0xFF77FFFF sets every bit but those two and
    // gives neither flag.
    const Case cases[] = {
        {0x00000000, 0, 0, 0}, {0x0000FFFF, 0xFFFF, 0, 0}, {0x00800010, 0x10, 1, 0},   {0x00080010, 0x10, 0, 1},
        {0x00880000, 0, 1, 1}, {0xFF77FFFF, 0xFFFF, 0, 0}, {0xFFFFFFFF, 0xFFFF, 1, 1}, {0x00010000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        CNewsBody b;
        b.length = c.word;
        // The split comes first because it fills the two flags read below; the length must read
        // the same after it.
        EXPECT_EQ(b.SplitFlags(), c.length);
        EXPECT_EQ(b.GetLength(), c.length);
        EXPECT_EQ(b.firstFlag, c.first);
        EXPECT_EQ(b.secondFlag, c.second);
    }
}
