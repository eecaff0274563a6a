// The record utilities: packed dates, the cross-side test, server message
// flags and comparisons, merging news parts, packet client entries and the
// matching of security-initialisation records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/FixedChars.h"
#include "model/NewsBody.h"
#include "model/PackedDate.h"
#include "model/PacketClientEntry.h"
#include "model/SecInitRecord.h"
#include "model/ServerMessage.h"
#include "model/SideLetter.h"

using namespace qxa;

namespace {

// A date packs into 16 bits as year times 512 plus month times 32 plus day: 15 x 512 + 7 x 32 + 31
// = 7935. That leaves seven bits for the year, so 127 is the largest that fits.
TEST(RecordUtilities, PackedDateBothWays) {
    EXPECT_EQ(PackDate(15, 7, 31), 7935);
    const CUnpackedDate d = UnpackDate(7935);
    EXPECT_EQ(d.year, 15u);
    EXPECT_EQ(d.month, 7u);
    EXPECT_EQ(d.day, 31u);
    const CUnpackedDate last = UnpackDate(PackDate(127, 12, 1));
    EXPECT_EQ(last.year, 127u);
    EXPECT_EQ(last.month, 12u);
    EXPECT_EQ(last.day, 1u);
}

TEST(RecordUtilities, CrossSide) {
    struct Case {
        const char* side;
        bool allowX0;
        bool cross;
    };
    // The first letter decides for B and S, so "Buy" is not a cross, but case matters and "b" is
    // one. With allowX0 the exact text "X0" is let through; "X01", "X" and an empty side still
    // count as crosses.
    const std::vector<Case> cases = {
        {"B", false, false}, {"S", true, false}, {"Buy", false, false}, {"X0", true, false}, {"X0", false, true},
        {"X01", true, true}, {"X", true, true},  {"", true, true},      {"b", false, true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsCrossSide(c.side, c.allowX0), c.cross) << c.side << " " << c.allowX0;
}

CServerMessage Message(uint8_t flags, const char* from, uint16_t date, int32_t time, const char* text) {
    CServerMessage m;
    m.flags = flags;
    SetFixedChars(m.from, from);
    m.date = date;
    m.time = time;
    m.text = text;
    return m;
}

TEST(RecordUtilities, ServerMessageFlagsAndComparisons) {
    struct FlagCase {
        uint8_t flags;
        bool urgent, flag8, both;
    };
    // Either bit 1 or bit 8 makes a message urgent, and 9, having both, answers yes to all three
    // questions. 6 sets neither of them.
    for (const FlagCase& c : std::vector<FlagCase>{{0, false, false, false},
                                                   {1, true, false, false},
                                                   {8, true, true, false},
                                                   {9, true, true, true},
                                                   {6, false, false, false}}) {
        const CServerMessage m = Message(c.flags, "", 0, 0, "");
        EXPECT_EQ(m.IsUrgent(), c.urgent) << int(c.flags);
        EXPECT_EQ(m.HasFlag8(), c.flag8) << int(c.flags);
        EXPECT_EQ(m.HasBothFlags(), c.both) << int(c.flags);
    }
    // The copy is changed one field at a time. A new time breaks IsSame but not IsSameText.
    // IsEarlier looks at the date before the time: date 99 with time 51 is earlier than date 100
    // with time 50.
    const CServerMessage a = Message(1, "broker", 100, 50, "hello");
    CServerMessage b = a;
    EXPECT_TRUE(CServerMessage::IsSame(a, b));
    b.time = 51;
    EXPECT_FALSE(CServerMessage::IsSame(a, b));
    EXPECT_TRUE(CServerMessage::IsSameText(a, b));
    EXPECT_TRUE(CServerMessage::IsEarlier(a, b));
    EXPECT_FALSE(CServerMessage::IsEarlier(b, a));
    b.date = 99;
    EXPECT_TRUE(CServerMessage::IsEarlier(b, a));
    b.text = "other";
    EXPECT_FALSE(CServerMessage::IsSameText(a, b));
    const CServerMessage fresh;
    EXPECT_EQ(fresh.flags, 0);
    EXPECT_EQ(fresh.from[0], 0);
    EXPECT_TRUE(fresh.text.empty());
}

// Builds one part of a news body. The length is set to the number of bytes given, and the flags
// keep their defaults, which leaves the part open for more.
CNewsBody Part(uint32_t id, std::string bytes) {
    CNewsBody part;
    part.newsId = id;
    part.length = static_cast<uint32_t>(bytes.size());
    part.data.assign(bytes.begin(), bytes.end());
    return part;
}

// Append refuses an empty part and a part with another news id, and leaves the body unchanged. On
// success it joins the bytes, adds the lengths (3 + 3 = 6) and takes over the part's first flag,
// after which nothing more can be added.
TEST(RecordUtilities, NewsPartsMergeOnlyIntoAnOpenBodyOfTheSameNews) {
    CNewsBody body = Part(5, "abc");
    EXPECT_FALSE(body.Append(Part(5, "")));
    EXPECT_FALSE(body.Append(Part(6, "def")));
    EXPECT_EQ(std::string(body.data.begin(), body.data.end()), "abc");
    EXPECT_EQ(body.length, 3u);

    CNewsBody last = Part(5, "def");
    last.firstFlag = 1;
    ASSERT_TRUE(body.Append(last));
    EXPECT_EQ(std::string(body.data.begin(), body.data.end()), "abcdef");
    EXPECT_EQ(body.length, 6u);
    EXPECT_EQ(body.firstFlag, 1);
    EXPECT_FALSE(body.Append(Part(5, "ghi")));  // closed by the flag
    EXPECT_EQ(body.length, 6u);

    // Alloc sizes the data from the length field, so the length has to be set first; with length 0
    // it reports false.
    CNewsBody empty;
    EXPECT_FALSE(empty.Alloc(false));
    empty.length = 4;
    EXPECT_TRUE(empty.Alloc(false));
    EXPECT_EQ(empty.data.size(), 4u);
}

TEST(RecordUtilities, PacketClientEntryStartsWithUnitFactors) {
    CPacketClientEntry entry;
    // A value left from earlier use shows that Init resets the entry as well as setting the client
    // id. The first two factors and the inverse rate start at 1, the other two factors at 0.
    entry.money = 5;
    entry.Init(42);
    EXPECT_EQ(entry.clientId, 42u);
    EXPECT_EQ(entry.money, 0);
    EXPECT_EQ(entry.factors, (std::array<double, 4>{1.0, 1.0, 0.0, 0.0}));
    EXPECT_EQ(entry.inverseRate, 1.0);
}

// Records built here share request kind 110, so a mismatch in the tests below comes from the codes
// or the kind letter unless a test changes the request kind itself.
CSecInitRecord Init(char kind, const char* code1, const char* code2, const char* text3 = "") {
    CSecInitRecord r;
    r.kindChar = kind;
    r.requestKind = 110;
    SetFixedChars(r.code1, code1);
    SetFixedChars(r.code2, code2);
    SetFixedChars(r.text3, text3);
    return r;
}

// The record Matches is called on is the stored pattern: "*" or an empty code in it accepts
// whatever code arrives in that position. Both positions have to agree, so "*" with "TQBR" takes
// GAZP/TQBR but not GAZP/SMAL.
TEST(RecordUtilities, SecInitRecordsMatchWithWildcards) {
    struct Case {
        const char* stored1;
        const char* stored2;
        const char* got1;
        const char* got2;
        bool match;
    };
    const std::vector<Case> cases = {
        {"SBER", "*", "SBER", "TQBR", true},    {"SBER", "*", "GAZP", "TQBR", false},
        {"SBER", "", "SBER", "ANY", true},      {"*", "TQBR", "GAZP", "TQBR", true},
        {"", "TQBR", "GAZP", "TQBR", true},     {"*", "TQBR", "GAZP", "SMAL", false},
        {"SBER", "TQBR", "SBER", "TQBR", true}, {"SBER", "TQBR", "SBER", "SMAL", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Init('A', c.stored1, c.stored2).Matches(Init('A', c.got1, c.got2)), c.match)
            << c.stored1 << "/" << c.stored2 << " vs " << c.got1 << "/" << c.got2;
    // A wildcard covers the code but not the kind letter, which must be equal.
    EXPECT_FALSE(Init('A', "SBER", "*").Matches(Init('B', "SBER", "TQBR")));
    // Both codes are equal here, so the different request kind, 109 against 110, is what prevents
    // the match.
    CSecInitRecord verify = Init('A', "SBER", "TQBR");
    verify.requestKind = 109;
    EXPECT_FALSE(Init('A', "SBER", "TQBR").Matches(verify));
}

TEST(RecordUtilities, SecInitRecordAssignKeepsTheOwnerAndMarksTexts) {
    const CSecInitRecord plain = Init('A', "SBER", "TQBR");
    // The owner comes from the constructor's second argument, while the codes come from the record
    // pointed to.
    CSecInitRecord stored(&plain, 77);
    EXPECT_EQ(stored.owner, 77u);
    EXPECT_FALSE(stored.IsMarked());
    EXPECT_EQ(FixedCharsView(stored.code2), "TQBR");

    CSecInitRecord withText = Init('A', "SBER", "SMAL", "note");
    // The incoming record gets an owner of its own to show that Assign keeps 77 and does not take
    // over 5. Its non-empty third text is what sets the mark.
    withText.owner = 5;
    stored.Assign(withText);
    EXPECT_TRUE(stored.IsMarked());
    EXPECT_EQ(stored.owner, 77u);
    stored.Assign(plain);  // the mark stays
    EXPECT_TRUE(stored.IsMarked());

    // A null source is allowed and gives a blank record that still has its owner.
    const CSecInitRecord blank(nullptr, 3);
    EXPECT_EQ(blank.owner, 3u);
    EXPECT_EQ(blank.state, 0);
    EXPECT_EQ(blank.code1[0], 0);
}

}  // namespace
