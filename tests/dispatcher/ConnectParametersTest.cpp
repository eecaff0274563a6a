// The connect command's parameters: the error table text for text, the values
// stored and where, what a failure keeps, and values that cannot reach another
// setting whatever characters they hold.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "XmlCommand.h"
#include "common/CallbackQueue.h"
#include "common/Log.h"
#include "common/ProcessSwitches.h"
#include "dispatcher/ConnectParameters.h"
#include "dispatcher/SrvDsp.h"
#include "model/ConnectParams.h"
#include "model/ConnectionData.h"
#include "platform/CriticalSection.h"

using namespace qxa;
using dsptest::XmlCommand;

namespace {

// Passed to ParseConnectParams as the log directory. The expected log and notes paths below are
// built from this constant, so a change here carries through to them.
const std::string kLogDir = "/var/log/qxa";
// Enough for a connect to succeed: parsed alone it gives 0. A non-zero code from a command that
// appends something to it therefore comes from the appended element.
const std::string kBase = "<login>trader</login><password>secret</password><host>srv.example</host><port>4001</port>";

// A dispatcher to parse into; the process-wide switches are put back afterwards.
class ConnectParameters : public ::testing::Test {
protected:
    // LanguageSwitch and MillisecondsInTimes are globals that outlive dsp, so a value left by one
    // test would reach the next. The reset sits in the destructor because that also runs when an
    // ASSERT_ leaves the test body early.
    ~ConnectParameters() override {
        LanguageSwitch.store(0);
        MillisecondsInTimes.store(false);
    }
    // Parses into the same dsp and the same error string on each call. Two calls in one test
    // therefore behave like two connects on one dispatcher, which is how the tests tell settings
    // that return to a default from settings that stay.
    int32_t Parse(const std::string& children) {
        const XmlCommand cmd = XmlCommand::Command("connect", children);
        return ParseConnectParams(dsp, cmd.Element(), kLogDir, error);
    }
    // Popping empties the queue, so a second call returns just what was queued since the first.
    // Asserting an empty result after a later Parse depends on this.
    std::vector<std::string> Queued() {
        std::vector<std::string> out;
        ClientMessage m;
        while (dsp.Queue().Pop(m)) out.push_back(m.text);
        return out;
    }
    // What the connection that follows reads; nothing else runs meanwhile.
    CConnectionSetup& Stored() {
        // The lock ends with this function, while the returned reference is used after it. That is
        // sound here because the tests do all their work on one thread. Some tests keep the
        // reference across further Parse calls, so the setup object has to stay in place.
        platform::CriticalSectionLock lock(dsp.StateMutex());
        return dsp.ConnectionSetup();
    }
    CConnectionData& Session() { return dsp.SessionRecord(); }

