// The inline events of a main data reply on bytes written out by hand and by
// the test server's encoders: server messages and their date rule, the small
// session events, uploads, position changes, news headers and body parts with
// their bounds, EDP rates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cache/ops/SecurityOps.h"
#include "common/DateTime.h"
#include "model/PackedDate.h"
#include "model/Pit.h"
#include "model/SecurityData.h"
#include "support/TzScope.h"
#include "testserver/EventEncoders.h"
#include "tradeclient/EventRun.h"
#include "tradeclient/events/MessageEvent.h"

using namespace qxa;
using namespace evtest;

namespace {

// Feeds event bytes to RunEvents and looks at the run it returns: the batch, the flags, the log,
// the text of an exception and the host with its cache and session values. An event is a kind byte
// followed by its fields, with nothing between one event and the next. Many bodies therefore end
// with event 17 as a marker: its notice appears only if the reader took exactly the bytes of the
// events before it. The server time is kept outside the run, so the test that changes it puts it
// back.
constexpr uint16_t kSessionDate = PackDate(24, 2, 29);

// 2024-03-05 00:00:00 as a server wall time.
constexpr int32_t kMarch5 = 1709596800;

TEST(ServerMessageEvent, IsKeptInTheCacheAndItsPositionInTheBatch) {
    // flags 1, "Adm", 45000 (packed: 0x82 0xFC 0x0A), "Hi"; then a marker.
    const Bytes body{1, 0x01, 'A', 'd', 'm', 0, 0x82, 0xFC, 0x0A, 'H', 'i', 0, 17};
    // Holds the encoder to bytes written by hand, since other tests build their input with it. The
    // marker is left off, as it is a separate event.
    EXPECT_EQ(testserver::EncodeServerMessage({1, "Adm", 45000, "Hi"}), Bytes(body.begin(), body.end() - 1));
    // The wire time 45000 is a time of day without a date, so the message can only get its date
    // from the session date set here.
    const auto run = RunEvents(body, [](EventRun& r) { r.host.session.sessionDate = kSessionDate; });
    ASSERT_EQ(run->thrown, "");
    ASSERT_EQ(run->batch.m_Messages, std::vector<uint32_t>{0});
    CServerMessage m;
    ASSERT_TRUE(run->host.cache.Read([&](const CacheStores& stores) { return stores.messages.GetMessageAt(0, &m); }));
    EXPECT_EQ(m.flags, 1);
    EXPECT_EQ(FixedCharsView(m.from), "Adm");
    EXPECT_EQ(m.text, "Hi");
    EXPECT_EQ(m.time, 45000);
    EXPECT_EQ(m.date, kSessionDate);
    EXPECT_EQ(run->batch.m_Notices, (std::vector<CEventKindPair>{{17, 0}}));
}

TEST(ServerMessageEvent, ACutMessageFailsThePoll) {
    // 0x82 announces two more bytes and none come. The message count of 0 below shows that a
    // message is not stored before it has been read in full.
    const auto run = RunEvents({1, 0x01, 'A', 0, 0x82});
    EXPECT_EQ(run->thrown, "RQ_MAIN R_MSG: return incorrect buffer");
    EXPECT_TRUE(run->Logged("RQ_MAIN R_MSG: return incorrect buffer\n<trace>"));
    EXPECT_EQ(run->host.cache.Read([&](const CacheStores& stores) { return stores.messages.GetMessageCount(); }), 0u);
}

struct MomentCase {
    const char* name;
    int32_t wire;
    uint16_t date;
    int32_t time;
};
void PrintTo(const MomentCase& c, std::ostream* os) { *os << c.name; }

class MessageDateRule : public ::testing::TestWithParam<std::tuple<const char*, MomentCase>> {};

// A time with a date is the server's own day, whatever the machine's zone; a
// time of day belongs to the session's day.
TEST_P(MessageDateRule, GivesTheServersDay) {
    // The zone must be in force before the conversion. In EST5EDT the moment kMarch5 is 19:00 on 4
    // March, so a conversion through local time would give the wrong day; the rows expect 5 March
    // and time 0 in each zone.
    TzScope zone(std::get<0>(GetParam()));
    const MomentCase& c = std::get<1>(GetParam());
    // A value of 45000 takes the session date passed in, while kMarch5 + 84600 brings its own day
    // and leaves 84600, which is 23:30. For 86400 * 365 + 60, a minute into 1971, the date is 0
    // but the time of day, 60, is still given.
    const CMessageMoment moment = MessageMoment(c.wire, kSessionDate);
    EXPECT_EQ(moment.date, c.date);
    EXPECT_EQ(moment.time, c.time);
}

INSTANTIATE_TEST_SUITE_P(
    InlineEvents, MessageDateRule,
    ::testing::Combine(::testing::Values("UTC0", "EST5EDT", "PST8PDT", "JST-9"),
                       ::testing::Values(MomentCase{"TimeOfDay", 45000, kSessionDate, 45000},
                                         MomentCase{"Midnight", 0, kSessionDate, 0},
                                         MomentCase{"DayStart", kMarch5, PackDate(24, 3, 5), 0},
                                         MomentCase{"Morning", kMarch5 + 3600, PackDate(24, 3, 5), 3600},
                                         MomentCase{"LateEvening", kMarch5 + 84600, PackDate(24, 3, 5), 84600},
                                         // A year the packed date cannot hold has no date.
                                         MomentCase{"Before2000", 86400 * 365 + 60, 0, 60})),
    [](const auto& row) {
        std::string zone = std::get<0>(row.param);
        std::string name;
        // A gtest name may hold only letters, digits and underscores, so JST-9 becomes JST9.
        for (char ch : zone)
            if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
        return name + "_" + std::get<1>(row.param).name;
    });

struct UploadCase {
    const char* name;
    // The top bit, 32768, marks the last chunk and the rest is the length: 32778 is a last chunk
    // of 10 bytes, 10 is a chunk with more to come, and 0 is no upload at all. The byte count is a
    // field of its own so that a row can send fewer bytes than the word announces.
    uint16_t word;
    uint32_t bytes;  // sent after the word
    bool continues;
    bool overrideCleared;
    uint32_t kept;  // bytes in the batch
    const char* thrown;
};
void PrintTo(const UploadCase& c, std::ostream* os) { *os << c.name; }

class UploadEvent : public ::testing::TestWithParam<UploadCase> {};

TEST_P(UploadEvent, KeepsTheChunkAndSaysWhetherMoreFollow) {
    const UploadCase& c = GetParam();
    const Bytes body = testserver::EncodeUpload(c.word, Bytes(c.bytes, 0x5A));
    const auto run = RunEvents(body);
    EXPECT_EQ(run->thrown, c.thrown);
    // The batch keeps the whole word, top bit included, even when the chunk's bytes then turn out
    // to be cut short.
    EXPECT_EQ(run->batch.m_wUploadSize, c.word);
    EXPECT_EQ(run->flags.uploadContinues, c.continues);
    EXPECT_EQ(run->host.overrideCleared, c.overrideCleared ? 1 : 0);
    // A cut chunk leaves nothing in the batch: of the 10 bytes announced, the 5 that came are not
    // kept.
    EXPECT_EQ(run->batch.m_Upload, Bytes(c.kept, 0x5A));
}

INSTANTIATE_TEST_SUITE_P(InlineEvents, UploadEvent,
                         ::testing::Values(UploadCase{"Nothing", 0, 0, false, false, 0, ""},
                                           // An empty last chunk ends the upload too.
                                           UploadCase{"EmptyLastChunk", 32768, 0, false, true, 0, ""},
                                           UploadCase{"LastChunkOf10", 32778, 10, false, true, 10, ""},
                                           UploadCase{"ChunkOf10", 10, 10, true, false, 10, ""},
                                           UploadCase{"CutChunk", 10, 5, true, false, 0,
                                                      "RQ_MAIN R_UPLOAD Read: return incorrect buffer"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PositionChangeEvents, MarkTheClientAndCountTheChange) {
    // Client 7, kind 3 (depo), then client 7, kind 2 (money).
    const auto run = RunEvents({50, 0x70, 3, 51, 0x70, 2, 17});
    EXPECT_EQ(run->thrown, "");
    // Both events fall into the one entry of client 7, where their bits are joined, so a second
    // change does not overwrite the first.
    EXPECT_EQ(run->batch.m_ClientMarkets.at(7), 0x4u | 0x2u);
    EXPECT_EQ(run->host.cache.Read([&](const CacheStores& stores) { return stores.idCounters.GetIdCounter(7); }), 2u);
    // The changes themselves add no notice; the only one here is the marker's.
    EXPECT_EQ(run->batch.m_Notices, (std::vector<CEventKindPair>{{17, 0}}));
}

TEST(PositionChangeEvents, AMoneyChangeForAClientNotCachedIsLoggedAndSkipped) {
    // 0x91 0x02 is 9 + 2 * 16 = 41. The last field has to be consumed although the change is
    // skipped, otherwise its value 1 would be taken for the kind byte of a server message.
    const auto run = RunEvents({51, 0x91, 0x02, 1, 17});  // client 41
    EXPECT_EQ(run->thrown, "");
    EXPECT_TRUE(run->Logged("R_MONEY_CHANGE: client not found: 41, skipped.")) << run->Log();
    EXPECT_EQ(run->batch.m_Notices, (std::vector<CEventKindPair>{{17, 0}}));
}

TEST(PositionChangeEvents, ACutChangeFailsThePoll) {
    // The first reply breaks off after the client id and the second before it; both fail with the
    // label of their own event.
    EXPECT_EQ(RunEvents({50, 0x70})->thrown, "RQ_MAIN R_DEPO_CHANGE: return incorrect buffer");
    EXPECT_EQ(RunEvents({51})->thrown, "RQ_MAIN R_MONEY_CHANGE: return incorrect buffer");
}

TEST(SessionEvents, StoreTheirValuesAndNotices) {
    // Seven events back to back, so one that takes too many or too few bytes upsets those after
    // it. In 0x48 the 8 is the sign bit, which makes the value -4, and 0x51 0x01 is 5 + 1 * 16 =
    // 0x15.
    const Bytes body{22,  1,                 // supervisor
                     23,  0x51, 0x01,        // pipe status 0x15
                     24,  1,                 // overnight
                     57,  0x91, 0x02,        // expiration for client 41
                     66,  0x30, 0x48,        // currency rate 3, -4
                     79,  0x82, 0xFC, 0x0A,  // delay 45000
                     107, 0x90};             // derivatives session 9
    const auto run = RunEvents(body);
    ASSERT_EQ(run->thrown, "");
    EXPECT_EQ(run->host.cache.Read([&](const CacheStores& stores) { return stores.session.loginFlag1; }), 1);
    EXPECT_EQ(run->host.cache.Read([&](const CacheStores& stores) { return stores.session.serverRights; }), 0x15u);
    EXPECT_EQ(run->host.cache.Read([&](const CacheStores& stores) { return stores.session.loginFlag3; }), 1);
    EXPECT_EQ(run->host.session.currencyRatePair, (std::array<int32_t, 2>{3, -4}));
    EXPECT_EQ(run->host.session.serverDelay, 45000u);
    EXPECT_EQ(run->host.cache.Read([&](const CacheStores& stores) { return stores.session.fortsSession; }), 9u);
    EXPECT_EQ(run->batch.m_ClientMarkets.at(41), 1u << 4);
    // The delay and the derivatives session store their values without a notice. The expiration's
    // notice carries the client id 41, where the other four carry 0.
    EXPECT_EQ(run->batch.m_Notices, (std::vector<CEventKindPair>{{22, 0}, {23, 0}, {24, 0}, {57, 41}, {66, 0}}));
}

TEST(SessionEvents, APasswordResultCarriesItsTextOnlyInsideAWrapperThatHoldsIt) {
    // Outside a wrapper nothing tells whether a text follows, so only the result byte is read and
    // the next byte is the marker. The notice is the same as inside a wrapper, but no event is
    // queued.
    const auto outside = RunEvents({25, 3, 17});
    EXPECT_EQ(outside->batch.m_Notices, (std::vector<CEventKindPair>{{25, 3}, {17, 0}}));
    EXPECT_EQ(outside->host.cache.Read([&](const CacheStores& stores) { return stores.events.GetQueuedEventCount(); }),
              0u);

    // Event 95 wraps another event and gives its size in two bytes, high byte first. The 5 covers
    // 25, 3, 'o', 'k' and the closing zero; with 4, as in the last check, the text has no end and
    // the poll fails.
    const auto inside = RunEvents({95, 0, 5, 25, 3, 'o', 'k', 0, 17});
    EXPECT_EQ(inside->thrown, "");
    EXPECT_EQ(inside->batch.m_Notices, (std::vector<CEventKindPair>{{25, 3}, {17, 0}}));
    EXPECT_EQ(inside->host.cache.Read([&](const CacheStores& stores) { return stores.events.GetQueuedEventCount(); }),
              1u);

    EXPECT_EQ(RunEvents({95, 0, 4, 25, 3, 'o', 'k'})->thrown, "RQ_MAIN R_PWD_RESULT 2 return incorrect buffer");
}

TEST(SessionEvents, AnUnreadableDerivativesSessionIsLoggedAndTheReplyReadOn) {
    // The wrapper's size of 1 covers the kind byte 107 alone, so its value cannot be read although
    // another byte follows. Unlike a cut date or position change, this does not fail the poll, and
    // the marker after the wrapper is still reached.
    const auto run = RunEvents({95, 0, 1, 107, 17});
    EXPECT_EQ(run->thrown, "");
    EXPECT_TRUE(run->Logged("R_FORTS_SESSION: incorrect buffer\n<trace>"));
    EXPECT_EQ(run->host.cache.Read([&](const CacheStores& stores) { return stores.session.fortsSession; }), 0u);
    EXPECT_EQ(run->batch.m_Notices, (std::vector<CEventKindPair>{{17, 0}}));
}

TEST(SessionEvents, TheServersDateIsKeptAndTheSessionDateIsTodays) {
    // LastServerTime is shared by the whole process, so its value is saved here and stored back
    // before the last check, which does not change it.
    const int64_t before = LastServerTime.load();
    CSocketStream writer;
    writer.Reset(true);
    writer.WriteByte(61);
    writer.WritePacked32(kMarch5);
    writer.ResetWrite();
    const auto run = RunEvents(Bytes(writer.Body(), writer.Body() + writer.WrittenSize()));
    EXPECT_EQ(run->thrown, "");
    EXPECT_EQ(LastServerTime.load(), kMarch5);
    EXPECT_EQ(DayStart(), static_cast<uint64_t>(kMarch5));
    // The session date follows this machine's clock and not the date in the event, so the expected
    // value is worked out from the current time.
    const int64_t now = CurrentTimeAdjusted();
    EXPECT_EQ(run->host.session.sessionDate, PackedDateOf(LocalTimeRoundTrip(now).value_or(now)));
    LastServerTime.store(before);

    const auto cut = RunEvents({61});
    EXPECT_EQ(cut->thrown, "R_DATE processing failed");
    EXPECT_TRUE(cut->Logged("R_DATE: incorrect buffer\n<trace>"));
}

TEST(ReferenceEvents, AnEdpRateIsKeptWithoutASecurityUntilOneIsKnown) {
    const Bytes body{110, 'U', 'S', 'D', 0, 'S', 'B', 'E', 'R', 0, 1, 0x50, 17};
    const auto run = RunEvents(body);
    ASSERT_EQ(run->thrown, "");
    EXPECT_TRUE(run->flags.edpRateSeen);
    // The event brought "USD" and the lookup uses "usd", so the case of the code does not matter.
    const auto rate =
        run->host.cache.Read([&](const CacheStores& stores) { return stores.edpRates.GetEdpRecord("usd"); });
    ASSERT_TRUE(rate);
    EXPECT_EQ(FixedCharsView(rate->secCode), "SBER");
    EXPECT_EQ(rate->market, 1);
    EXPECT_EQ(rate->rate, 5);
    EXPECT_FALSE(rate->HasSecurity());
    // No security was put into the cache, so the rate is kept and counted as unresolved until its
    // security becomes known.
    EXPECT_EQ(
        run->host.cache.Read([&](const CacheStores& stores) { return stores.edpRates.GetUnresolvedEdpRateCount(); }),
        1u);
    EXPECT_EQ(RunEvents({110, 'U', 0, 'S', 0})->thrown, "RQ_MAIN R_EDP_RATE: incorrect buffer");
}

TEST(ReferenceEvents, AnEdpRateOfAKnownSecurityTakesItsPrimaryBoardsDecimals) {
    CSecurityData security;
    security.m_wSymbol = 31;
    security.m_byMarket = 1;
    SetFixedChars(security.m_code, "SBER");
    // The default decimals are 2 and the primary board's are 3, so the result shows which of the
    // two the rate took.
    security.m_defaultDecimals = 2;
    CPit pit;
    pit.m_BoardID = 4;
    pit.primary = 1;
    pit.decimals = 3;
    ASSERT_TRUE(security.PlacePit(pit));
    const Bytes body{110, 'U', 'S', 'D', 0, 'S', 'B', 'E', 'R', 0, 1, 0x50};
    // The callback runs before the events are read. The security has to be in the cache by then,
    // with the code and market that the event names, for the rate to be resolved at once.
    const auto run = RunEvents(body, [&](EventRun& r) {
        ASSERT_TRUE(r.host.cache.Write([&](CacheStores& s) { return PutSecurity(s, security); }));
    });
    ASSERT_EQ(run->thrown, "");
    const auto rate =
        run->host.cache.Read([&](const CacheStores& stores) { return stores.edpRates.GetEdpRecord("USD"); });
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->secid, 31);
    EXPECT_EQ(rate->decimals, 3);
    EXPECT_EQ(
        run->host.cache.Read([&](const CacheStores& stores) { return stores.edpRates.GetUnresolvedEdpRateCount(); }),
        0u);
}

// A board is stored over an empty slot or a board of the same code; an event
// without a board stores nothing.
TEST(ReferenceEvents, ABoardIsStoredOverAnEmptySlotOrTheSameCodeOnly) {
    const auto run = RunEvents(Join({BoardEvent(3, "TQBR", "First"),
                                     BoardEvent(3, "TQBR", "Renamed"),
                                     BoardEvent(kNoBoard, "NONE", "None"),
                                     {17}}));
    ASSERT_EQ(run->thrown, "");
    const std::vector<CBoard> boards = run->host.cache.Read([](const CacheStores& s) { return s.lists.Boards(); });
    // The board id is the index in the list, so storing board 3 alone makes it four long, and the
    // event without a board adds no slot.
    ASSERT_EQ(boards.size(), 4u);
    EXPECT_STREQ(boards[3].code.data(), "TQBR");
    EXPECT_STREQ(boards[3].name.data(), "Renamed");
    EXPECT_TRUE(run->Logged(" BoardsRequest: Empty data."));
    EXPECT_EQ(run->batch.m_Notices.size(), 1u);  // the marker after them was read
    EXPECT_EQ(run->unread, 0u);
    // Without a board the record's fields are stepped over all the same; one
    // cut short ends with the reply.
    const auto cut = RunEvents(Join({{52, 0xFF, 0xFF, 1}}));
    EXPECT_EQ(cut->thrown, "");
    EXPECT_TRUE(cut->Logged(" BoardsRequest: Empty data."));
}

TEST(ReferenceEvents, ABoardTheCacheRefusesOrThatIsCutShortFailsThePoll) {
    struct Case {
        Bytes second;
        const char* thrown;
    };
    const Case refused[] = {
        {BoardEvent(3, "OTHER", "Other"), "RQ_MAIN R_BOARD: return incorrect buffer"},
        {{52, 0, 4, 1}, "ReadBoards: incorrect buffer"},
    };
    // Each row first fills slot 3 with TQBR. The first second event brings another code for that
    // slot and is refused; the other breaks off inside board 4. Afterwards slot 3 still holds TQBR
    // and the list has not grown past four entries.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.thrown);
        const auto failed = RunEvents(Join({BoardEvent(3, "TQBR", "First"), c.second, {17}}));
        EXPECT_EQ(failed->thrown, c.thrown);
        EXPECT_TRUE(failed->Logged(c.thrown));
        EXPECT_STREQ(failed->host.cache.Read([](const CacheStores& s) { return s.lists.Boards(); })[3].code.data(),
                     "TQBR");
        EXPECT_EQ(failed->host.cache.Read([](const CacheStores& s) { return s.lists.Boards(); }).size(), 4u);
    }
}

const testserver::NewsHeaderEvent kHeader{12, kMarch5, "Wire", "Rates up", 0x80};

TEST(NewsEvents, AHeaderEventGoesToTheBatch) {
    // Id 12, time, "Wire", "Rates up", flags 0x80.
    const auto run = RunEvents(testserver::EncodeNewsHeader(kHeader));
    ASSERT_EQ(run->thrown, "");
    ASSERT_EQ(run->batch.m_NewsHeaders.size(), 1u);
    const CNewsHeader& h = run->batch.m_NewsHeaders[0];
    EXPECT_EQ(h.newsId, 12u);
    EXPECT_EQ(h.time, kMarch5);
    EXPECT_EQ(h.Source(), "Wire");
    EXPECT_EQ(h.title, "Rates up");
    EXPECT_TRUE(h.IsBodyPacked());
    // The id 12 and a time of 0 can be read, but the strings after them are absent.
    EXPECT_EQ(RunEvents({53, 0xC0, 0})->thrown, "RQ_MAIN R_NEWS: return incorrect buffer");
}

TEST(NewsEvents, TheUploadKindSaysWhatFollows) {
    // Kind 0: only the kind byte.
    const auto none = RunEvents({54, 0, 17});
    EXPECT_EQ(none->thrown, "");
    EXPECT_TRUE(none->batch.m_NewsHeaders.empty());
    EXPECT_TRUE(none->batch.m_NewsBodies.empty());
    EXPECT_EQ(none->batch.m_Notices.size(), 1u);

    // Kind 2, id 9, size word 0x800005 (bit 23, length 5; packed 0x53 0x00 0x00 0x08), "hello".
    const Bytes part{54, 2, 0x90, 0x53, 0x00, 0x00, 0x08, 'h', 'e', 'l', 'l', 'o'};
    // Bit 23 of the size word marks the last part and the bits below it give the length, so the
    // reader splits 0x800005 into length 5 and firstFlag 1.
    EXPECT_EQ(testserver::EncodeNewsBodyPart(9, {'h', 'e', 'l', 'l', 'o'}, testserver::kNewsLastPart), part);
    const auto body = RunEvents(part);
    ASSERT_EQ(body->thrown, "");
    ASSERT_EQ(body->batch.m_NewsBodies.size(), 1u);
    const CNewsBody& b = body->batch.m_NewsBodies[0];
    EXPECT_EQ(b.newsId, 9u);
    EXPECT_EQ(b.length, 5u);
    EXPECT_EQ(b.firstFlag, 1);
    EXPECT_EQ(b.secondFlag, 0);
    EXPECT_EQ(b.data, (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));

    // Kind 3: a header and a body part for the header's id.
    const auto both = RunEvents(testserver::EncodeNewsHeaderWithBody(kHeader, {'x'}));
    ASSERT_EQ(both->thrown, "");
    ASSERT_EQ(both->batch.m_NewsHeaders.size(), 1u);
    ASSERT_EQ(both->batch.m_NewsBodies.size(), 1u);
    EXPECT_EQ(both->batch.m_NewsBodies[0].newsId, 12u);

    // Three cuts with three labels: a part with one of its five bytes, a header that stops after
    // its id, and a body part without its size word.
    EXPECT_EQ(RunEvents({54, 2, 0x90, 0x53, 0x00, 0x00, 0x08, 'h'})->thrown,
              "RQ_MAIN R_NEWS_UPLOAD Read: return incorrect buffer");
    EXPECT_EQ(RunEvents({54, 1, 0x90})->thrown, "RQ_MAIN R_NEWS_UPLOAD HDR: return incorrect buffer");
    EXPECT_EQ(RunEvents({54, 2, 0x90})->thrown, "RQ_MAIN R_NEWS_UPLOAD: return incorrect buffer");
}

TEST(NewsEvents, ABodyInPartsArrivesPartByPartTheLastOneFlagged) {
    const Bytes text{'a', 'b', 'c', 'd', 'e'};
    // Five bytes in parts of two arrive as "ab", "cd" and "e". The reader leaves them as separate
    // entries; joining them is a step of its own, done here with Append on a copy and in order of
    // arrival.
    const auto run = RunEvents(testserver::EncodeNewsBody(4, text, 2));
    ASSERT_EQ(run->thrown, "");
    const auto& parts = run->batch.m_NewsBodies;
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].data, (Bytes{'a', 'b'}));
    EXPECT_EQ(parts[2].data, (Bytes{'e'}));
    EXPECT_EQ(parts[0].firstFlag, 0);
    EXPECT_EQ(parts[2].firstFlag, 1);
    CNewsBody joined = parts[0];
    ASSERT_TRUE(joined.Append(parts[1]));
    ASSERT_TRUE(joined.Append(parts[2]));
    EXPECT_EQ(joined.data, text);
}

