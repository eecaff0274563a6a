/*
 * Checks a set of small helpers: bounded copying, comparison, buffers, line splitting, counting by
 * id, hex text, message disposal and token reading. The line splitter and the token functions take
 * the address of a cursor and may move it, so in those tests each call goes on where the previous
 * one stopped. The order of the calls is therefore part of the test.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/Helpers.h"

using namespace qxa;

TEST(Helpers, CopyStringBounded) {
    // Filled with non-zero characters, so a missing terminator would show.
    char d[4] = {'z', 'z', 'z', 'z'};
    EXPECT_STREQ(CopyStringBounded(d, "abcde", 4), "abc");
    d[0] = 'q';
    // A size of 0 writes nothing, not even the terminator; a size of 1 below leaves room for the
    // terminator alone.
    CopyStringBounded(d, "abcde", 0);
    EXPECT_EQ(d[0], 'q');
    EXPECT_STREQ(CopyStringBounded(d, nullptr, 4), "");
    EXPECT_STREQ(CopyStringBounded(d, "x", 1), "");
    EXPECT_STREQ(CopyStringBounded(d, "ab", 4), "ab");
    EXPECT_EQ(CompareTextNoCase("abc", "ABD"), -1);
    EXPECT_GT(CompareTextNoCase("abc", "ABC"), 0);  // equal ignoring case: ordered by case
    EXPECT_EQ(CompareTextNoCase("abc", "abc"), 0);
    // Limits the comparison to two characters. Those are equal apart from case, so case decides;
    // had X and y been compared, the result would be negative.
    const uint64_t two = 2;
    EXPECT_GT(CompareTextNoCase("abX", "ABy", &two), 0);
}

TEST(Helpers, Buffers) {
    CharBuffer c;
    EXPECT_EQ(c.Capacity(), 64u);
    // Ten elements are added to the request: 54 still fits the initial 64, 55 needs 65, and 100
    // gives 110 below.
    c.Reserve(54);
    EXPECT_EQ(c.Capacity(), 64u);
    c.Reserve(55);
    EXPECT_EQ(c.Capacity(), 65u);
    // Writes the last element the capacity promises, which a memory checker would report if the
    // storage were smaller.
    c.Data()[64] = 'x';
    WideBuffer w;
    w.Reserve(100);
    EXPECT_EQ(w.Capacity(), 110u);
    w.Data()[109] = u'x';
}

TEST(LineSplitter, Fields) {
    LineSplitter s;
    s.SetSeparator(',');
    // Blanks around a field are removed and an empty field in the middle still counts. An index
    // outside the fields gives an empty text, not null.
    const char* text = "a, b ,,c";
    const char* cursor = text;
    ASSERT_EQ(s.Split(&cursor, nullptr, nullptr, nullptr), 4);
    EXPECT_STREQ(s.GetField(0), "a");
    EXPECT_STREQ(s.GetField(1), "b");
    EXPECT_STREQ(s.GetField(2), "");
    EXPECT_STREQ(s.GetField(3), "c");
    EXPECT_STREQ(s.GetField(4), "");
    EXPECT_STREQ(s.GetField(-1), "");

    s.SetSeparator(';');
    // A separator at the end of the line does not open another field.
    const char* t2 = "a;b;";
    cursor = t2;
    EXPECT_EQ(s.Split(&cursor, nullptr, nullptr, nullptr), 2);

    // The two empty lines at the front are skipped and counted in before. The line end behind y is
    // counted in after, which leaves the cursor on z for the next call.
    const char* t3 = "\r\n\r\nx;y\r\nz";
    cursor = t3;
    int32_t after = 0, before = 0;
    ASSERT_EQ(s.Split(&cursor, nullptr, &after, &before), 2);
    EXPECT_STREQ(s.GetField(0), "x");
    EXPECT_STREQ(s.GetField(1), "y");
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(*cursor, 'z');
    EXPECT_TRUE(LineSplitter::HasMore(cursor, t3 + std::strlen(t3)));
    EXPECT_EQ(s.Split(&cursor, nullptr, nullptr, nullptr), 1);
    EXPECT_FALSE(LineSplitter::HasMore(cursor, t3 + std::strlen(t3)));
}

TEST(LineSplitter, CandidateSeparators) {
    LineSplitter s;
    // The line has no semicolon, so the comma is the candidate that gets used.
    s.SetCandidates(";,");
    const char* text = "1,2,3";
    const char* cursor = text;
    EXPECT_EQ(s.Split(&cursor, nullptr, nullptr, nullptr), 3);
    s.SetCandidates("|");
    cursor = text;
    EXPECT_EQ(s.Split(&cursor, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(cursor, text + 5);  // at the end, never past it
}

TEST(IdRefCounter, Counts) {
    IdRefCounter c;
    EXPECT_EQ(c.AddRef(7), 1);
    EXPECT_EQ(c.AddRef(7), 2);
    EXPECT_EQ(c.AddRef(3), 1);
    // The ids come back in ascending order, though 7 was added first.
    EXPECT_EQ(c.GetIds(), (std::vector<uint32_t>{3, 7}));
    EXPECT_EQ(c.Release(7), 1);
    EXPECT_EQ(c.Release(7), 0);
    EXPECT_FALSE(c.Contains(7));
    // Releasing an unknown id gives 0, the same result as releasing the last reference.
    EXPECT_EQ(c.Release(8), 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) c.AddRef(9);
        });
    for (auto& th : threads) th.join();
    // Four threads add 1000 each and this call adds one more; a lost update would give less than
    // 4001.
    EXPECT_EQ(c.AddRef(9), 4001);
    c.Clear();
    EXPECT_TRUE(c.GetIds().empty());
}

TEST(Helpers, HexAndBytes) {
    uint8_t out[4] = {};
    // The last argument counts characters, the result counts bytes.
    EXPECT_EQ(HexDecode(out, "0A1F", 4), 2u);
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0x1F);
    EXPECT_EQ(HexDecode(out, "0a", 2), 1u);
    EXPECT_EQ(out[0], 0x00);  // lower-case digits read as 0
    out[1] = 0x55;
    EXPECT_EQ(HexDecode(out, "FFA", 3), 1u);  // the odd last character is not read
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0x55);
    const uint8_t bytes[] = {0x01, 0xAB, 0xFF, 0x10, 0x00};
    EXPECT_EQ(HexEncode(bytes, 5, 0), "01ABFF1000");
    // The group size is in bytes. A separator stands only between groups, so four bytes leave none
    // at the end.
    EXPECT_EQ(HexEncode(bytes, 5, 2), "01AB FF10 00");
    EXPECT_EQ(HexEncode(bytes, 4, 2), "01AB FF10");
    uint8_t r[] = {1, 2, 3};
    ReverseBytes(r, 3);
    EXPECT_EQ(r[0], 3);
    EXPECT_EQ(r[2], 1);
}

TEST(Helpers, Hooks) {
    // Counts its own destruction through the pointer, which shows whether the object was really
    // freed.
    struct Notice {
        explicit Notice(int* c) : count(c) {}
        ~Notice() { ++*count; }
        int* count;
    };
    int freed = 0;
    auto n = std::make_unique<Notice>(&freed);
    // The result alone does not tell whether the object was freed: 2048 returns true and keeps it,
    // 2049 returns true and empties the pointer.
    EXPECT_TRUE(DisposePostedMessage(2048, 0, n));
    EXPECT_TRUE(n);
    EXPECT_FALSE(DisposePostedMessage(1000, 0, n));
    EXPECT_TRUE(n);
    EXPECT_TRUE(DisposePostedMessage(2049, 0, n));
    EXPECT_FALSE(n);
    EXPECT_EQ(freed, 1);
    std::unique_ptr<Notice> none;
    EXPECT_TRUE(DisposePostedMessage(77, 0, none));
    EXPECT_FALSE(SecurityEventFlag(5));
}

TEST(Helpers, Tokens) {
    // A writable array, since the calls can cut the text in place.
    char text[] = "a=1;bb=22;end";
    char* cursor = text;
    std::string key, value;
    // The result is the length of key and value together: 1 + 1 here, 2 + 2 for bb=22. NextToken
    // returns the length of its token.
    EXPECT_EQ(KeyValue(&cursor, '=', ';', key, value, 1, 0), 2);
    EXPECT_EQ(key, "a");
    EXPECT_EQ(value, "1");
    EXPECT_EQ(KeyValue(&cursor, '=', ';', key, value, 1, 1), 4);
    EXPECT_EQ(value, "22");
    char* before = cursor;
    EXPECT_EQ(KeyValue(&cursor, '=', ';', key, value, 1, 1), 0);  // no value: nothing moves
    EXPECT_EQ(cursor, before);
    std::string token;
    EXPECT_EQ(NextToken(&cursor, ';', token, 1, 0), 3);
    EXPECT_EQ(token, "end");
    EXPECT_EQ(*cursor, '\0');
    EXPECT_EQ(NextToken(&cursor, ';', token, 1, 0), 0);
    char list[] = "x,y";
    cursor = list;
    // With the flags 0 and 1 the cursor stays where it is, but the separator is overwritten with a
    // terminator.
    EXPECT_EQ(NextToken(&cursor, ',', token, 0, 1), 1);
    EXPECT_EQ(cursor, list);
    EXPECT_STREQ(list, "x");  // cut
}
