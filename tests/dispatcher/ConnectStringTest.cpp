// The connection string's grammar: where a key counts, what a value keeps, the
// required keys and their texts, the reserve pair, and the composed string.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dispatcher/ConnectString.h"
#include "dispatcher/ConnectionSettings.h"
#include "model/ConnectParams.h"
#include "platform/CodePage.h"

using namespace qxa;

namespace {

// One call of GetConnectParam: limit is the size of the output including the terminating zero,
// found the expected return value, and value the text that must be in the buffer afterwards, also
// when the key is not found.
struct Lookup {
    const char* text;
    const char* key;
    int32_t limit;
    int32_t found;
    const char* value;
};

class ConnectParamLookup : public ::testing::TestWithParam<Lookup> {};

TEST_P(ConnectParamLookup, FindsTheKeyOnlyWhereAPairStarts) {
    const Lookup& row = GetParam();
    char out[300];
    // Fills the buffer with non-zero bytes, so the comparison passes only if the function writes
    // its own terminating zero. This matters most for the rows that find nothing and expect an
    // empty text.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(GetConnectParam(row.text, row.key, out, row.limit), row.found) << row.text;
    EXPECT_STREQ(out, row.value) << row.text;
}

// Only the first occurrence of a key is looked at. In "RES_HOST=r;HOST=h" the search for HOST
// stops inside RES_HOST and gives 0, although a proper pair follows. With limit 4 there is room
// for three characters: "abcdef" gives "abc", but in "a=bcdef" the dropped "=" uses up one place
// and leaves "ab".
INSTANTIATE_TEST_SUITE_P(Cases, ConnectParamLookup,
                         ::testing::Values(Lookup{"HOST=a;SERVICE=1", "SERVICE", 260, 1,
                                                  "1"},  // the last pair ends with the text
                                           Lookup{"HOST=a;SERVICE=1", "HOST", 260, 1, "a"},
                                           Lookup{"PWD=a=b=c;", "PWD", 260, 1, "abc"},          // "=" dropped
                                           Lookup{"PWD=a\rb;", "PWD", 260, 1, "ab"},            // CR dropped
                                           Lookup{"PWD=ab\ncd;", "PWD", 260, 1, "ab"},          // LF ends
                                           Lookup{"PWD=;LOGIN=u", "PWD", 260, 1, ""},           // empty counts as found
                                           Lookup{"LOGIN=u", "PWD", 260, 0, ""},                // not there
                                           Lookup{"LOGIN=u;PWDX=1", "PWD", 260, 0, ""},         // not followed by "="
                                           Lookup{"RES_HOST=r;HOST=h", "HOST", 260, 0, ""},     // inside another key
                                           Lookup{"LOGIN=xHOST=e;HOST=h", "HOST", 260, 0, ""},  // inside a value
                                           Lookup{"LOGIN=abcdef", "LOGIN", 4, 1, "abc"},        // limit - 1 kept
                                           Lookup{"LOGIN=a=bcdef", "LOGIN", 4, 1, "ab"}));      // "=" counted, not kept

TEST(ConnectParamLookupLimits, ALimitBelowOneWritesNothing) {
    // The literal fills all four bytes, and its unchanged text proves that a limit of 0 leaves the
    // buffer alone. With a usable limit, a null text still writes the empty string.
    char out[4] = "xyz";
    EXPECT_EQ(GetConnectParam("A=1", "A", out, 0), 0);
    EXPECT_STREQ(out, "xyz");
    EXPECT_EQ(GetConnectParam(nullptr, "A", out, 4), 0);
    EXPECT_STREQ(out, "");
}

TEST(RequiredConnectParam, AMissingKeyThrowsItsText) {
    char out[16];
    // A key with an empty value is present, so nothing is thrown; an exception needs the key
    // itself to be absent.
    EXPECT_EQ(GetRequiredConnectParam("PWD=", "PWD", out, 16), 1);
    try {
        GetRequiredConnectParam("LOGIN=u", "PWD", out, 16);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The message is in code page 1251, while this source file holds UTF-8, so it is converted
        // before the comparison.
        EXPECT_EQ(platform::Cp1251ToUtf8(e.what()), "Параметр PWD отсутствует");
    }
}

// The code starts at 1, a value none of these tests expects, so a 0 or an error code seen later
// must have been written by the parser. Settings live as long as the object, so a test can prefill
// them and see what a run resets or keeps.
struct Parsed {
    int32_t code = 1;
    std::string error;
    CConnectSettings settings;
    int32_t Run(const char* text) { return ParseConnectString(settings, text, code, error); }
};

TEST(ParseConnectString, TheFourRequiredKeysAreEnough) {
    Parsed p;
    // Stale values from an earlier string: an optional key that is missing must clear its field,
    // not leave the old content.
    p.settings.tsClientLog = "old";
    p.settings.startTime = 5;
    EXPECT_EQ(p.Run("HOST=srv;SERVICE=4001;LOGIN=trader;PWD=secret"), 0);
    EXPECT_EQ(p.code, 0);
    EXPECT_EQ(p.settings.host, "srv");
    EXPECT_EQ(p.settings.service, 4001u);
    EXPECT_EQ(p.settings.login, "trader");
    EXPECT_EQ(p.settings.password, "secret");
    EXPECT_TRUE(p.settings.tsClientLog.empty());
    EXPECT_EQ(p.settings.startTime, 0);  // "00:00:00"
    EXPECT_EQ(p.settings.stopTime, 0);
}

TEST(ParseConnectString, EveryOptionalKeyIsRead) {
    Parsed p;
    ASSERT_EQ(p.Run("HOST=h;SERVICE=1;LOGIN=l;PWD=p;LOG_PATH=/lp;TSCLIENT_LOG=/ts.log;LOG_LEVEL=3;AUTO_SWITCH=1;"
                    "CSP_USE_MODE=2;CP_SERVER_NAME=cp;MS_SERVER_NAME=ms;STARTTIME=10:00:00;STOPTIME=bad;DLL=x.so"),
              0)
        << p.error;
    EXPECT_EQ(p.settings.logPath, "/lp");
    EXPECT_EQ(p.settings.tsClientLog, "/ts.log");
    EXPECT_EQ(p.settings.logLevel, 3u);
    EXPECT_EQ(p.settings.autoSwitch, 1u);
    EXPECT_EQ(p.settings.cspUseMode, 2u);
    EXPECT_EQ(p.settings.cpServerName, "cp");
    EXPECT_EQ(p.settings.msServerName, "ms");
    // Asserts just that a valid time gives something above 0, because 0 is also what a missing or
    // invalid time stores.
    EXPECT_GT(p.settings.startTime, 0);
    EXPECT_EQ(p.settings.stopTime, 0);  // an invalid time stores 0
    EXPECT_EQ(p.settings.dll, "x.so");
}

TEST(ParseConnectString, FailuresGiveTheirCodeAndText) {
    Parsed empty;
    EXPECT_EQ(empty.Run(""), -2000);
    EXPECT_EQ(platform::Cp1251ToUtf8(empty.error), "Пустое значение параметра 'bstrConnect'");
    // A null pointer is treated like the empty string and gives the same code.
    EXPECT_EQ(empty.Run(nullptr), -2000);

    Parsed noPassword;
    EXPECT_EQ(noPassword.Run("HOST=h;SERVICE=1;LOGIN=l"), -2005);
    EXPECT_EQ(noPassword.code, -2005);
    EXPECT_EQ(platform::Cp1251ToUtf8(noPassword.error), "Параметр PWD отсутствует");
    // Fields are stored as they are read, so a missing PWD leaves the new login behind.
    // CConnectSettings::Assign differs: there a refused value changes nothing.
    EXPECT_EQ(noPassword.settings.login, "l");  // what was read before stays

    // HOST's first occurrence is inside RES_HOST, so HOST counts as missing.
    Parsed hidden;
    EXPECT_EQ(hidden.Run("RES_HOST=r;HOST=h;SERVICE=1;LOGIN=l;PWD=p"), -2005);
    EXPECT_EQ(platform::Cp1251ToUtf8(hidden.error), "Параметр HOST отсутствует");
}

TEST(ParseConnectString, TheReserveKeyChoosesTheOtherPair) {
    Parsed p;
    // Prefilled so that the main pair can be seen to stay untouched when RESERVE selects RES_HOST
    // and RES_SERVICE.
    p.settings.host = "kept";
    p.settings.service = 7;
    ASSERT_EQ(p.Run("RESERVE=1;RES_HOST=r;RES_SERVICE=4002;LOGIN=l;PWD=p"), 0) << p.error;
    EXPECT_EQ(p.settings.reserveHost, "r");
    EXPECT_EQ(p.settings.reserveService, 4002u);
    EXPECT_EQ(p.settings.host, "kept");
    EXPECT_EQ(p.settings.service, 7u);
    Parsed q;
    // HOST and SERVICE are present, but with RESERVE they do not count, so the missing RES_HOST
    // ends the parse.
    EXPECT_EQ(q.Run("RESERVE=1;HOST=h;SERVICE=1;LOGIN=l;PWD=p"), -2005);
    EXPECT_EQ(platform::Cp1251ToUtf8(q.error), "Параметр RES_HOST отсутствует");
}

TEST(ParseConnectString, LongValuesAreCutToTheirField) {
    Parsed p;
    const std::string forty(40, 'a');
    const std::string longHost(300, 'h');
    // Values that are too long are cut without an error: 40 characters become 31 and 300 become
    // 259, one below field sizes of 32 and 260 because of the terminating zero. The connect
    // command refuses such values instead.
    ASSERT_EQ(p.Run(("HOST=" + longHost + ";SERVICE=1;LOGIN=" + forty + ";PWD=" + forty).c_str()), 0);
    EXPECT_EQ(p.settings.login, std::string(31, 'a'));
    EXPECT_EQ(p.settings.password, std::string(31, 'a'));
    EXPECT_EQ(p.settings.host, std::string(259, 'h'));
}

TEST(ConnectField, IsCopiedWhole) {
    char source[kConnectFieldWidth];
    // Every byte gets a value other than the zeros in the destination, as long as the width stays
    // below 256, so a byte that was not copied shows up in the comparison.
    for (int i = 0; i < kConnectFieldWidth; ++i) source[i] = char(i + 1);
    char destination[kConnectFieldWidth] = {};
    CopyConnectField(destination, source);
    EXPECT_EQ(std::memcmp(destination, source, kConnectFieldWidth), 0);
}

TEST(ComposedConnectString, HoldsTheFiveKeysInOrderAndParsesBack) {
    const std::string text = ComposeConnectString("srv", "4001", "trader", "secret", "/l/ts.log", false);
    EXPECT_EQ(text, "HOST=srv;SERVICE=4001;LOGIN=trader;PWD=secret;TSCLIENT_LOG=/l/ts.log");
    Parsed p;
    ASSERT_EQ(p.Run(text.c_str()), 0);
    EXPECT_EQ(p.settings.tsClientLog, "/l/ts.log");
    // The last argument replaces the password by a single "*", whatever its length. The masked
    // string is therefore for display: parsed back, it would give "*" as the password.
    EXPECT_EQ(ComposeConnectString("srv", "4001", "trader", "secret", "/l/ts.log", true),
              "HOST=srv;SERVICE=4001;LOGIN=trader;PWD=*;TSCLIENT_LOG=/l/ts.log");
}

TEST(ComposedConnectString, TheConnectRoadCarriesItMaskedToTheTradeClient) {
    CConnectSettings s;
    std::string error;
    ASSERT_TRUE(s.Assign("main", 4001, "u", "secret", "/l/ts.log", error));
    CConnectParams params;
    // The fill also composes the string, from the settings and with the mask on. The real password
    // travels in the record's own password field, so it must not appear in this text.
    s.FillConnectParams(params);
    EXPECT_EQ(params.connectString, "HOST=main;SERVICE=4001;LOGIN=u;PWD=*;TSCLIENT_LOG=/l/ts.log");
}

}  // namespace
