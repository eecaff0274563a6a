/*
 * Compares conversion between Windows-1251 and UTF-8 with two references: iconv for single bytes,
 * and a table of fixed pairs for malformed or unmappable UTF-8. The byte sweep converts each byte
 * through iconv first, then asks both converters to agree with that result. The remaining tests
 * cover null pointers and the literal suffix, which is checked partly by the compiler and partly
 * at run time.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "platform/CodePage.h"
#include "platform/Cp1251Literal.h"

using namespace qxa;

using namespace platform;
using namespace platform::literals;

namespace {

// The C library's own Windows-1251 tables are the reference for every byte.
std::string IconvToUtf8(const std::string& in) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // No CP1251 character takes more than three bytes in UTF-8, so four for each input byte means
    // iconv cannot fail for lack of room.
    std::string out(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    char* dst = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    const size_t rc = iconv(cd, &src, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return "<invalid>";
    // iconv lowers outLeft by what it wrote. One Cyrillic letter starts with 8 bytes of room,
    // leaves 6, and so the text is cut to 2.
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

TEST(CodePage, EveryByteMatchesTheSystemTableBothWays) {
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const std::string ref = IconvToUtf8(one);
        if (ref == "<invalid>") {  // 0x98 is unassigned
            EXPECT_EQ(Cp1251ToUtf8(one), "?") << b;
            continue;
        }
        EXPECT_EQ(Cp1251ToUtf8(one), ref) << b;
        EXPECT_EQ(Utf8ToCp1251(ref), one) << b;
    }
}

TEST(CodePage, InvalidAndUnmappableInputBecomesQuestionMarks) {
    struct Case {
        std::string utf8, cp1251;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"\xD0\x9F\xD1\x80\xD0\xB8", "\xCF\xF0\xE8"},  // При
        {"\xE2\x82\xAC", "\x88"},                      // euro sign
        {"\xE4\xB8\xAD", "?"},                         // CJK: not in the code page
        {"\xF0\x9F\x98\x80x", "?x"},                   // beyond the BMP is one character
        {"\xFF"
         "a",
         "?a"},                   // not a lead byte
        {"\x80", "?"},            // stray continuation
        {"\xC0\xAF", "??"},       // overlong
        {"\xED\xA0\x80", "???"},  // surrogate
        {"\xD0", "?"},            // truncated at the end
        {"\xE2\x82"
         "a",
         "?a"},  // truncated before an ASCII byte
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
}

TEST(CodePage, NullInputGivesEmptyText) {
    EXPECT_EQ(Utf8ToCp1251(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(Cp1251ToUtf8(static_cast<const char*>(nullptr)), "");
}

TEST(Cp1251Literal, ConvertsAtCompileTime) {
    // The 13 UTF-8 bytes become 7, one for each character, which puts the space at index 4 and the
    // numero sign at index 5.
    constexpr std::string_view text = u8"Ёлка №1"_w1251;
    static_assert(text.size() == 7);
    static_assert(text[0] == '\xA8' && text[4] == ' ' && text[5] == '\xB9');
    // The size leaves the terminator out, but a zero must follow the text for data() to work as a
    // C string.
    EXPECT_EQ(text.data()[text.size()], '\0');
    EXPECT_EQ(Cp1251ToUtf8(text), "Ёлка №1");
    EXPECT_EQ("plain"_w1251, "plain");
}
