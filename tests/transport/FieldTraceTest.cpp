// The raw trace, written out when it is read, is the text the stream wrote
// entry by entry before: random entries of every kind are compared with that
// text, written here as it was.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/NumberText.h"
#include "transport/FieldTrace.h"

using namespace qxa;

namespace {

// The stream's entry-by-entry text of each kind.
struct EagerTrace {
    std::string t;

    // to_chars writes no terminator, so the digits are appended as a pointer range; the largest
    // uint64_t needs 20 of the 24 characters.
    void Decimal(uint64_t value) {
        char buf[24];
        t.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
    }
    void Value(char letter, int64_t value) {
        // The longest entry takes 23 characters: letter, colon, the 20 of the smallest int64_t,
        // and the ';' for which to_chars is kept off the last byte.
        char entry[24] = {letter, ':'};
        char* end = std::to_chars(entry + 2, entry + sizeof entry - 1, value).ptr;
        *end++ = ';';
        t.append(entry, end);
    }
    // A single byte is written as a number, more as a count and hex digits, none as an empty
    // entry: for 'B', {7} gives "B:7;", {0x0a, 0xff} gives "B2:x0aff;" and n = 0 gives "B:;".
    void Bytes(char letter, const uint8_t* bytes, uint32_t n) {
        if (n == 1) return Value(letter, bytes[0]);
        t += letter;
        if (n > 1) Decimal(n);
        t += ':';
        if (n > 1) {
            static const char hex[] = "0123456789abcdef";
            t += 'x';
            for (uint32_t i = 0; i < n; ++i) {
                t += hex[bytes[i] >> 4];
                t += hex[bytes[i] & 15];
            }
        }
        t += ';';
    }
    void String(char letter, const char* text, uint32_t n) {
        t += letter;
        if (n > 1) Decimal(n);
        t += ':';
        // With n below 2 only the first character counts, and text may be null; longer text ends
        // at its first zero byte or after n bytes, so it needs no terminator.
        const size_t len = (n < 2) ? (text && text[0] ? 1 : 0) : strnlen(text, n);
        if (len == 0)
            t += "\\0";
        else
            t.append(text, len);
        t += ';';
    }
    void Double(char letter, double value) {
        t += letter;
        t += ':';
        AppendGeneralText(t, value, 16);
        t += ';';
    }
};

TEST(FieldTrace, RandomEntriesWriteTheStreamsText) {
    const char letters[] = "BCDEGLSWZ-+~.<>";
    const std::string literals[] = {"~nul", "\r\n", "\n"};
    std::mt19937_64 random(4127);
    for (int round = 0; round < 30; ++round) {
        FieldTrace raw;
        EagerTrace eager;
        size_t mark = 0;
        std::string atMark;
        for (int i = 0; i < 800; ++i) {
            const char letter = letters[random() % (sizeof letters - 1)];
            // The random shift varies the magnitude, so short and long numbers both occur; as a
            // double, a shift of 12 or more gives a subnormal or zero.
            const uint64_t v = random() >> (random() % 64);
            uint8_t bytes[24];
            for (uint8_t& b : bytes) b = uint8_t(random() % 4 ? random() : 0);
            // At most 21, so it stays within the 24 bytes, while 0 and 1 still reach the special
            // forms of Bytes and String.
            const uint32_t n = uint32_t(v % 22);
            switch (random() % 5) {
                case 0:
                    raw.Value(letter, int64_t(v));
                    eager.Value(letter, int64_t(v));
                    break;
                case 1:
                    raw.Bytes(letter, bytes, n);
                    eager.Bytes(letter, bytes, n);
                    break;
                case 2: {
                    const char* text = reinterpret_cast<const char*>(bytes);
                    raw.String(letter, text, n);
                    eager.String(letter, text, n);
                    break;
                }
                case 3: {
                    double d;
                    std::memcpy(&d, &v, sizeof d);
                    raw.Double(letter, d);
                    eager.Double(letter, d);
                    break;
                }
                default: {
                    const std::string& text = literals[v % std::size(literals)];
                    raw.Literal(text);
                    eager.t += text;
                    break;
                }
            }
            if (i == 400) {
                mark = raw.Mark();
                atMark = eager.t;
            }
        }
        ASSERT_EQ(raw.Text(), eager.t) << "round " << round;
        // The text has already been read in full here, so this also checks that a trace can still
        // be cut back after a read.
        raw.Truncate(mark);
        ASSERT_EQ(raw.Text(), atMark) << "round " << round;
    }
}

TEST(FieldTrace, EmptyUntilAnEntry) {
    FieldTrace raw;
    EXPECT_TRUE(raw.empty());
    EXPECT_EQ(raw.Text(), "");
    // The count written is the 12 passed in, not the length of the empty text, which shows as a
    // backslash and a zero.
    raw.String('Z', "", 12);
    EXPECT_FALSE(raw.empty());
    EXPECT_EQ(raw.Text(), "Z12:\\0;");
    raw.clear();
    EXPECT_TRUE(raw.empty());
}

}  // namespace
