// Field forms as golden bytes written out by hand, both ways, and the limits
// that keep every read inside the packet.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

#include "transport/SocketStream.h"

using namespace qxa;

namespace {

using Bytes = std::vector<uint8_t>;

// Takes the bytes from the start of the body up to the cursor, so it is right only while the
// cursor stands at the end of what was written.
Bytes Written(const CSocketStream& s) {
    return Bytes(s.Body(), s.Body() + (s.GetCursor() - CSocketStream::kBodyStart));
}

// A non-fatal check, because ASSERT_TRUE can only be used in a function that returns void. Empty
// input must be accepted too: the truncation test below passes it.
CSocketStream ReaderOf(const Bytes& b) {
    CSocketStream s;
    EXPECT_TRUE(s.SetExternalData(b.data(), static_cast<uint32_t>(b.size())));
    return s;
}

struct Packed32Case {
    int32_t value;
    Bytes bytes;
};

// In the first byte the low three bits count the bytes that follow, bit 3 is the sign, and the
// high four bits are the lowest bits of the magnitude; the rest follows, low byte first. For -300
// the magnitude is 0x12C: C goes into the high half, sign and count make 9, and 0x12 follows,
// giving C9 12. A negative zero, 0x08, is free to stand for the minimum.
TEST(FieldCodec, Packed32VectorsBothWays) {
    const Packed32Case cases[] = {
        {0, {0x00}},
        {5, {0x50}},
        {-1, {0x18}},
        {16, {0x01, 0x01}},
        {255, {0xF1, 0x0F}},
        {-300, {0xC9, 0x12}},
        {std::numeric_limits<int32_t>::min(), {0x08}},  // the null value
        {std::numeric_limits<int32_t>::max(), {0xF4, 0xFF, 0xFF, 0xFF, 0x07}},
    };
    for (const auto& c : cases) {
        CSocketStream w;
        w.Reset(true);
        ASSERT_TRUE(w.WritePacked32(c.value));
        EXPECT_EQ(Written(w), c.bytes) << c.value;

        CSocketStream r = ReaderOf(c.bytes);
        // A value that no case expects, so a read that reports success without storing anything is
        // noticed.
        int32_t v = 12345;
        ASSERT_TRUE(r.ReadPacked32(v));
        EXPECT_EQ(v, c.value);
        // The whole encoding must be consumed, or the next field would be read from the wrong
        // place.
        EXPECT_EQ(r.GetCursor(), r.GetDataEnd());
    }
}

// The first byte has the layout of the 32-bit form, but a count of 7 here means eight bytes. For 1
// << 52, four bits go into the first byte and the remaining 1 << 48 needs seven bytes, so an
// eighth, zero, is added. 1 << 40 needs five and is sent with exactly five.
TEST(FieldCodec, Packed64VectorsBothWays) {
    const struct {
        int64_t value;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},
        {-1, {0x18}},
        {-300, {0xC9, 0x12}},
        {int64_t{1} << 52, {0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}},  // 7 bytes are sent as 8
        {std::numeric_limits<int64_t>::max(), {0xF7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x07}},
        {std::numeric_limits<int64_t>::min(), {0x08}},
        {int64_t{1} << 40, {0x05, 0x00, 0x00, 0x00, 0x00, 0x10}},
    };
    for (const auto& c : cases) {
        CSocketStream w;
        w.Reset(true);
        ASSERT_TRUE(w.WritePacked64(c.value));
        EXPECT_EQ(Written(w), c.bytes) << c.value;
        CSocketStream r = ReaderOf(c.bytes);
        int64_t v = 1;
        ASSERT_TRUE(r.ReadPacked64(v));
        EXPECT_EQ(v, c.value);
    }
}

