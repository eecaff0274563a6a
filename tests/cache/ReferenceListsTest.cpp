// The cache's reference lists: slots by id, the empty slots, updates of R_BOARD,
// candle kinds and their arithmetic, the column index, the settlement codes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "cache/stores/TSCache.h"
#include "common/CurrencyDict.h"
#include "common/Log.h"
#include "support/LogFiles.h"
#include "support/TempDir.h"

using namespace qxa;

namespace {

// Zeroes the whole field and then copies at most N - 1 characters, so the text stays terminated
// and no bytes of a longer earlier text remain behind it.
template <size_t N>
void SetText(std::array<char, N>& field, const char* text) {
    field.fill(0);
    std::strncpy(field.data(), text, N - 1);
}

// The key column of 4 differs from the 255 of an empty slot, so a filled market can be told from a
// gap. A currency of 0 means none.
CMarket Market(uint8_t id, const char* name, uint8_t currency = 0) {
    CMarket m;
    m.id = id;
    SetText(m.code, name);
    SetText(m.name, name);
    m.keyColumn = 4;
    m.currency = currency;
    return m;
}

CBoard Board(uint16_t id, const char* code, const char* name = "board") {
    CBoard b;
    b.id = id;
    SetText(b.code, code);
    SetText(b.name, name);
    b.flag = 7;
    return b;
}

CBoardType BoardType(uint8_t id, const char* name) {
    CBoardType t;
    t.id = id;
    SetText(t.name, name);
    return t;
}

// Period and shift are in seconds, as the alignment cases below show with a day of 86400.
CCandleKind Kind(uint8_t id, int32_t period, int32_t shift = 0) {
    CCandleKind k;
    k.id = id;
    k.period = period;
    k.shift = shift;
    return k;
}

CSymbolColumn Column(uint8_t id) {
    CSymbolColumn c;
    c.id = id;
    return c;
}

// Look-ups in empty lists must answer with their "none" value and not read a slot: false, empty
// text, kNoBoard, 0 or -1. A null output pointer is allowed when only presence is asked.
TEST(ReferenceLists, AFreshCacheFindsNothing) {
    CacheStores c;
    EXPECT_FALSE(c.lists.GetMarket(0, nullptr));
    EXPECT_FALSE(c.lists.GetMarket(255, nullptr));
    EXPECT_TRUE(c.lists.Markets().empty());
    EXPECT_TRUE(c.lists.Boards().empty());
    EXPECT_EQ(c.lists.GetBoardCode(65535), "");
    EXPECT_EQ(c.lists.FindBoardByCode(""), kNoBoard);
    EXPECT_EQ(c.lists.GetSecTypeFlagById(0), 0);
    EXPECT_EQ(c.lists.FindCandleKind(0), -1);
    EXPECT_EQ(c.lists.GetSymbolColumnCount(true), 0);
    EXPECT_EQ(c.lists.GetSymbolColumnCount(false), 0);
    EXPECT_EQ(c.lists.GetSymbolColumnIndex(4), -1);
}

// A record sits at the position of its id, so the list is one longer than the highest id: ids 0, 1
// and 5 make six slots, with 2 to 4 as gaps.
TEST(ReferenceLists, MarketsGrowWithEmptySlotsAndKeepMarketZero) {
    CacheStores c;
    c.lists.PutMarket(Market(0, "zero"));
    c.lists.PutMarket(Market(1, "one"));
    c.lists.PutMarket(Market(5, "five"));

    const std::vector<CMarket> markets = c.lists.Markets();
    ASSERT_EQ(markets.size(), 6u);
    EXPECT_STREQ(markets[0].name.data(), "zero");  // not overwritten when the list grew
    for (int gap = 2; gap <= 4; ++gap) {
        EXPECT_EQ(markets[gap].id, kNoMarket) << gap;
        EXPECT_EQ(markets[gap].keyColumn, 255) << gap;
    }
    CMarket out;
    ASSERT_TRUE(c.lists.GetMarket(0, &out));
    EXPECT_STREQ(out.name.data(), "zero");
    ASSERT_TRUE(c.lists.GetMarket(5, &out));
    EXPECT_STREQ(out.name.data(), "five");
    // Id 3 is inside the list but its slot is empty, so being in range is not enough to be found.
    EXPECT_FALSE(c.lists.GetMarket(3, &out));
}

// Empty slots carry a "none" id instead of 0. With an id of 0, the unfilled slot 0 would pass for
// a real record 0.
TEST(ReferenceLists, AnEmptySlotIsNeverFoundAsRecordZero) {
    CacheStores c;
    c.lists.PutMarket(Market(5, "five"));
    const std::vector<CMarket> markets = c.lists.Markets();
    ASSERT_EQ(markets.size(), 6u);
    EXPECT_EQ(markets[0].id, kNoMarket);  // the empty market of slot 0
    EXPECT_FALSE(c.lists.GetMarket(0, nullptr));

    CSecType type;
    type.id = 3;
    type.flag = -2;
    // The value 3 has its two lowest bits set, which is why both bit look-ups below answer true.
    type.lastByte = 3;
    c.lists.PutSecType(type);
    EXPECT_EQ(c.lists.GetSecTypeFlagById(3), -2);
    EXPECT_TRUE(c.lists.GetSecTypeBit1ById(3));
    EXPECT_TRUE(c.lists.GetSecTypeBit2ById(3));
    EXPECT_EQ(c.lists.SecTypes()[0].id, kNoSecType);
    EXPECT_EQ(c.lists.GetSecTypeFlagById(0), 0);
    EXPECT_FALSE(c.lists.GetSecTypeBit1ById(0));
}

TEST(ReferenceLists, AMarketWithACurrencyTheDictionaryLacksIsKeptWithoutOne) {
    testsupport::TempDir dir;
    xclog::InitLogSinks(dir.path().string(), 3);
    CacheStores c;
    // The dictionary is shared and not part of the stores: clearing a temporary CTSCache resets it
    // for the separate stores c too. This comes before the markets are put, because PutMarket
    // checks their currency against it.
    CTSCache(nullptr).Clear(true);  // a fresh currency dictionary
    c.lists.PutMarket(Market(1, "known", 2));
    c.lists.PutMarket(Market(2, "unknown", 9));
    // The sinks are removed before the log is read and before the temporary directory goes.
    xclog::RemoveAllSinks();

    CMarket out;
    ASSERT_TRUE(c.lists.GetMarket(1, &out));
    EXPECT_EQ(out.currency, 2);
    ASSERT_TRUE(c.lists.GetMarket(2, &out));
    EXPECT_STREQ(out.name.data(), "unknown");
    // Only the currency is dropped, to 0. The market itself and its name are kept, and the log
    // names both numbers.
    EXPECT_EQ(out.currency, 0);
    const std::string log = testsupport::ReadRaw(testsupport::DspLog(dir.path()));
    EXPECT_NE(log.find("Market 2 names currency 9"), std::string::npos) << log;
    EXPECT_EQ(log.find("Market 1 "), std::string::npos) << log;
}

TEST(ReferenceLists, BoardsByIdAndCode) {
    CacheStores c;
    c.lists.PutBoard(Board(3, "TQBR", "shares"));
    c.lists.PutBoard(Board(1, "EQOB"));
    // The highest id is 3, so there are four slots, of which 0 and 2 are empty, whatever the order
    // of the puts.
    EXPECT_EQ(c.lists.Boards().size(), 4u);
    EXPECT_EQ(c.lists.Boards()[0].id, kNoBoard);
    EXPECT_EQ(c.lists.GetBoardCode(3), "TQBR");
    EXPECT_EQ(c.lists.GetBoardName(3), "shares");
    EXPECT_EQ(c.lists.GetBoardFlag(3), 7);
    EXPECT_EQ(c.lists.GetBoardCode(4), "");
    EXPECT_EQ(c.lists.GetBoardName(65535), "");
    EXPECT_EQ(c.lists.GetBoardFlag(100), 0);
    EXPECT_EQ(c.lists.FindBoardByCode("TQBR"), 3);
    EXPECT_EQ(c.lists.FindBoardByCode("EQOB"), 1);
    // The whole code must match; the beginning of TQBR is not enough.
    EXPECT_EQ(c.lists.FindBoardByCode("TQB"), kNoBoard);
    EXPECT_EQ(c.lists.FindBoardByCode(""), kNoBoard);  // an empty slot is no board
    EXPECT_EQ(c.lists.FindBoardByCode(nullptr), kNoBoard);

    // The name is cut to 30 characters to fit its field. The call on board 9 fails because a
    // rename neither adds a board nor lengthens the list.
    EXPECT_TRUE(c.lists.SetBoardName(3, "a name longer than thirty characters in all"));
    EXPECT_EQ(c.lists.GetBoardName(3), "a name longer than thirty char");
    EXPECT_FALSE(c.lists.SetBoardName(9, "x"));
}

// A slot may be updated when it is empty, new or already held by the same code. Another code is
// refused, so a board id cannot silently change its meaning.
TEST(ReferenceLists, UpdateBoardRefusesASlotHeldByAnotherCode) {
    struct Case {
        const char* what;
        uint16_t id;
        const char* code;
        bool stored;
    } cases[] = {
        {"same code, new name", 3, "TQBR", true},
        {"other code", 3, "SMAL", false},
        {"empty slot inside the list", 2, "SMAL", true},
        {"beyond the end", 70, "FAR", true},
    };
    // Each case starts from fresh stores holding only board 3, so no update affects the next case.
    // The refused one also targets slot 3, which is why its name must still read "old" there.
    for (const Case& k : cases) {
        CacheStores c;
        c.lists.PutBoard(Board(3, "TQBR", "old"));
        EXPECT_EQ(c.lists.UpdateBoard(Board(k.id, k.code, "new")), k.stored) << k.what;
        EXPECT_EQ(c.lists.GetBoardName(k.id), k.stored ? "new" : "old") << k.what;
        EXPECT_EQ(c.lists.GetBoardCode(3), "TQBR") << k.what;
    }
}

// Board types follow the same rule as boards, but have no code, so the name decides whether the
// slot's holder is the same.
TEST(ReferenceLists, UpdateBoardTypeRefusesASlotHeldByAnotherName) {
    CacheStores c;
    c.lists.PutBoardType(BoardType(2, "Main"));
    EXPECT_FALSE(c.lists.UpdateBoardType(BoardType(2, "Other")));
    EXPECT_STREQ(c.lists.BoardTypes()[2].name.data(), "Main");
    EXPECT_TRUE(c.lists.UpdateBoardType(BoardType(2, "Main")));
    EXPECT_TRUE(c.lists.UpdateBoardType(BoardType(0, "Into the empty slot")));  // slot 0 was an empty record
    EXPECT_STREQ(c.lists.BoardTypes()[0].name.data(), "Into the empty slot");
    EXPECT_TRUE(c.lists.UpdateBoardType(BoardType(9, "Far")));
    EXPECT_EQ(c.lists.BoardTypes().size(), 10u);
}

// The list is ordered by period and not by id, and a repeated id adds an entry instead of
// replacing the first. FindCandleKind gives a position in that order: id 2 is at positions 1 and
// 2, and the later entry, at 2, supplies the period 900 and the shift 30.
TEST(ReferenceLists, CandleKindsAreSortedAndTheLaterDuplicateCounts) {
    CacheStores c;
    c.lists.PutCandleKind(Kind(3, 3600));
    c.lists.PutCandleKind(Kind(1, 60));
    c.lists.PutCandleKind(Kind(2, 300, 0));
    c.lists.PutCandleKind(Kind(2, 900, 30));
    const std::vector<CCandleKind> kinds = c.lists.CandleKinds();
    ASSERT_EQ(kinds.size(), 4u);
    EXPECT_EQ(kinds[0].period, 60);
    EXPECT_EQ(kinds[1].period, 300);
    EXPECT_EQ(kinds[2].period, 900);
    EXPECT_EQ(kinds[3].period, 3600);
    EXPECT_EQ(c.lists.FindCandleKind(2), 2);
    EXPECT_EQ(c.lists.GetCandlePeriod(2), 900);
    EXPECT_EQ(c.lists.GetCandleShift(2), 30);
    EXPECT_EQ(c.lists.FindCandleKind(9), -1);
    EXPECT_EQ(c.lists.GetCandlePeriod(9), 0);
    EXPECT_EQ(c.lists.GetCandleShift(9), 0);
}

// A server decides how many kinds it sends and in what order: each goes in at
// its place by a search, never by sorting the list again. A sort per kind took
// minutes for this many; the limit is far above what a search takes.
TEST(ReferenceLists, ManyCandleKindsInFallingOrderGoInQuickly) {
    constexpr int32_t kKinds = 130000;
    CacheStores c;
    const auto start = std::chrono::steady_clock::now();
    // Periods arrive falling, so a new kind mostly belongs at the front of the list. Halving makes
    // neighbours share a period: 251 and 250 both give 125, with ids 1 and 0 in order of arrival.
    for (int32_t period = kKinds; period > 0; --period) c.lists.PutCandleKind(Kind(uint8_t(period % 250), period / 2));
    // The time is taken before the list is copied and checked, so it covers the insertions alone.
    const auto took = std::chrono::steady_clock::now() - start;
    const std::vector<CCandleKind> kinds = c.lists.CandleKinds();
    ASSERT_EQ(kinds.size(), size_t(kKinds));
    for (size_t i = 1; i < kinds.size(); ++i) {
        ASSERT_LE(kinds[i - 1].period, kinds[i].period) << i;
        // Kinds of one period stay in the order they came.
        if (kinds[i - 1].period == kinds[i].period) {
            // Ids fall by one from each kind to the next, so of two with equal periods the earlier
            // has the higher id. Finding them the other way round would mean a later kind was
            // placed before an equal one.
            ASSERT_EQ(kinds[i - 1].id, (kinds[i].id + 1) % 250) << i;
        }
    }
    EXPECT_LT(took, std::chrono::seconds(30));
}

// The start is the time less the remainder of (time + shift) by the period. For 100000 with a
// period of 86400 and a shift of 10800, the remainder of 110800 is 24400, which gives 75600. For
// -100 with a period of 300 the remainder is -100, so the start becomes 0, later than the time
// itself.
TEST(ReferenceLists, AlignToCandle) {
    CacheStores c;
    c.lists.PutCandleKind(Kind(1, 300));
    c.lists.PutCandleKind(Kind(2, 86400, 10800));
    c.lists.PutCandleKind(Kind(3, 0));
    struct Case {
        int64_t t;
        uint8_t id;
        int64_t start;
    } cases[] = {
        {1000, 1, 900},     {900, 1, 900},
        {100000, 2, 75600}, {-100, 1, 0},  // a negative remainder: the start is not below the time
        {1000, 3, 1000},                   // a period of 0 leaves the time as it is
        {1000, 9, 0},                      // an unknown kind
    };
    for (const Case& k : cases) EXPECT_EQ(c.lists.AlignToCandle(k.t, k.id), k.start) << k.t << " kind " << int(k.id);
}

// Two counts are kept: 7 for the columns stored and 4 for those indexed, whose ids go up to 240.
// The second column 4 takes index 3, yet a look-up of id 4 still gives 0.
TEST(ReferenceLists, ColumnsFromId241AreKeptButNotIndexed) {
    CacheStores c;
    for (uint8_t id : {254, 241, 252}) c.lists.PutSymbolColumn(Column(id));
    for (uint8_t id : {4, 30, 240, 4}) c.lists.PutSymbolColumn(Column(id));
    EXPECT_EQ(c.lists.GetSymbolColumnCount(false), 7);
    EXPECT_EQ(c.lists.GetSymbolColumnCount(true), 4);  // the repeated id takes a slot too
    EXPECT_EQ(c.lists.GetSymbolColumnIndex(4), 0);     // and keeps its first index
    EXPECT_EQ(c.lists.GetSymbolColumnIndex(30), 1);
    EXPECT_EQ(c.lists.GetSymbolColumnIndex(240), 2);
    EXPECT_EQ(c.lists.GetSymbolColumnIndex(254), -1);
    EXPECT_EQ(c.lists.GetSymbolColumnIndex(241), -1);
    // Columns stay in order of arrival, and the ones without an index take their place in that
    // list as well.
    EXPECT_EQ(c.lists.SymbolColumns()[0].id, 254);
}

// Y with a digit from 0 to 3 gives that digit plus 2, so Y1 is 3. Y alone or with another
// character such as X gives 5, the same as Y3. The other codes must match in full and in upper
// case, and anything else, null included, gives -1.
TEST(ReferenceLists, ParseSettleCode) {
    struct Case {
        const char* code;
        int32_t value;
    } cases[] = {
        {"Y0", 2}, {"T0", 1}, {"Y1", 3},  {"Y2", 4},  {"Y3", 5}, {"Y", 5},   {"YX", 5},     {"C", 0},
        {"R", 6},  {"W", 7},  {"T1", -1}, {"C0", -1}, {"", -1},  {"y0", -1}, {nullptr, -1},
    };
    for (const Case& k : cases) EXPECT_EQ(ParseSettleCode(k.code), k.value) << (k.code ? k.code : "null");
}

// Puts a record in each list first, so an empty list afterwards is the work of Clear.
TEST(ReferenceLists, ClearEmptiesEveryList) {
    CacheStores c;
    c.lists.PutMarket(Market(1, "one"));
    c.lists.PutBoard(Board(1, "B"));
    c.lists.PutBoardType(BoardType(1, "T"));
    CSecType type;
    type.id = 1;
    c.lists.PutSecType(type);
    c.lists.PutCandleKind(Kind(1, 60));
    c.lists.PutSymbolColumn(Column(4));
    c.lists.PutSettleCode(CSettleCodeRecord{});
    c.Clear();
    EXPECT_TRUE(c.lists.Markets().empty());
    EXPECT_TRUE(c.lists.Boards().empty());
    EXPECT_TRUE(c.lists.BoardTypes().empty());
    EXPECT_TRUE(c.lists.SecTypes().empty());
    EXPECT_TRUE(c.lists.CandleKinds().empty());
    EXPECT_TRUE(c.lists.SymbolColumns().empty());
    // The column count and index are kept apart from the column list. If Clear left them, id 4
    // would still give index 0 into an empty list.
    EXPECT_EQ(c.lists.GetSymbolColumnCount(true), 0);
    EXPECT_EQ(c.lists.GetSymbolColumnIndex(4), -1);
    EXPECT_EQ(c.lists.SettleCodeCount(), 0u);
}

}  // namespace
