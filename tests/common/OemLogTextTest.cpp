// The trade log's writers in the console's code page, and the automation strings.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/AutomationString.h"
#include "common/TradeClientLog.h"

using namespace qxa;

namespace {

TEST(OemLogText, IsWrittenIn866AndCutAt520) {
    std::ostringstream out;
    // "Привет" in Windows-1251, then Ё and №, and a character 866 lacks (the euro).
    TsLogOemText(out, "\xCF\xF0\xE8\xE2\xE5\xF2 \xA8\xB9\x88");
    EXPECT_EQ(out.str(), "\x8F\xE0\xA8\xA2\xA5\xE2 \xF0\xFC?");

    // The limit counts the terminator: 519 characters pass whole, while 520 and 600 both become
    // 516 characters and "+++", again 519 in all.
    for (const std::size_t size : {519u, 520u, 600u}) {
        std::ostringstream line;
        TsLogOemText(line, std::string(size, 'a').c_str());
        EXPECT_EQ(line.str(), size < 520 ? std::string(size, 'a') : std::string(516, 'a') + "+++") << size;
    }
    std::ostringstream more;
    TsLogOemChar(more, '\xE0');  // а
    // This value is above the int32_t maximum, so a signed conversion would print it negative. The
    // three numbers follow one another without a separator, hence "4000000000-57".
    TsLogOemNumber(more, uint32_t{4000000000u});
    TsLogOemNumber(more, int64_t{-5});
    TsLogOemNumber(more, int32_t{7});
    EXPECT_EQ(more.str(),
              "\xA0"
              "4000000000-57");
}

TEST(AutomationString, CarriesItsByteCountBeforeTheCharacters) {
    AutomationString s;
    AnsiToBstr(
        "\xC0"
        "b",
        s);  // "Аb"
    ASSERT_FALSE(s.IsNull());
    // Two UTF-16 units make 4 bytes. The terminator at index 2 is present but not counted.
    EXPECT_EQ(s.ByteLength(), 4u);
    EXPECT_EQ(s.Text(), u"\u0410b");
    EXPECT_EQ(s.Data()[2], u'\0');
    const auto* prefix = reinterpret_cast<const uint32_t*>(s.Data()) - 1;
    EXPECT_EQ(*prefix, 4u);

    // A null input and an empty one stay distinct: the first gives a null string, the second a
    // real string of length 0.
    EXPECT_TRUE(AnsiToBstrAcp(nullptr).IsNull());
    const AutomationString empty = AnsiToBstrAcp("");
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(empty.ByteLength(), 0u);
}

}  // namespace
