// The field trace is the text printf wrote for it ("%c:%lld;", "%c:%.16g;",
// "%u"): golden entries for the edge values, and random packets of every field
// kind whose read and write traces are compared with printf's.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdarg>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "transport/SocketStream.h"

using namespace qxa;

namespace {

// Uses EXPECT because gtest's ASSERT macros return without a value and can't stand in a function
// that returns one.
CSocketStream ReaderOf(const CSocketStream& writer) {
    CSocketStream s;
    EXPECT_TRUE(s.SetExternalData(writer.Body(), writer.WrittenSize()));
    return s;
}

// Builds values no plain literal gives, such as a NaN with a chosen sign and payload.
double FromBits(uint64_t bits) { return std::bit_cast<double>(bits); }

TEST(TraceText, EdgeValues) {
    using limits = std::numeric_limits<double>;
    // Paired by index with texts below: a value added here needs its text at the same place there.
    const double doubles[] = {0.0,
                              -0.0,
                              0.1,
                              -1.0 / 3,
                              1e16,
                              123456789.25,
                              limits::max(),
                              limits::denorm_min(),
                              limits::infinity(),
                              -limits::infinity(),
                              limits::quiet_NaN(),
                              FromBits(0xFFF8000000000001ull)};
    CSocketStream w;
    w.Reset(true);
    ASSERT_TRUE(w.WritePacked64(INT64_MIN));
    ASSERT_TRUE(w.WritePacked64(INT64_MAX));
    ASSERT_TRUE(w.WritePacked64(-1));
    ASSERT_TRUE(w.WritePacked32(INT32_MIN));
    ASSERT_TRUE(w.WritePacked32(INT32_MAX));
    ASSERT_TRUE(w.WriteDWord(0xFFFFFFFFu));
    ASSERT_TRUE(w.WriteWord(65535));
    ASSERT_TRUE(w.WriteByte(255));
    for (double d : doubles) ASSERT_TRUE(w.WriteDouble(d));
    // A DWord is traced as signed, so 0xFFFFFFFF gives D:-1, while a Word and a Byte stay
    // unsigned. DWords and doubles share the letter D.
    const std::string values =
        "G:-9223372036854775808;G:9223372036854775807;G:-1;L:-2147483648;L:2147483647;D:-1;W:65535;B:255;";
    // Sixteen significant digits, as %.16g gives them: -1.0 / 3 has sixteen threes, and trailing
    // zeros are dropped. The last value has its sign bit set and so reads -nan.
    const char* const texts[] = {"0",
                                 "-0",
                                 "0.1",
                                 "-0.3333333333333333",
                                 "1e+16",
                                 "123456789.25",
                                 "1.797693134862316e+308",
                                 "4.940656458412465e-324",
                                 "inf",
                                 "-inf",
                                 "nan",
                                 "-nan"};
    std::string written = values;
    for (const char* t : texts) written += std::string("D:") + t + ";";
    // TraceText(2) gives the trace of the writes, TraceText(1) that of the reads.
    w.ResetWrite();
    EXPECT_EQ(w.TraceText(2), written);

    CSocketStream r = ReaderOf(w);
    int64_t g;
    int32_t l;
    uint32_t dw;
    uint16_t word;
    uint8_t b;
    // The fields are read in exactly the order they were written above, so the same values text
    // serves both traces.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(r.ReadPacked64(g));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(r.ReadPacked32(l));
    ASSERT_TRUE(r.ReadDWord(dw));
    ASSERT_TRUE(r.ReadWord(word));
    ASSERT_TRUE(r.ReadByte(b));
    std::string read = values;
    for (size_t i = 0; i < std::size(doubles); ++i) {
        // Reading a double leaves two entries: its eight raw bytes in hex, lowest byte first, then
        // the value. For -0.0 the bits are 0x8000000000000000, so the text is
        // B8:x0000000000000080;D:-0; and here the hex comes from the source value, not from the
        // stream.
        double d;
        ASSERT_TRUE(r.ReadDouble(d));
        uint64_t bits;
        std::memcpy(&bits, &doubles[i], sizeof bits);
        // Sixteen digits and a zero. Each snprintf writes two digits and a terminator, which the
        // next pair overwrites.
        char hex[17];
        for (int k = 0; k < 8; ++k) std::snprintf(hex + 2 * k, 3, "%02x", unsigned((bits >> (8 * k)) & 0xFF));
        read += std::string("B8:x") + hex + ";D:" + texts[i] + ";";
    }
    EXPECT_EQ(r.TraceText(1), read);
}

// printf's text, as the trace was first written.
std::string Printf(const char* format, ...) {
    // vsnprintf returns the full length even when it cuts the text, so an entry must stay below 96
    // characters for the returned count to lie inside buf. The longest integer entry,
    // G:-9223372036854775808; has 23.
    char buf[96];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return std::string(buf, static_cast<size_t>(n));
}

// Builds the expected entry of a fixed string. The size is named only from 2 up, and the text ends
// at its first zero or after n bytes. For n = 5 and the bytes a, b, 0, c, d the entry is S5:ab;
// and for n = 1 with the byte a it is S:a; with no size. A text with no bytes before its zero is
// shown as a backslash and the digit 0.
std::string StringEntry(uint32_t n, const char* text) {
    std::string entry = "S";
    if (n > 1) entry += Printf("%u", n);
    const size_t len = n < 2 ? (text[0] ? 1 : 0) : strnlen(text, n);
    return entry + ":" + (len ? std::string(text, len) : "\\0") + ";";
}

TEST(TraceText, RandomPacketsTraceAsPrintfDid) {
    // The fixed seed makes each run produce the same packets, so a packet number in a failure
    // message can be reproduced.
    std::mt19937_64 random(7031);
    for (int packet = 0; packet < 40; ++packet) {
        CSocketStream w;
        w.Reset(true);
        std::string written, read;
        std::vector<uint64_t> fields;  // kind and value, to read back in order
        for (int i = 0; i < 1500; ++i) {
            const uint64_t kind = random() % 7;
            const uint64_t v = random() >> (random() % 64);  // small and large magnitudes alike
            if (kind == 0) {
                ASSERT_TRUE(w.WriteByte(uint8_t(v)));
                written += Printf("B:%u;", unsigned(uint8_t(v)));
            } else if (kind == 1) {
                ASSERT_TRUE(w.WriteWord(uint16_t(v)));
                written += Printf("%c:%" PRId64 ";", 'W', int64_t{uint16_t(v)});
            } else if (kind == 2) {
                ASSERT_TRUE(w.WriteDWord(uint32_t(v)));
                // The cast to int32_t must come before the widening: 0xFFFFFFFF then gives -1, not
                // 4294967295.
                written += Printf("%c:%" PRId64 ";", 'D', int64_t{int32_t(uint32_t(v))});
            } else if (kind == 3) {
                ASSERT_TRUE(w.WritePacked32(int32_t(uint32_t(v))));
                written += Printf("%c:%" PRId64 ";", 'L', int64_t{int32_t(uint32_t(v))});
            } else if (kind == 4) {
                ASSERT_TRUE(w.WritePacked64(int64_t(v)));
                written += Printf("%c:%" PRId64 ";", 'G', int64_t(v));
            } else if (kind == 5) {
                // The bits of v are taken as a double, so denormals, infinities and NaNs can occur
                // as well as ordinary numbers.
                ASSERT_TRUE(w.WriteDouble(FromBits(v)));
                written += Printf("%c:%.16g;", 'D', FromBits(v));
            } else {
                // At most 19 of the 24 bytes are filled, so a zero always follows the text. About
                // one filled byte in eight is zero, which gives texts that end before their field
                // does.
                char text[24] = {};
                const uint32_t n = uint32_t(v % 20);
                for (uint32_t k = 0; k < n; ++k) text[k] = char(random() % 8 ? 'a' + random() % 26 : 0);
                ASSERT_TRUE(w.WriteFixedString(n, text));
                written += StringEntry(n, text);
            }
            fields.push_back(kind | (v << 3));
        }
        w.ResetWrite();
        ASSERT_EQ(w.TraceText(2), written);

        CSocketStream r = ReaderOf(w);
        for (uint64_t field : fields) {
            const uint64_t kind = field & 7;
            uint8_t b;
            uint16_t word;
            uint32_t dw;
            int32_t l;
            int64_t g;
            double d;
            char text[24];
            if (kind == 0) {
                ASSERT_TRUE(r.ReadByte(b));
                read += Printf("B:%u;", unsigned{b});
            } else if (kind == 1) {
                ASSERT_TRUE(r.ReadWord(word));
                read += Printf("%c:%" PRId64 ";", 'W', int64_t{word});
            } else if (kind == 2) {
                ASSERT_TRUE(r.ReadDWord(dw));
                read += Printf("%c:%" PRId64 ";", 'D', int64_t{int32_t(dw)});
            } else if (kind == 3) {
                ASSERT_TRUE(r.ReadPacked32(l));
                read += Printf("%c:%" PRId64 ";", 'L', int64_t{l});
            } else if (kind == 4) {
                ASSERT_TRUE(r.ReadPacked64(g));
                read += Printf("%c:%" PRId64 ";", 'G', g);
            } else if (kind == 5) {
                ASSERT_TRUE(r.ReadDouble(d));
                read += "B8:x";
                // After ReadDouble the cursor stands just behind the value, so its raw bytes are
                // the eight before it. They must be fetched before the next read moves the cursor.
                // Taking them from the buffer keeps this check independent of the decoded double.
                for (int k = 0; k < 8; ++k) read += Printf("%02x", r.Area()[r.GetCursor() - 8 + k]);
                read += Printf(";%c:%.16g;", 'D', d);
            } else {
                const uint32_t n = uint32_t((field >> 3) % 20);
                ASSERT_TRUE(r.ReadFixedString(n, text));
                read += StringEntry(n, text);
            }
        }
        ASSERT_EQ(r.TraceText(1), read) << "packet " << packet;
    }
}

}  // namespace
