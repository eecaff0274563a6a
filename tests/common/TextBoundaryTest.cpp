#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/TextBoundary.h"

using namespace qxa;

namespace {

// The client's text as the library reads it: what the conversion gives, followed by a
// NUL (the parser reads up to it), and the client's own bytes when they are ASCII.
TEST(TextBoundary, ClientTextReadsAsItsConversionAndInPlaceWhenAscii) {
    struct Case {
        const char* what;
        const char* utf8;
        bool inPlace;
    };
    const Case cases[] = {
        {"null", nullptr, false},
        {"empty", "", true},
        {"a command", "<command id=\"get_connector_version\"/>", true},
        {"longer than a word, ASCII", "<command id=\"x\"><a b=\"1\"/><a b=\"2\"/></command>", true},
        {"Cyrillic", "<command id=\"\xD0\xB6\"/>", false},
        {"Cyrillic last", "<command id=\"get_connector_version\"/>\xD0\xB6", false},
        {"invalid UTF-8", "<command id=\"\xFF\"/>", false},
    };
    for (const Case& c : cases) {
        std::string storage;
        const std::string_view text = ClientTextToCp1251(c.utf8, storage);
        EXPECT_EQ(text, Utf8ToCp1251(c.utf8)) << c.what;
        EXPECT_EQ(text.data()[text.size()], '\0') << c.what;
        if (c.inPlace) {
            EXPECT_EQ(text.data(), c.utf8) << c.what;
            EXPECT_TRUE(storage.empty()) << c.what;
        } else {
            EXPECT_NE(text.data(), c.utf8) << c.what;
        }
    }
}

}  // namespace