TEST(NewsEvents, AnItemPastItsPartsIsLoggedAndDroppedWithoutItsBytes) {
    Bytes body;
    // The loop runs from 0 up to and including kMaxParts + 2, which with 256 parts makes 259. News
    // 5 thus goes on after the part that breaks the bound, and none of its parts is flagged as the
    // last.
    for (uint32_t i = 0; i <= CNewsBody::kMaxParts + 2; ++i) {
        const auto part = testserver::EncodeNewsBodyPart(5, {'p'}, 0);
        body.insert(body.end(), part.begin(), part.end());
    }
    const auto other = testserver::EncodeNewsBodyPart(6, {'q'}, testserver::kNewsLastPart);
    body.insert(body.end(), other.begin(), other.end());
    body.push_back(17);
    const auto run = RunEvents(body);
    ASSERT_EQ(run->thrown, "");
    // The parts of news 5 that came before the bound was reached are gone too, and only news 6
    // remains. The later parts are still read past, as the marker's notice and the unread count of
    // 0 show.
    ASSERT_EQ(run->batch.m_NewsBodies.size(), 1u);
    EXPECT_EQ(run->batch.m_NewsBodies[0].newsId, 6u);
    EXPECT_EQ(run->flags.droppedNews, std::set<uint32_t>{5});
    EXPECT_TRUE(run->Logged("R_NEWS_UPLOAD: news 5 is larger than 256 parts")) << run->Log();
    EXPECT_EQ(run->batch.m_Notices.size(), 1u);
    EXPECT_EQ(run->unread, 0u);
}

TEST(NewsEvents, PartsJoinOnlyWithinTheBoundsOfAnItem) {
    CNewsBody held;
    held.newsId = 3;
    held.length = 1;
    held.data = {'a'};
    // Starting one below the bound lets a single Append reach it, without joining hundreds of
    // parts first.
    held.parts = CNewsBody::kMaxParts - 1;
    CNewsBody next = held;
    next.parts = 1;
    ASSERT_TRUE(held.Append(next));
    EXPECT_EQ(held.parts, CNewsBody::kMaxParts);
    EXPECT_FALSE(held.Append(next));
    // A refused Append changes nothing: the two bytes joined before it are still all there is.
    EXPECT_EQ(held.data.size(), 2u);

    CNewsBody big;
    big.newsId = 3;
    // Here the bytes set the limit: the item is already at kMaxItemBytes, so even one more byte is
    // refused. Both sides have news id 3, so a differing id cannot be the cause.
    big.data.assign(CNewsBody::kMaxItemBytes, 'x');
    big.length = CNewsBody::kMaxItemBytes;
    EXPECT_FALSE(big.Append(next));
    EXPECT_EQ(big.data.size(), CNewsBody::kMaxItemBytes);
}

}  // namespace