    // The logger is declared before dsp because dsp is built from it. Members are destroyed in
    // reverse order, so the logger also outlives the dispatcher.
    xclog::Logger logger;
    CSrvDsp dsp{logger};
    std::string error;
};

// One failing command with the exact code and text it must give. The name becomes part of the
// test's name, so it has to be unique in the table and made of characters that googletest accepts
// there: letters and digits.
struct ErrorRow {
    const char* name;
    std::string children;
    int32_t code;
    const char* error;
};

// Rows print as their names in the test list.
void PrintTo(const ErrorRow& row, std::ostream* os) { *os << row.name; }

// Shares no dispatcher with the fixture above: the test body builds a new one for each row, so no
// row sees settings from another. What could still leak between rows is the pair of global
// switches, which the destructor resets.
class ConnectParamErrors : public ::testing::TestWithParam<ErrorRow> {
protected:
    ~ConnectParamErrors() override {
        LanguageSwitch.store(0);
        MillisecondsInTimes.store(false);
    }
};

// The text is compared whole, not searched for a fragment, so any change of wording or punctuation
// in an error fails here. Both checks are EXPECT_, so a wrong code does not hide a wrong text.
TEST_P(ConnectParamErrors, GiveTheirText) {
    const ErrorRow& row = GetParam();
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    std::string error;
    const XmlCommand cmd = XmlCommand::Command("connect", row.children);
    EXPECT_EQ(ParseConnectParams(dsp, cmd.Element(), kLogDir, error), row.code);
    EXPECT_EQ(error, row.error);
}

// A server without login or password, for rows that leave out one of those. It must stay above
// kLoginServer: strings at namespace scope in one source file are initialised in the order of
// their definitions, and kLoginServer copies this one.
const std::string kServer = "<host>h</host><port>1</port>";
const std::string kLoginServer = "<login>u</login>" + kServer;
// For rows about one extra element: everything required is already present, so the row's error can
// come from nothing but the text in more.
std::string WithBase(const std::string& more) { return kBase + more; }

// Several rows sit one step past a limit. 2147484 seconds is 2147484000 ms, above the int32_t
// maximum of 2147483647, while 2147483 still fits. 65521 and 1000001 are one above the accepted
// 65520 and 1000000. The login has 13 letters, the password 21 and the host 260. Rows with two
// things wrong also fix the order of checks: the csp rows have no password, yet the csp text must
// win, and NoHost has no password either. The csp failures give -2000, the others -2005.
INSTANTIATE_TEST_SUITE_P(
    Table, ConnectParamErrors,
    ::testing::Values(
        ErrorRow{"NoLogin", "<password>p</password>" + kServer, -2005, "You have to specify login."},
        ErrorRow{"LoginWithoutText", "<login/>" + kServer, -2005, "You have to specify login."},
        ErrorRow{"NoHost", "<login>u</login><port>1</port>", -2005, "You have to specify host."},
        ErrorRow{"NoPort", "<login>u</login><host>h</host>", -2005, "You have to specify port."},
        ErrorRow{"CspWithoutType", kLoginServer + "<csp/>", -2000, "You have to specify at least one CSP."},
        ErrorRow{"CspUnknownType", kLoginServer + "<csp type=\"X\"/>", -2000, "Unsupported CSP type."},
        ErrorRow{"CspMissingElement", kLoginServer + "<csp type=\"CP\"/>", -2000,
                 "You have to specify container name."},
        ErrorRow{"SessionTimeoutLetter", WithBase("<session_timeout>12a</session_timeout>"), -2005,
                 "Incorrect session_timeout format"},
        ErrorRow{"SessionTimeoutMinus", WithBase("<session_timeout>-5</session_timeout>"), -2005,
                 "Incorrect session_timeout format"},
        ErrorRow{"SessionTimeoutOverMilliseconds", WithBase("<session_timeout>2147484</session_timeout>"), -2005,
                 "Incorrect session_timeout format"},
        ErrorRow{"RequestTimeout", WithBase("<request_timeout>1.5</request_timeout>"), -2005,
                 "Incorrect request_timeout format"},
        ErrorRow{"RequestTimeoutHuge", WithBase("<request_timeout>99999999999999999999</request_timeout>"), -2005,
                 "Incorrect request_timeout format"},
        ErrorRow{"PushULimits", WithBase("<push_u_limits>x</push_u_limits>"), -2005,
                 "Incorrect ulimits update period format"},
        ErrorRow{"PushPosEquity", WithBase("<push_pos_equity>+1</push_pos_equity>"), -2005,
                 "Incorrect positions update period format"},
        ErrorRow{"PacketSizeLetter", WithBase("<packet_size>1k</packet_size>"), -2005, "Incorrect packet_size format"},
        ErrorRow{"PacketSizeZero", WithBase("<packet_size>0</packet_size>"), -2005, "Incorrect packet_size format"},
        ErrorRow{"PacketSizeOverLimit", WithBase("<packet_size>65521</packet_size>"), -2005,
                 "Incorrect packet_size format"},
        ErrorRow{"PacketSizeOverflow", WithBase("<packet_size>4294967295</packet_size>"), -2005,
                 "Incorrect packet_size format"},
        ErrorRow{"TicksKeptZero", WithBase("<ticks_kept>0</ticks_kept>"), -2005, "Incorrect ticks_kept format"},
        ErrorRow{"TicksKeptOverLimit", WithBase("<ticks_kept>1000001</ticks_kept>"), -2005,
                 "Incorrect ticks_kept format"},
        ErrorRow{"RqdelayWithoutText", WithBase("<rqdelay/>"), -2005, "Incorrect rqdelay format"},
        ErrorRow{"RqdelayLetter", WithBase("<rqdelay>fast</rqdelay>"), -2005, "Incorrect rqdelay format"},
        ErrorRow{"ProxyType", WithBase("<proxy addr=\"p\" port=\"1080\"/>"), -2005, "Cannot find type of proxy."},
        ErrorRow{"ProxyTypeSmallLetters", WithBase("<proxy type=\"socks5\" addr=\"p\" port=\"1080\"/>"), -2005,
                 "Unknown type of proxy."},
        ErrorRow{"ProxyAddr", WithBase("<proxy type=\"SOCKS4\" port=\"1080\"/>"), -2005, "Cannot find addr of proxy."},
        ErrorRow{"ProxyPort", WithBase("<proxy type=\"SOCKS5\" addr=\"p\"/>"), -2005, "Cannot find proxy port."},
        ErrorRow{"ProxyPortOverRange", WithBase("<proxy type=\"SOCKS5\" addr=\"p\" port=\"70000\"/>"), -2005,
                 "Incorrect proxy port format"},
        ErrorRow{"ProxyPortZero", WithBase("<proxy type=\"SOCKS5\" addr=\"p\" port=\"0\"/>"), -2005,
                 "Incorrect proxy port format"},
        ErrorRow{"ProxyPortLetters", WithBase("<proxy type=\"HTTP-CONNECT\" addr=\"p\" port=\"80a\"/>"), -2005,
                 "Incorrect proxy port format"},
        ErrorRow{"ProxyPassword", WithBase("<proxy type=\"SOCKS5\" addr=\"p\" port=\"1080\" login=\"u\"/>"), -2005,
                 "Cannot find proxy password"},
        ErrorRow{"Language", WithBase("<language>de</language>"), -2005, "Unknown language."},
        ErrorRow{"MillisecondsEmpty", WithBase("<milliseconds/>"), -2005, "Empty milliseconds element"},
        ErrorRow{"MillisecondsYes", WithBase("<milliseconds>yes</milliseconds>"), -2005,
                 "Incorrect milliseconds format"},
        ErrorRow{"UtcTimeEmpty", WithBase("<utc_time/>"), -2005, "Empty utc_time element"},
        ErrorRow{"UtcTimeOther", WithBase("<utc_time>1</utc_time>"), -2005, "Incorrect utc_time format"},
        ErrorRow{"SmsAuthEmpty", WithBase("<sms_auth/>"), -2005, "Empty sms_auth element"},
        ErrorRow{"SmsAuthOther", WithBase("<sms_auth>no</sms_auth>"), -2005, "Incorrect sms_auth format"},
        ErrorRow{"ShortCoverEmpty", WithBase("<short_cover_texts/>"), -2005, "Empty short_cover_texts element"},
        ErrorRow{"ShortCoverOther", WithBase("<short_cover_texts>on</short_cover_texts>"), -2005,
                 "Incorrect short_cover_texts format"},
        ErrorRow{"NoPassword", kLoginServer, -2005, "You have to specify password."},
        ErrorRow{"PasswordWithoutText", kLoginServer + "<password/>", -2005, "You have to specify password."},
        // Values that do not fit the field they travel in are refused, never cut.
        ErrorRow{"PortOverRange", "<login>u</login><password>p</password><host>h</host><port>70000</port>", -2005,
                 "Incorrect port format"},
        ErrorRow{"PortLetters", "<login>u</login><password>p</password><host>h</host><port>http</port>", -2005,
                 "Incorrect port format"},
        ErrorRow{"LoginOver12", "<login>abcdefghijklm</login><password>p</password>" + kServer, -2005,
                 "Login is longer than 12 characters."},
        ErrorRow{"PasswordOver20", "<login>u</login><password>abcdefghijklmnopqrstu</password>" + kServer, -2005,
                 "Password is longer than 20 characters."},
        ErrorRow{"HostOver259",
                 "<login>u</login><password>p</password><host>" + std::string(260, 'h') + "</host><port>1</port>",
                 -2005, "Host is longer than 259 characters."}),
    [](const ::testing::TestParamInfo<ErrorRow>& row) { return std::string(row.param.name); });

// Fixes the defaults that a connect applies when an element is absent. Later tests compare against
// these, so a changed default shows up here first.
TEST_F(ConnectParameters, AMinimalCommandFillsTheSettings) {
    ASSERT_EQ(Parse(kBase), 0) << error;
    EXPECT_TRUE(error.empty());
    const CConnectSettings& s = Stored().settings;
    EXPECT_EQ(s.host, "srv.example");
    EXPECT_EQ(s.service, 4001u);
    EXPECT_EQ(s.login, "trader");
    EXPECT_EQ(s.password, "secret");
    // The path is the directory, one slash and a 15-character file name: eight characters and then
    // the seven of "_ts.log", as in 20260101_ts.log. The size is an ASSERT_ because the substr
    // below subtracts 7 from it, and on a shorter string that would wrap and throw.
    ASSERT_EQ(s.tsClientLog.size(), kLogDir.size() + 1 + 15);
    EXPECT_EQ(s.tsClientLog.rfind(kLogDir + "/", 0), 0u);
    EXPECT_EQ(s.tsClientLog.substr(s.tsClientLog.size() - 7), "_ts.log");
    EXPECT_EQ(s.reserveSelect, 0u);
    EXPECT_EQ(Session().sessionTimeout, 0);
    EXPECT_EQ(Session().requestTimeout, 0);
    // The default is stored as it is. Asking for 65520 explicitly gives 65528 instead, because a
    // requested size gets the header added.
    EXPECT_EQ(Session().packetSize, 65520u);
    EXPECT_EQ(Session().proxy.enabled, 0u);
    EXPECT_EQ(Stored().options.refreshPeriod, 10u);  // not the 100 ms a new dispatcher starts with
    EXPECT_EQ(Stored().csp.kind, 0u);
    EXPECT_EQ(dsp.GetUnitedLimitsPushPeriod(), 0u);
    // A clean connect must also be silent: warnings travel through the queue and not through the
    // return code, so a code of 0 alone would not show one.
    EXPECT_TRUE(Queued().empty());
}

TEST_F(ConnectParameters, NumbersAreStoredInTheirUnits) {
    // Timeouts arrive in seconds and are stored in milliseconds: 120 becomes 120000, and 2147483
    // becomes 2147483000, the largest whole second that an int32_t can hold as milliseconds. The
    // push periods and rqdelay are stored unscaled. A push period of 0 is accepted, unlike a
    // packet_size or ticks_kept of 0.
    ASSERT_EQ(Parse(kBase + "<session_timeout>120</session_timeout><request_timeout>2147483</request_timeout>"
                            "<push_u_limits>30</push_u_limits><push_pos_equity>0</push_pos_equity>"
                            "<rqdelay>250</rqdelay><ticks_kept>1000000</ticks_kept>"),
              0)
        << error;
    EXPECT_EQ(Session().sessionTimeout, 120000);
    EXPECT_EQ(Session().requestTimeout, 2147483000);
    EXPECT_EQ(dsp.GetUnitedLimitsPushPeriod(), 30u);
    EXPECT_EQ(dsp.GetPositionsPushPeriod(), 0u);
    EXPECT_EQ(Stored().options.refreshPeriod, 250u);
    EXPECT_EQ(Session().ticksKept, 1000000u);
    // Absent, the default again: not what the last connect set.
    ASSERT_EQ(Parse(kBase), 0) << error;
    EXPECT_EQ(Session().ticksKept, kDefaultTicksKept);
}

TEST_F(ConnectParameters, PacketSizeGetsRoomForTheHeaderInWholeBlocks) {
    // The element is appended to kBase, and the empty one stands for a command without
    // packet_size. The other rows follow one rule: add 8, then round down to a multiple of 8. So
    // 4001 gives 4009 and is stored as 4008, 1 gives 9 and is stored as 8, and 8 gives 16 exactly.
    struct Row {
        const char* element;
        uint32_t stored;
    };
    // All rows go through one dispatcher, so each stored size must replace the one before it. The
    // element is printed on failure because the loop has no test name per row.
    for (const Row& row :
         {Row{"", 65520}, Row{"<packet_size>65520</packet_size>", 65528}, Row{"<packet_size>1</packet_size>", 8},
          Row{"<packet_size>8</packet_size>", 16}, Row{"<packet_size>4000</packet_size>", 4008},
          Row{"<packet_size>4001</packet_size>", 4008}}) {
        ASSERT_EQ(Parse(kBase + row.element), 0) << row.element << ": " << error;
        EXPECT_EQ(Session().packetSize, row.stored) << row.element;
    }
}

TEST_F(ConnectParameters, AnRqdelayBelowTheMinimumIsRaisedAndReported) {
    // A value that is too small is no failure: the connect returns 0, the stored period becomes
    // 10, and the client learns of it through a queued message. Text that is no number, such as
    // "fast", is refused with -2005 instead.
    ASSERT_EQ(Parse(kBase + "<rqdelay>5</rqdelay>"), 0) << error;
    EXPECT_EQ(Stored().options.refreshPeriod, 10u);
    EXPECT_EQ(Queued(), std::vector<std::string>{"<error>login procedure: RQDelay cannot be less than 10ms</error>\n"});
    // 10 is the minimum itself, so it passes without a message. The queue was emptied by the check
    // above, so anything found here would come from this connect.
    ASSERT_EQ(Parse(kBase + "<rqdelay>10</rqdelay>"), 0) << error;
    EXPECT_TRUE(Queued().empty());
}

TEST_F(ConnectParameters, LanguageAndTimeSwitches) {
    // The mixed capitals are deliberate input: EN, TRUE and True must be accepted just like en and
    // true. The position flags in the next test are stricter and compare the exact text.
    ASSERT_EQ(Parse(kBase + "<language>EN</language><milliseconds>TRUE</milliseconds><utc_time>True</utc_time>"
                            "<sms_auth>true</sms_auth><short_cover_texts>true</short_cover_texts>"),
              0)
        << error;
    EXPECT_EQ(LanguageSwitch.load(), 1u);
    EXPECT_TRUE(MillisecondsInTimes.load());
    EXPECT_TRUE(Stored().options.utcTime);
    EXPECT_TRUE(Stored().options.smsAuth);
    EXPECT_TRUE(Stored().options.shortSaleCover);
    // Left out, each goes back to its default.
    ASSERT_EQ(Parse(kBase + "<language/>"), 0) << error;
    EXPECT_EQ(LanguageSwitch.load(), 0u);
    EXPECT_FALSE(MillisecondsInTimes.load());
    EXPECT_FALSE(Stored().options.utcTime);
    EXPECT_FALSE(Stored().options.smsAuth);
    EXPECT_FALSE(Stored().options.shortSaleCover);
    // Sets the switch to 1 first, so that the 0 expected after "Ru" proves a change and not just
    // the starting value.
    ASSERT_EQ(Parse(kBase + "<language>en</language>"), 0);
    ASSERT_EQ(Parse(kBase + "<language>Ru</language><milliseconds>false</milliseconds>"), 0);
    EXPECT_EQ(LanguageSwitch.load(), 0u);
}

TEST_F(ConnectParameters, OnlyTheExactFalseTurnsAPositionFlagOff) {
    // Bound once and read after several connects, so the checks below see each new state through
    // the same reference. The first three are the values of a new dispatcher, before any connect.
    const CConnectOptions& o = Stored().options;
    EXPECT_TRUE(o.autopos);
    EXPECT_TRUE(o.posAtStartup);
    EXPECT_FALSE(o.micexRegisters);
    // These flags have no format error: "yes" is accepted and turns micex_registers on, where the
    // same text in milliseconds fails the connect.
    ASSERT_EQ(Parse(kBase + "<autopos>false</autopos><pos_at_startup>false</pos_at_startup>"
                            "<micex_registers>yes</micex_registers>"),
              0);
    EXPECT_FALSE(o.autopos);
    EXPECT_FALSE(o.posAtStartup);
    EXPECT_TRUE(o.micexRegisters);
    // Left out: autopos and micex_registers keep what they were, pos_at_startup is true again.
    ASSERT_EQ(Parse(kBase), 0);
    EXPECT_FALSE(o.autopos);
    EXPECT_TRUE(o.posAtStartup);
    EXPECT_TRUE(o.micexRegisters);
    // "False" with a capital is not the exact "false", so it turns autopos back on, although the
    // flag was off before. The lower-case text beside it does turn micex_registers off.
    ASSERT_EQ(Parse(kBase + "<autopos>False</autopos><micex_registers>false</micex_registers>"), 0);
    EXPECT_TRUE(o.autopos);
    EXPECT_FALSE(o.micexRegisters);
}

TEST_F(ConnectParameters, TheNotesAlwaysGoToTheLogDirectory) {
    ASSERT_EQ(Parse(kBase), 0);
    EXPECT_FALSE(dsp.Notes().IsOn());
    // The element switches the notes on, but its text does not choose the file: with /etc/passwd
    // given, the path is still notes.xml in the log directory. A client therefore cannot direct
    // the output to a file of its choice.
    ASSERT_EQ(Parse(kBase + "<notes_file>/etc/passwd</notes_file>"), 0);
    EXPECT_TRUE(dsp.Notes().IsOn());
    EXPECT_EQ(dsp.Notes().Path(), kLogDir + "/notes.xml");
    ASSERT_EQ(Parse(kBase), 0);  // left out: as it was
    EXPECT_TRUE(dsp.Notes().IsOn());
}

TEST_F(ConnectParameters, TheProxyAndItsLogin) {
    // 65535 is the highest port accepted, and the 1 used below is the lowest; the error table
    // covers 0 and 70000. With a login the password becomes mandatory, and the pair is stored with
    // auth 2.
    ASSERT_EQ(Parse(kBase + "<proxy type=\"SOCKS5\" addr=\"proxy.lan\" port=\"65535\" login=\"pu\" password=\"pp\"/>"),
              0)
        << error;
    const CProxySettings& p = Session().proxy;
    EXPECT_EQ(p.enabled, 1u);
    EXPECT_EQ(p.type, 5);
    EXPECT_EQ(p.addr, "proxy.lan");
    EXPECT_EQ(p.port, 65535);
    EXPECT_EQ(p.auth, 2);
    EXPECT_EQ(p.login, "pu");
    EXPECT_EQ(p.password, "pp");
    // The second proxy has no login, so auth must drop from 2 to 0. Otherwise the new proxy would
    // be used with the login details of the previous one.
    ASSERT_EQ(Parse(kBase + "<proxy type=\"HTTP-CONNECT\" addr=\"h\" port=\"1\"/>"), 0) << error;
    EXPECT_EQ(p.type, 6);
    EXPECT_EQ(p.port, 1);
    EXPECT_EQ(p.auth, 0);
    ASSERT_EQ(Parse(kBase + "<proxy type=\"SOCKS4\" addr=\"h\" port=\"1080\"/>"), 0) << error;
    EXPECT_EQ(p.type, 4);
    // Without a proxy element the connection goes direct again. The check is on enabled, the field
    // that tells whether the rest of the record counts.
    ASSERT_EQ(Parse(kBase), 0);
    EXPECT_EQ(p.enabled, 0u);
}

TEST_F(ConnectParameters, TheCryptoSettingsSupplyThePassword) {
    // There is no password beside the login here, just the one inside csp, and the connect still
    // succeeds. Without a csp element the same command would end with "You have to specify
    // password."
    ASSERT_EQ(Parse("<login>u</login><host>h</host><port>1</port><csp type=\"MS\"><key_path>/k/</key_path>"
                    "<key_id>1</key_id><password>from-key</password><server_cert>s</server_cert></csp>"),
              0)
        << error;
    EXPECT_EQ(Stored().csp.kind, 1u);
    EXPECT_EQ(Stored().settings.password, "from-key");
    // This csp has no password of its own, and kBase brings "secret". The stored value is neither
    // of them but the text "none", so the login password is not used with this kind of csp.
    ASSERT_EQ(Parse(kBase + "<csp type=\"CP\"><container_name>c</container_name><server_cert>s</server_cert></csp>"), 0)
        << error;
    EXPECT_EQ(Stored().settings.password, "none");
    // A connect without a csp element runs with the built-in cipher.
    ASSERT_EQ(Parse(kBase), 0);
    EXPECT_EQ(Stored().csp.kind, 0u);
    EXPECT_EQ(Stored().settings.password, "secret");
}

TEST_F(ConnectParameters, AFailureKeepsWhatWasStoredBeforeIt) {
    // Gives the stored settings known values, so that after the failing connect each field shows
    // whether it was overwritten.
    ASSERT_EQ(Parse("<login>first</login><password>p</password><host>h1</host><port>1</port>"), 0);
    // The order of storing is the parser's own and not the order of the elements. Host and
    // password stand before packet_size in this text, yet they keep h1 and p, while the login,
    // session timeout and both push periods have already changed. After a failure the record is
    // thus a mix of two commands.
    EXPECT_EQ(Parse("<login>second</login><password>q</password><host>h2</host><port>2</port>"
                    "<session_timeout>60</session_timeout><push_u_limits>5</push_u_limits>"
                    "<push_pos_equity>7</push_pos_equity><packet_size>big</packet_size>"),
              -2005);
    EXPECT_EQ(error, "Incorrect packet_size format");
    EXPECT_EQ(Stored().settings.login, "second");
    EXPECT_EQ(Session().sessionTimeout, 60000);
    EXPECT_EQ(dsp.GetUnitedLimitsPushPeriod(), 5u);
    EXPECT_EQ(dsp.GetPositionsPushPeriod(), 7u);
    // What comes after the failing step is not read: the server stays the last good one.
    EXPECT_EQ(Stored().settings.host, "h1");
    EXPECT_EQ(Stored().settings.password, "p");
}

// The values go into their fields as they are: separators and key names inside
// a value change nothing else, and nothing is dropped from them.
TEST_F(ConnectParameters, NoValueCanSetAnotherSetting) {
    // In a connection string ";" ends a value and "=" follows a key, so these texts would start
    // new pairs there. Here they must arrive as plain characters in the field they were given for.
    ASSERT_EQ(Parse("<login>u;PWD=x</login><password>p=w;TSCLIENT_LOG=/x</password>"
                    "<host>RES_HOST=h;HOST=evil</host><port>4001</port>"),
              0)
        << error;
    const CConnectSettings& s = Stored().settings;
    EXPECT_EQ(s.login, "u;PWD=x");
    EXPECT_EQ(s.password, "p=w;TSCLIENT_LOG=/x");
    EXPECT_EQ(s.host, "RES_HOST=h;HOST=evil");
    EXPECT_EQ(s.service, 4001u);
    // The password contains a TSCLIENT_LOG key and the host a RES_HOST key. The log path must
    // still be the one built from the log directory, and the reserve host must stay empty.
    EXPECT_EQ(s.tsClientLog, TradeClientLogPath(kLogDir));
    EXPECT_TRUE(s.reserveHost.empty());
}

TEST(ConnectSettings, AssignResetsTheOptionalKeysAndKeepsTheReserveServer) {
    // Every field gets a value that differs from its reset state, because a new object would pass
    // the checks below even if Assign reset nothing.
    CConnectSettings s;
    s.reserveHost = "reserve";
    s.reserveService = 5;
    s.logPath = s.cpServerName = s.msServerName = s.dll = "x";
    s.logLevel = s.autoSwitch = s.cspUseMode = 3;
    s.startTime = s.stopTime = 99;
    std::string error;
    ASSERT_TRUE(s.Assign("main", 4001, "u", "p", "/l/20260101_ts.log", error));
    EXPECT_EQ(s.reserveHost, "reserve");
    EXPECT_EQ(s.reserveService, 5u);
    for (const std::string* text : {&s.logPath, &s.cpServerName, &s.msServerName, &s.dll}) EXPECT_TRUE(text->empty());
    // Each of the three is either reset to 0 or still 3, so the sum is 0 just when all were reset.
    EXPECT_EQ(s.logLevel + s.autoSwitch + s.cspUseMode, 0u);
    EXPECT_EQ(s.startTime, 0);
    EXPECT_EQ(s.stopTime, 0);
    EXPECT_EQ(s.tsClientLog, "/l/20260101_ts.log");
}

TEST(ConnectSettings, AValueThatDoesNotFitChangesNothing) {
    CConnectSettings s;
    std::string error;
    ASSERT_TRUE(s.Assign("h", 1, "u", "p", "/l", error));
    // Host, port and login would all fit; the 21-character password alone is refused. The old host
    // must survive, so Assign has to check all values before it stores the first one.
    EXPECT_FALSE(s.Assign("h2", 2, "u2", std::string(21, 'p'), "/l2", error));
    EXPECT_EQ(error, "Password is longer than 20 characters.");
    EXPECT_FALSE(s.Assign("h2", 2, "u2", "p2", std::string(260, 'l'), error));
    EXPECT_EQ(error, "Log path is longer than 259 characters.");
    EXPECT_EQ(s.host, "h");
    EXPECT_EQ(s.password, "p");
    // The longest values that fit go whole.
    ASSERT_TRUE(s.Assign(std::string(259, 'h'), 1, std::string(12, 'u'), std::string(20, 'p'), "/l", error));
    s.WipePassword();
    EXPECT_TRUE(s.password.empty());
}

TEST(ConnectSettings, FillTheTradeClientsRecord) {
    CConnectSettings s;
    std::string error;
    // Login and password have their maximum length. They are read back below as C strings, so the
    // record's fields must have room for the text and its terminating zero.
    ASSERT_TRUE(s.Assign("main.host", 4001, std::string(12, 'u'), std::string(20, 'p'), "/l/ts.log", error));
    // Assign takes no reserve server, so the pair is set on the object directly. It ends up at
    // index 1 of the record, behind the main server at index 0.
    s.reserveHost = "reserve.host";
    s.reserveService = 4002;
    CConnectParams params;
    s.FillConnectParams(params);
    EXPECT_EQ(std::string(params.login.data()), std::string(12, 'u'));
    EXPECT_EQ(std::string(params.password.data()), std::string(20, 'p'));
    // Filling the record empties the password in the settings. A second fill from the same object
    // would pass on an empty one, so Assign has to come first again.
    EXPECT_TRUE(s.password.empty());  // handed over, not kept
    EXPECT_EQ(params.hasSynchro, 0u);
    EXPECT_STREQ(params.GetHost(), "main.host");
    EXPECT_EQ(params.GetPort(), 4001u);
    EXPECT_EQ(params.hosts[1], "reserve.host");
    EXPECT_EQ(params.services[1], 4002u);
    // Nothing set on s leads to these four values: they are fixed parts of the record that the
    // settings cannot influence.
    EXPECT_EQ(params.reconnectValue, 300u);
    EXPECT_EQ(params.serverIndex, 0u);
    EXPECT_EQ(params.constantOne, 1u);
    EXPECT_EQ(params.constantFour, 4u);
    EXPECT_STREQ(params.logPath.data(), "/l/ts.log");
}

}  // namespace
