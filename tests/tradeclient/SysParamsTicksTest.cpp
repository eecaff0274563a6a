// System parameters (event 91), ticks (event 90) and security checks (86, 87)
// on replies written by the test server's encoders and by hand.
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/DateTime.h"
#include "common/ProcessSwitches.h"
#include "tradeclient/EventRun.h"
#include "testserver/EventEncoders.h"
#include "tradeclient/events/SysParamsEvent.h"
#include "transport/XMessage.h"

using namespace qxa;
using namespace evtest;

namespace {

// Feeds event bytes to the trade client's event loop and compares the resulting batch, the thrown
// text and the log with expected values. Bodies come from the test server's encoders where a round
// trip is wanted, and are spelled out byte by byte where framing or a cut matters. A run's thrown
// text is empty on success, so tests check it before they index into the batch. LastServerTime and
// LanguageSwitch live outside the run, so the tests that set them put them back before their first
// fatal assertion.
struct DeviationCase {
    double percent;
    int32_t value;
};

class PriceDeviation : public ::testing::TestWithParam<DeviationCase> {};

// Percent times 100, rounded to nearest with halves away from zero: 0.125 gives 12.5 and so 13,
// -0.125 gives -13. The limits are met exactly at 327.67 and -327.68.
TEST_P(PriceDeviation, IsAHundredfoldHeldTo16Bits) {
    EXPECT_EQ(PriceDeviationValue(GetParam().percent), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(SysParams, PriceDeviation,
                         ::testing::Values(DeviationCase{2.5, 250}, DeviationCase{-2.5, -250}, DeviationCase{0.125, 13},
                                           DeviationCase{-0.125, -13}, DeviationCase{327.67, 32767},
                                           DeviationCase{-327.68, -32768},
                                           // Past 16 bits the value is held at the end, never wrapped.
                                           DeviationCase{400.0, 32767}, DeviationCase{-400.0, -32768},
                                           DeviationCase{1e300, 32767}));

// Gives each field the kind the reader accepts for it: a double for the deviation, a short for the
// market percentage and a byte for both HARD switches. A setter of another kind would make the
// notice disappear.
std::unique_ptr<xMessage> Parameters() {
    auto m = CreateXMessage(32);
    m->SetDouble(m->AddField("SP_PRICE_DEVIATION_MAX"), 2.5);
    m->SetByte(m->AddField("SP_PRICE_DEVIATION_HARD"), 1);
    m->SetShort(m->AddField("SP_PERCENT_MARKET_MAX"), 250);
    m->SetByte(m->AddField("SP_PERCENT_MARKET_HARD"), 0);
    return m;
}

// The check on the thrown text is non-fatal because a fatal gtest assertion cannot be used in a
// function that returns a value. After a failed poll the caller still gets whatever notices were
// collected.
std::vector<CEventKindPair> Notices(const xMessage& m) {
    const auto run = RunEvents(testserver::EncodeSysParams(m));
    EXPECT_EQ(run->thrown, "");
    return run->batch.m_Notices;
}

// The notice kinds step by 256 above the event code: 347 is 91 + 1 * 256, 603 is 91 + 2 * 256, up
// to 1115 for the fourth. The last pair shows that a parameter of 0 is still reported, unlike one
// that is absent.
TEST(SysParams, EachParameterFoundWithItsKindIsANotice) {
    EXPECT_EQ(Notices(*Parameters()), (std::vector<CEventKindPair>{{347, 250}, {603, 1}, {859, 250}, {1115, 0}}));
}

TEST(SysParams, TheDeviationKeepsItsSignAndSaturates) {
    auto m = CreateXMessage(4);
    const int32_t field = m->AddField("SP_PRICE_DEVIATION_MAX");
    // A notice carries an unsigned 32-bit value, so -250 arrives as 4294967046; the cast in the
    // expectation makes the same conversion.
    m->SetDouble(field, -2.5);
    EXPECT_EQ(Notices(*m), (std::vector<CEventKindPair>{{347, static_cast<uint32_t>(-250)}}));
    m->SetDouble(field, 400.0);
    EXPECT_EQ(Notices(*m), (std::vector<CEventKindPair>{{347, 32767}}));
}

// A wrong kind is skipped without an error, even where the number would fit: 250 as a long is
// ignored although 250 as a short is a notice. The second message shows that -3 is no obstacle in
// itself once the kind is right, so the kind alone decided the first result.
TEST(SysParams, AParameterOfAnotherKindIsNoNotice) {
    auto m = CreateXMessage(4);
    m->SetLong(m->AddField("SP_PERCENT_MARKET_MAX"), 250);
    m->SetShort(m->AddField("SP_PRICE_DEVIATION_HARD"), 1);
    m->SetShort(m->AddField("SP_PERCENT_MARKET_HARD"), -3);
    EXPECT_TRUE(Notices(*m).empty());
    auto n = CreateXMessage(4);
    n->SetShort(n->AddField("SP_PERCENT_MARKET_MAX"), -3);
    EXPECT_EQ(Notices(*n), (std::vector<CEventKindPair>{{859, static_cast<uint32_t>(-3)}}));
}

struct SysFailureCase {
    const char* name;
    // The whole input including the event code, so a row can also start with a wrapper event.
    Bytes body;
    const char* thrown;
};
// gtest finds this by argument lookup and prints the row's name; without it a failing row would be
// shown in gtest's default form.
void PrintTo(const SysFailureCase& c, std::ostream* os) { *os << c.name; }

class SysParamsFailure : public ::testing::TestWithParam<SysFailureCase> {};

TEST_P(SysParamsFailure, FailsThePollWithItsText) {
    const auto run = RunEvents(GetParam().body);
    EXPECT_EQ(run->thrown, GetParam().thrown);
    // The failure must be both thrown and logged, with the trace following directly on the next
    // line of the log.
    EXPECT_TRUE(run->Logged(std::string(GetParam().thrown) + "\n<trace>"));
    EXPECT_TRUE(run->batch.m_Notices.empty());
}

// The first five rows fail on the length: 0x50 announces 5 bytes where 2 follow, and the wrapper
// of size 3 holds 91, 0x20 and a single byte although 0x20 announces 2. The last row's 4 bytes
// match their length, so it gets as far as unpacking and fails with the other text. Row names
// become test names and must stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    SysParams, SysParamsFailure,
    ::testing::Values(SysFailureCase{"LengthZero", {91, 0x00}, "R_SYSPARAMS invalid buffer"},
                      SysFailureCase{"LengthNegative", {91, 0x18}, "R_SYSPARAMS invalid buffer"},
                      SysFailureCase{"NoLength", {91}, "R_SYSPARAMS invalid buffer"},
                      SysFailureCase{"ShortOfItsLength", {91, 0x50, 1, 2}, "R_SYSPARAMS invalid buffer"},
                      // The length may not run past the wrapper the event came in.
                      SysFailureCase{"PastItsWrapper", {95, 0, 3, 91, 0x20, 1, 2}, "R_SYSPARAMS invalid buffer"},
                      SysFailureCase{"NoContainer", {91, 0x40, 1, 2, 3, 4}, "R_SYSPARAMS unpack failed"}),
    [](const auto& row) { return std::string(row.param.name); });

// Two 0xFF bytes where a secid would start end the list. The 17 after them is read as an event of
// its own and gives the one notice, which shows that the reader stops exactly behind the end mark.
TEST(Ticks, TheListEndAloneGivesNoTick) {
    const auto run = RunEvents({90, 0xFF, 0xFF, 17});
    EXPECT_EQ(run->thrown, "");
    EXPECT_TRUE(run->batch.m_Ticks.empty());
    EXPECT_EQ(run->batch.m_Notices.size(), 1u);
}

// A packed number with low nibble 0 is one byte with its value in the high nibble, so 0x50 is 5.
// Low nibble 1 adds a byte that counts sixteens: 0x41 0x06 is 4 + 6 * 16 = 100 and 0x81 0x3E is 8
// + 62 * 16 = 1000.
TEST(Ticks, TradeNumbersAndTimesAddUpAndATimeOfZeroIsTheServersDayStart) {
    const int64_t before = LastServerTime.load();
    // One hour past a UTC midnight, so the expected day start differs from the server time itself.
    LastServerTime.store(1709596800 + 3600);
    // By hand: secid 1, board 2, trade number +100, time +0, price 5, quantity 1, 'N', 'B', open interest 0,
    // milliseconds 7; then secid 1, board 2, trade number +1, time +0, ...; then the end.
    const Bytes body{90, 0, 1, 0,    2,    0x41, 0x06, 0x00, 0x50, 0x10, 'N',  'B',  0x00, 0x70, 0,
                     1,  0, 2, 0x10, 0x00, 0x60, 0x20, 'S',  'S',  0x30, 0x81, 0x3E, 0xFF, 0xFF};
    const auto run = RunEvents(body);
    // Restored before the fatal assertions, which would leave the test early and pass the changed
    // time on to later tests.
    LastServerTime.store(before);
    ASSERT_EQ(run->thrown, "");
    ASSERT_EQ(run->batch.m_Ticks.size(), 2u);
    const CTickRecord& a = run->batch.m_Ticks[0];
    const CTickRecord& b = run->batch.m_Ticks[1];
    EXPECT_EQ(a.tradeNo, 100);
    EXPECT_EQ(b.tradeNo, 101);
    EXPECT_EQ(a.time, 1709596800);
    EXPECT_EQ(b.time, 1709596800);
    EXPECT_EQ(a.board, 2);
    EXPECT_EQ(a.price, 5);
    EXPECT_EQ(a.milliseconds, 7);
    // Only trade number and time are sent as changes; the price is the plain value, or this would
    // be 5 + 6 = 11.
    EXPECT_EQ(b.price, 6);
    EXPECT_EQ(b.quantity, 2);
    EXPECT_EQ(b.side, 'S');
    EXPECT_EQ(b.openInterest, 3);
    EXPECT_EQ(b.milliseconds, 1000);
}

// The trade numbers exceed 32 bits, and the third tick lies 8 below the second in number and 3
// seconds below it in time, so the values also step downwards.
TEST(Ticks, TheEncoderSendsChangesThatAddUpToItsValues) {
    const std::vector<testserver::TickEvent> ticks{{3, 1, 5000000000LL, 1709600000, 10, 1, 'N', 'B', 0, 250},
                                                   {3, 1, 5000000007LL, 1709600002, 11, 2, 'N', 'S', 4, 999},
                                                   {4, 2, 4999999999LL, 1709599999, 12, 3, 'N', 'B', 0, 0}};
    const auto run = RunEvents(testserver::EncodeTicks(ticks));
    ASSERT_EQ(run->thrown, "");
    ASSERT_EQ(run->batch.m_Ticks.size(), ticks.size());
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(run->batch.m_Ticks[i].secid, ticks[i].secid);
        EXPECT_EQ(run->batch.m_Ticks[i].tradeNo, ticks[i].tradeNo);
        EXPECT_EQ(run->batch.m_Ticks[i].time, ticks[i].time);
        EXPECT_EQ(run->batch.m_Ticks[i].milliseconds, ticks[i].milliseconds);
    }
}

TEST(Ticks, ACutTickFailsThePollAndKeepsTheTicksBeforeIt) {
    const auto first = RunEvents({90, 0});
    EXPECT_EQ(first->thrown, "TICK: incorrect buffer 1");
    // The reader's own texts are no library exception.
    EXPECT_TRUE(first->Logged("CTSClient::ReadTicks exception. Last step was: 1")) << first->Log();
    EXPECT_FALSE(first->Logged("Std exception")) << first->Log();
    // One whole tick, then a second that ends after its trade number, where the time should
    // follow.
    const Bytes body{90, 0, 1, 0, 2, 0x10, 0x10, 0x50, 0x10, 'N', 'B', 0x00, 0x70, 0, 1, 0, 2, 0x10};
    const auto run = RunEvents(body);
    EXPECT_EQ(run->thrown, "TICK: incorrect buffer 2");
    EXPECT_TRUE(run->Logged("\nCTSClient::ReadTicks exception. Last step was: 3")) << run->Log();
    EXPECT_EQ(run->batch.m_Ticks.size(), 1u);
}

// The ticks of one event run while this thread holds the cache's reader side:
// a writer's lock the reader asks for is refused, and the run says so.
std::unique_ptr<EventRun> RunTicksUnderReadLock(bool subscribed) {
    const std::vector<testserver::TickEvent> ticks{{3, 1, 5, 1709600000, 10, 1, 'N', 'B', 0, 0},
                                                   {3, 1, 6, 1709600001, 11, 1, 'N', 'S', 0, 0}};
    const Bytes body = testserver::EncodeTicks(ticks);
    auto run = std::make_unique<EventRun>();
    EXPECT_TRUE(run->stream.SetExternalData(body.data(), static_cast<uint32_t>(body.size())));
    // Subscribes before the read lock is taken, since a write asked for under it is refused.
    if (subscribed) run->host.cache.Write([](CacheStores& s) { return s.ticks.AddTickSubscription(3, 1, 0); });
    CEventLoop loop(run->stream, run->host, run->stat, run->batch);
    run->host.cache.Read([&](const CacheStores&) {
        // Caught inside the read callback, so a refused lock ends up in the run's thrown text like
        // any other failure.
        try {
            loop.Run();
        } catch (const std::exception& e) {
            run->thrown = e.what();
        }
        return 0;
    });
    return run;
}

// Ticks nobody keeps only go to the client: the reader leaves the cache's
// writer side alone. With a subscription it asks for it (and here is refused).
TEST(Ticks, TheReaderTakesTheCachesWriterSideOnlyForTicksTheTableWants) {
    const auto nobody = RunTicksUnderReadLock(false);
    EXPECT_EQ(nobody->thrown, "");
    EXPECT_EQ(nobody->batch.m_Ticks.size(), 2u);
    const auto wanted = RunTicksUnderReadLock(true);
    EXPECT_NE(wanted->thrown, "");
}

// The table keeps the newest ticks of a pair to the session's bound and says
// so once; the trade to go on from is still the newest one.
TEST(Ticks, TheTableKeepsTheNewestTicksToTheSessionsBound) {
    std::vector<testserver::TickEvent> ticks;
    // Five ticks against a bound of 2 leave 8 and 9. The bound is exceeded more than once, which
    // is what makes the check for a single log line meaningful.
    for (int64_t n = 5; n <= 9; ++n) ticks.push_back({3, 1, n, 1709600000, 10, 1, 'N', 'B', 0, 0});
    ticks.push_back({4, 1, 1, 1709600000, 10, 1, 'N', 'B', 0, 0});  // a pair nobody asked for
    const auto run = RunEvents(testserver::EncodeTicks(ticks), [](EventRun& r) {
        r.host.session.ticksKept = 2;
        r.host.cache.Write([](CacheStores& s) {
            s.ticks.AddTickSubscription(3, 1, 0);
            return s.ticks.AddTickSubscription(3, 2, 0);
        });
    });
    ASSERT_EQ(run->thrown, "");
    EXPECT_EQ(run->batch.m_Ticks.size(), 6u);  // every tick still goes to the client
    // Copies the results out while the read lock is held, so nothing refers to the table
    // afterwards.
    const auto [kept, entries, count] = run->host.cache.Read([](const CacheStores& s) {
        std::vector<int64_t> numbers;
        for (const CTickListItem& t : s.ticks.GetTicks(3, 1)) numbers.push_back(t.tradeNo);
        return std::make_tuple(numbers, s.ticks.Entries(), s.ticks.TickCount());
    });
    EXPECT_EQ(kept, (std::vector<int64_t>{8, 9}));
    EXPECT_EQ(count, 2u);
    // The subscribed pair without ticks keeps its entry at trade number 0, while secid 4 gets
    // none.
    EXPECT_EQ(entries, (std::vector<CTickTableEntry>{{3, 1, 9}, {3, 2, 0}}));
    const std::string line = "Tick table: secid 3 board 1 keeps its newest 2 ticks";
    const std::string log = run->Log();
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
}

// Lays out the body shared by events 86 and 87: a kind character, four zero-terminated texts, the
// zero-terminated message and a final character. That last 'Z' is only read correctly if the
// message was consumed up to its terminator, whichever line of it is kept.
Bytes SecInit(uint8_t code, const std::string& message) {
    Bytes b{code, 'K', 'C', '1', 0, 'C', '2', 0, 'T', '3', 0, 'T', '4', 0};
    b.insert(b.end(), message.begin(), message.end());
    b.push_back(0);
    b.push_back('Z');
    return b;
}

struct LanguageCase {
    const char* name;
    uint32_t english;
    std::string message;
    std::string kept;
};
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

class SecInitLanguage : public ::testing::TestWithParam<LanguageCase> {};

// Language 0 keeps the text before the first line break and 1 keeps all that follows it, so
// "ru\nen\nmore" gives "en\nmore". A message without a break is kept whole in either language.
TEST_P(SecInitLanguage, KeepsTheLineOfTheProcesssLanguage) {
    const LanguageCase& c = GetParam();
    const uint32_t before = LanguageSwitch.load();
    LanguageSwitch.store(c.english);
    const auto run = RunEvents(SecInit(87, c.message));
    LanguageSwitch.store(before);
    ASSERT_EQ(run->thrown, "");
    ASSERT_EQ(run->batch.m_SecInitVerify.size(), 1u);
    const CSecInitRecord& r = run->batch.m_SecInitVerify[0];
    EXPECT_EQ(FixedCharsView(r.longText), c.kept);
    EXPECT_EQ(r.requestKind, 110);
    EXPECT_EQ(r.kindChar, 'K');
    EXPECT_EQ(FixedCharsView(r.code1), "C1");
    EXPECT_EQ(FixedCharsView(r.code2), "C2");
    EXPECT_EQ(FixedCharsView(r.text3), "T3");
    EXPECT_EQ(FixedCharsView(r.text4), "T4");
    EXPECT_EQ(r.lastChar, 'Z');
}

INSTANTIATE_TEST_SUITE_P(SecurityChecks, SecInitLanguage,
                         ::testing::Values(LanguageCase{"RussianOfTwo", 0, "ru\nen", "ru"},
                                           LanguageCase{"EnglishOfTwo", 1, "ru\nen", "en"},
                                           LanguageCase{"EnglishOfThree", 1, "ru\nen\nmore", "en\nmore"},
                                           LanguageCase{"OneLineRussian", 0, "only", "only"},
                                           LanguageCase{"OneLineEnglish", 1, "only", "only"}),
                         [](const auto& row) { return std::string(row.param.name); });

// The cut body ends in the third text without its terminator. Both events share a layout but fail
// with their own texts, and their request kinds differ too: 109 for 86, 110 for 87.
TEST(SecurityChecks, AVerifyCutInItsThirdTextFailsThePoll) {
    const auto verify = RunEvents(SecInit(86, "ok"));
    ASSERT_EQ(verify->thrown, "");
    EXPECT_EQ(verify->batch.m_SecInitVerify.at(0).requestKind, 109);
    const auto cut = RunEvents({86, 'K', 'C', '1', 0, 'C', '2', 0, 'T'});
    EXPECT_EQ(cut->thrown, "R_SEC_VERIFY read failed");
    EXPECT_TRUE(cut->Logged("R_SEC_VERIFY read failed\n<trace>"));
    EXPECT_EQ(RunEvents({87, 'K'})->thrown, "R_SEC_INIT read failed");
}

}  // namespace