TEST(FieldCodec, Packed32ReaderAcceptsLongFormsAndKeepsLow32Bits) {
    // n = 7 for a 32-bit reader: seven bytes follow; only the low 32 bits count.
    CSocketStream r = ReaderOf({0x27, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00});
    int32_t v = 0;
    ASSERT_TRUE(r.ReadPacked32(v));
    // The high half of 0x27 gives 2 and the next byte adds 0x10, which makes 0x12. The later 0x01
    // would land at bit 36 and is dropped.
    EXPECT_EQ(v, 0x12);
    EXPECT_EQ(r.GetCursor(), r.GetDataEnd());

    int64_t wide = 99;
    CSocketStream r2 = ReaderOf({0x50});
    ASSERT_TRUE(r2.ReadPacked32To64(wide));
    EXPECT_EQ(wide, 5);
    EXPECT_FALSE(r2.ReadPacked32To64(wide));
    EXPECT_EQ(wide, 0);  // the To64 form clears its target on failure
    // Set again so that the next check can tell a target left alone from one that was cleared.
    wide = 99;
    EXPECT_FALSE(r2.ReadPacked32Opt(wide));
    EXPECT_EQ(wide, 99);
}

// The first input announces four bytes and has three. The second has seven bytes after a count of
// 7, enough for the 32-bit reader above but one short for this one. The third has not even a first
// byte.
TEST(FieldCodec, TruncatedPackedIntegersFailWithoutMoving) {
    for (const Bytes& b : {Bytes{0x04, 0xFF, 0xFF, 0xFF}, Bytes{0x07, 0, 0, 0, 0, 0, 0, 0}, Bytes{}}) {
        CSocketStream r = ReaderOf(b);
        int64_t v = 7;
        const auto before = r.GetCursor();
        EXPECT_FALSE(r.ReadPacked64(v));
        EXPECT_EQ(v, 7);
        EXPECT_EQ(r.GetCursor(), before);
        EXPECT_EQ(r.TraceText(1), "");  // a failed read leaves no trace entry
    }
}

// Words and double words go out high byte first, the double low byte first. Writing and reading
// are both held against the same bytes, so an error made alike in both directions cannot cancel
// itself out.
TEST(FieldCodec, FixedFormsGolden) {
    CSocketStream w;
    w.Reset(true);
    ASSERT_TRUE(w.WriteByte(0xAB));
    ASSERT_TRUE(w.WriteChar('f'));
    ASSERT_TRUE(w.WriteWord(0x0102));
    ASSERT_TRUE(w.WriteShort(int16_t{-2}));
    ASSERT_TRUE(w.WriteDWord(0x01020304));
    ASSERT_TRUE(w.WriteDouble(1.5));
    ASSERT_TRUE(w.WriteString(3, "abcdef"));  // at most three characters and a zero
    ASSERT_TRUE(w.WriteString(12, "ab"));
    ASSERT_TRUE(w.WriteFixedString(4, "xyzw!"));  // exactly four bytes, no terminator
    ASSERT_TRUE(w.WriteBytes(2, "\x00\x7F", false));
    const Bytes expected = {0xAB, 'f',  0x01, 0x02, 0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0xF8, 0x3F,  // 1.5, little-endian
                            'a',  'b',  'c',  0x00, 'a',  'b',  0x00, 'x',  'y',  'z',  'w',  0x00, 0x7F};
    EXPECT_EQ(Written(w), expected);

    CSocketStream r = ReaderOf(expected);
    uint8_t b = 0;
    char c = 0;
    uint16_t word = 0;
    int16_t shortValue = 0;
    uint32_t dword = 0;
    double d = 0;
    // Each text buffer is one longer than the limit passed to the read. That holds for the fixed
    // form too: its zero is not in the packet but is added by the reader.
    char z1[4], z2[13], fixed[5];
    uint8_t raw[2];
    ASSERT_TRUE(r.ReadByte(b));
    ASSERT_TRUE(r.ReadChar(c));
    ASSERT_TRUE(r.ReadWord(word));
    ASSERT_TRUE(r.ReadShort(shortValue));
    ASSERT_TRUE(r.ReadDWord(dword));
    ASSERT_TRUE(r.ReadDouble(d));
    ASSERT_TRUE(r.ReadString(3, z1));
    ASSERT_TRUE(r.ReadString(12, z2));
    ASSERT_TRUE(r.ReadFixedString(4, fixed));
    ASSERT_TRUE(r.ReadBytes(2, raw, true));
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(c, 'f');
    EXPECT_EQ(word, 0x0102);
    EXPECT_EQ(shortValue, -2);
    EXPECT_EQ(dword, 0x01020304u);
    EXPECT_EQ(d, 1.5);
    EXPECT_STREQ(z1, "abc");
    EXPECT_STREQ(z2, "ab");
    EXPECT_STREQ(fixed, "xyzw");
    EXPECT_EQ(raw[1], 0x7F);
    EXPECT_EQ(r.GetCursor(), r.GetDataEnd());
    // At the end of the data even a single byte is refused.
    EXPECT_FALSE(r.ReadByte(b));
}

// The limit n counts characters without the zero, so the zero must turn up within the first n + 1
// bytes.
TEST(FieldCodec, BoundedStringLimits) {
    // Eight characters and a zero (9 bytes) are accepted for n = 8 ...
    CSocketStream ok = ReaderOf({'1', '2', '3', '4', '5', '6', '7', '8', 0});
    char t[9];
    ASSERT_TRUE(ok.ReadString(8, t));
    EXPECT_STREQ(t, "12345678");
    // ... nine characters without a zero within n + 1 bytes are not.
    CSocketStream bad = ReaderOf({'1', '2', '3', '4', '5', '6', '7', '8', '9', 0});
    EXPECT_FALSE(bad.ReadString(8, t));
    // A failed read leaves the cursor where it was, here at the start of the body.
    EXPECT_EQ(bad.GetCursor(), CSocketStream::kBodyStart);
    // The data ends before any zero byte: the scan stops at the data end.
    CSocketStream cut = ReaderOf({'a', 'b'});
    EXPECT_FALSE(cut.ReadString(8, t));
    // With a limit of 0 only one byte is examined, and 'a' is not the zero it would have to be.
    EXPECT_FALSE(cut.ReadString(0, t));
}

TEST(FieldCodec, WritersStopAtTheBufferEnd) {
    CSocketStream w;
    w.Reset(true);
    // Leaves exactly one byte free, so each two-byte write below must fail.
    std::vector<uint8_t> big(CSocketStream::kMaxBody - 1, 0x11);
    ASSERT_TRUE(w.WriteBytes(static_cast<uint32_t>(big.size()), big.data(), false));
    EXPECT_FALSE(w.WriteWord(1));
    EXPECT_FALSE(w.WritePacked32(16));  // needs two bytes
    EXPECT_FALSE(w.WriteString(5, "a"));
    // Also shows that the refused writes took nothing: the last byte is still there to be used.
    EXPECT_TRUE(w.WritePacked32(5));  // one byte still fits
    EXPECT_FALSE(w.WriteByte(0));
    EXPECT_EQ(w.GetCursor(), CSocketStream::kAreaSize);
}

// The second argument of OpenBlock is the width of the length field. The length, 0x0102, is stored
// high byte first and does not count its own two bytes.
TEST(FieldCodec, BlocksBoundReadsAndCloseSkipsTheRest) {
    Bytes data = {0x01, 0x02};  // a two-byte length of 258
    for (int i = 0; i < 258; ++i) data.push_back(static_cast<uint8_t>(i));
    data.push_back(0x77);  // after the block
    CSocketStream r = ReaderOf(data);
    ASSERT_TRUE(r.OpenBlock(false, 2));
    EXPECT_EQ(r.GetBlockEnd(), CSocketStream::kBodyStart + 2 + 258);
    uint8_t raw[258];
    // Reads 257 of the 258 bytes, so one is left in the block. The word that follows would need
    // that one and the byte behind the block.
    ASSERT_TRUE(r.ReadBytes(257, raw, false));
    uint16_t w;
    EXPECT_FALSE(r.ReadWord(w));  // would cross the block's end
    uint8_t code = 5;             // not '_': the event form reads past the block
    ASSERT_TRUE(r.SetCursor(r.GetBlockEnd()));
    EXPECT_TRUE(r.ReadByte(code, true));
    EXPECT_EQ(code, 0x77);
    // The event form looks at the value its argument holds on entry. With '_' there the block's
    // end applies, and the byte that could be read just before is refused.
    code = '_';
    ASSERT_TRUE(r.SetCursor(r.GetBlockEnd()));
    EXPECT_FALSE(r.ReadByte(code, true));

    // Closing after a partial read moves to the block's end; closing twice fails.
    CSocketStream r2 = ReaderOf(data);
    ASSERT_TRUE(r2.OpenBlock(false, 2));
    uint8_t b;
    ASSERT_TRUE(r2.ReadByte(b));
    EXPECT_TRUE(r2.InBlock(true));
    ASSERT_TRUE(r2.CloseBlock());
    // 2 bytes of length and 258 of content, although only one byte of the content was read.
    EXPECT_EQ(r2.GetCursor(), CSocketStream::kBodyStart + 260);
    EXPECT_FALSE(r2.CloseBlock());
    EXPECT_TRUE(r2.InBlock(false));
    EXPECT_FALSE(r2.InBlock(true));
    ASSERT_TRUE(r2.ReadByte(b));
    EXPECT_EQ(b, 0x77);
}

// The outer block holds three bytes: 0x05, 0xAA and 0xBB. The inner one claims five. Opened with
// false it stays within the outer end, which leaves two bytes after its length; opened with true
// it sets its own end, at 2 + 5 = 7, beyond the outer one.
TEST(FieldCodec, InnerBlocksKeepOrReplaceTheOuterLimit) {
    const Bytes data = {0x03, 0x05, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
    CSocketStream keep = ReaderOf(data);
    ASSERT_TRUE(keep.OpenBlock(false, 1));
    ASSERT_TRUE(keep.OpenBlock(false, 1));  // claims 5 bytes inside a block of 3
    EXPECT_EQ(keep.GetBlockEnd(), CSocketStream::kBodyStart + 4);
    uint8_t raw[4];
    EXPECT_FALSE(keep.ReadBytes(3, raw, false));
    EXPECT_TRUE(keep.ReadBytes(2, raw, false));

    CSocketStream replace = ReaderOf(data);
    ASSERT_TRUE(replace.OpenBlock(false, 1));
    ASSERT_TRUE(replace.OpenBlock(true, 1));
    EXPECT_EQ(replace.GetBlockEnd(), CSocketStream::kBodyStart + 2 + 5);
    EXPECT_TRUE(replace.ReadBytes(4, raw, false));
}

// The block claims 65535 bytes where one follows. Opening it still succeeds, so each read has to
// be held to the end of the data as well, and closing must not carry the cursor past that end.
TEST(FieldCodec, BlockLongerThanTheDataNeverReadsOutside) {
    CSocketStream r = ReaderOf({0xFF, 0xFF, 0x01});
    ASSERT_TRUE(r.OpenBlock(false, 2));
    const uint8_t* p = nullptr;
    EXPECT_FALSE(r.GetBytes(p, 2));
    EXPECT_TRUE(r.GetBytes(p, 1));
    ASSERT_TRUE(r.CloseBlock());
    EXPECT_LE(r.GetCursor(), r.GetDataEnd());
    uint8_t b;
    EXPECT_FALSE(r.ReadByte(b));
}

TEST(FieldCodec, GetBytesRespectsTheOpenBlock) {
    CSocketStream r = ReaderOf({0x02, 1, 2, 3, 4});
    ASSERT_TRUE(r.OpenBlock(false, 1));
    const uint8_t* p = nullptr;
    // Four bytes follow in the data, but the block allows two. The next call then gets both, so
    // the refusal did not move the cursor.
    EXPECT_FALSE(r.GetBytes(p, 3));
    ASSERT_TRUE(r.GetBytes(p, 2));
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 2);
}

// A placeholder is written first and filled in once the content is complete; true means a two-byte
// length, false one byte. The length leaves out its own bytes: C9 12 09 makes 3, and so do 'a',
// 'b' and the zero. Patching must leave the cursor at the end, or the second block would overwrite
// the first.
TEST(FieldCodec, WrittenBlockLengthIsPatched) {
    CSocketStream w;
    w.Reset(true);
    const auto start = w.GetCursor();
    ASSERT_TRUE(w.WriteWord(0));
    ASSERT_TRUE(w.WritePacked32(-300));
    ASSERT_TRUE(w.WriteByte(9));
    ASSERT_TRUE(w.PatchBlockLength(start, true));
    const auto start1 = w.GetCursor();
    ASSERT_TRUE(w.WriteByte(0));
    ASSERT_TRUE(w.WriteString(4, "ab"));
    ASSERT_TRUE(w.PatchBlockLength(start1, false));
    EXPECT_EQ(Written(w), (Bytes{0x00, 0x03, 0xC9, 0x12, 0x09, 0x03, 'a', 'b', 0x00}));
}

TEST(FieldCodec, TraceEntries) {
    CSocketStream r = ReaderOf({65, 0x0A, 0x1B, 0xFF, 'a', 'b', 'c', 0, 'x', 0x50, 0x18, 0x00, 0x07, 0x02});
    uint8_t b;
    uint8_t three[3];
    char z[33];
    char c;
    int32_t l;
    uint16_t w;
    // Given a value because the event form of ReadByte looks at it before reading; anything but
    // '_' will do.
    uint8_t ev = 0;
    ASSERT_TRUE(r.ReadByte(b));
    ASSERT_TRUE(r.ReadBytes(3, three, true));
    ASSERT_TRUE(r.ReadString(32, z));
    ASSERT_TRUE(r.ReadChar(c));
    ASSERT_TRUE(r.ReadPacked32(l));
    ASSERT_TRUE(r.ReadPacked32(l));
    ASSERT_TRUE(r.ReadWord(w));
    ASSERT_TRUE(r.ReadByte(ev, true));
    // Each entry is a type letter and the value. Strings and byte runs also show the size asked
    // for, so "abc" read with a limit of 32 is Z32. An event code begins a new line, which keeps
    // the fields of each event together.
    EXPECT_EQ(r.TraceText(1), "B:65;B3:x0a1bff;Z32:abc;C:x;L:5;L:-1;W:7;\nE:2;");
    EXPECT_EQ(r.TraceFlags(), 1u);
}

TEST(FieldCodec, WriteTraceDropsEntriesAfterTheRequestWasFinished) {
    CSocketStream w;
    w.Reset(true);
    ASSERT_TRUE(w.WriteString(12, ""));
    ASSERT_TRUE(w.WriteWord(64));
    // Ends the recording of the request. The value added after it must not show up in the write
    // trace, whose selector is 2; the read trace uses 1.
    w.ResetWrite();
    w.TraceValue('>', 10);  // what a send adds
    EXPECT_EQ(w.TraceText(2), "Z12:\\0;W:64;");
    EXPECT_EQ(w.TraceFlags(), 2u);
    w.ClearTrace(2);
    EXPECT_EQ(w.TraceFlags(), 0u);
}

TEST(FieldCodec, DumpTraceLayout) {
    CSocketStream r = ReaderOf({0x50, 7, 8, 9});
    r.m_requestCode = 5;
    r.m_packetFlags = 2;
    int32_t v;
    ASSERT_TRUE(r.ReadPacked32(v));
    transport::SetSocketError(0);
    std::ostringstream out;
    r.DumpTrace(out);
    // One byte of four was read, so three are left, and they are listed in decimal after their
    // count.
    EXPECT_EQ(out.str(), "\nRQ: 5\nSG: 2\nRD: L:5;\nLFT: 3\n7,8,9\n ");
    EXPECT_EQ(r.TraceFlags(), 0u);
    std::ostringstream again;
    r.DumpTrace(again);
    // The first dump emptied the trace, so a second one has only the request code and the flags to
    // print, without the read entries or the unread bytes.
    EXPECT_EQ(again.str(), "\nRQ: 5\nSG: 2");
}

TEST(FieldCodec, DumpTraceKeepsSecretRepliesOut) {
    // The unread bytes of a relogin reply are the resume token.
    CSocketStream r = ReaderOf({0x01, 0x41, 0x42});
    // Code 63 is what makes the dump hold back the contents: the number of unread bytes is printed
    // but not the bytes. Fields already read still appear in the trace.
    r.m_requestCode = 63;
    uint8_t n;
    ASSERT_TRUE(r.ReadByte(n));
    transport::SetSocketError(0);
    std::ostringstream out;
    r.DumpTrace(out);
    EXPECT_EQ(out.str(), "\nRQ: 63\nSG: 0\nRD: B:1;\nLFT: 2\n ");
}

// Position 0 lies before the body, and kAreaSize is refused too, although a stream filled to the
// last byte does leave its cursor there. A position inside the body is accepted even where nothing
// has been written yet.
TEST(FieldCodec, SetCursorStaysInsideTheBody) {
    CSocketStream w;
    w.Reset(true);
    EXPECT_FALSE(w.SetCursor(0));
    EXPECT_FALSE(w.SetCursor(CSocketStream::kAreaSize));
    EXPECT_TRUE(w.SetCursor(CSocketStream::kBodyStart + 10));
}

}  // namespace
