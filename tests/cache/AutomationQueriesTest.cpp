// The cache's copies for an automation host: new messages from a position, ids
// not seen before, and a board's values and book only when they changed.
#include "cache/queries/AutomationQueries.h"

#include <gtest/gtest.h>

#include "Securities.h"
#include "cache/securities/Security.h"
#include "cache/stores/CacheStores.h"

using namespace qxa;

namespace {

// Security 7 is on two boards of which one has a book, so the same security can be asked for with
// and without one. Security 9 gives the id lists a second entry.
void Fill(CacheStores& s) {
    test::FillLists(s);
    CSecurityData share = test::Record(7, 1, "ALFA", "Alfa", {1, 2});
    share.MutablePits()[0].boardFlags = 2;  // TQBR has a book
    PutSecurity(s, share);
    PutSecurity(s, test::Record(9, 1, "BETA"));
}

TEST(AutomationQueries, NewMessagesFromAPositionClampedToTheList) {
    CacheStores s;
    for (const char* text : {"one", "two", "three"}) {
        CServerMessage m;
        m.text = text;
        s.messages.AddMessage(m);
    }
    // The position is read and written back: -5 is raised to 0, 99 is lowered to the end, and each
    // call leaves it at the message count, 3. Passing it on unchanged returns later messages once.
    int32_t start = -5;
    EXPECT_EQ(GetNewMessages(s, start).size(), 3u);
    EXPECT_EQ(start, 3);
    EXPECT_TRUE(GetNewMessages(s, start).empty());
    start = 2;
    const auto last = GetNewMessages(s, start);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].text, "three");
    start = 99;
    EXPECT_TRUE(GetNewMessages(s, start).empty());
    EXPECT_EQ(start, 3);
}

TEST(AutomationQueries, SecurityIdsNotSeenBefore) {
    CacheStores s;
    Fill(s);
    // With true, ids already in the map are left out and the returned ones are added, so the
    // second call finds nothing. With false, the map does not limit the list.
    std::map<uint16_t, bool> seen{{9, true}};
    EXPECT_EQ(GetSecurityIdList(s, true, seen), (std::vector<uint16_t>{7}));
    EXPECT_TRUE(GetSecurityIdList(s, true, seen).empty());
    EXPECT_EQ(GetSecurityIdList(s, false, seen), (std::vector<uint16_t>{7, 9}));
}

TEST(AutomationQueries, ValuesAndBookOnlyWhenTheirVersionMoved) {
    CacheStores s;
    Fill(s);
    CSecurity& alfa = const_cast<CSecurity&>(*s.securities.Get(7));
    alfa.BoardData(1).m_values = std::vector<int32_t>(test::kColumnIds.size(), 5);
    // Writing the values does not move their version. Without this step the query would have
    // nothing new to report.
    alfa.Symbols().IncValuesVersion(1);
    SymbolValues values;
    uint32_t version = 0;
    EXPECT_EQ(GetSymbolValuesByCode(s, "TQBR", "ALFA", values, version), 1);
    EXPECT_NE(version, 0u);
    EXPECT_EQ(values.values.size(), test::kColumnIds.size());
    EXPECT_EQ(values.columns.size(), test::kColumnIds.size());
    EXPECT_EQ(values.columnIndex.at(14), 5);
    EXPECT_EQ(values.decimals[0], 2);
    SymbolValues again;
    // Here 1 means that the security and board are known. The caller has to look at the values to
    // learn whether any came.
    EXPECT_EQ(GetSymbolValuesById(s, 7, again, version, 1), 1);  // known, nothing changed
    EXPECT_TRUE(again.values.empty());
    EXPECT_EQ(GetSymbolValuesById(s, 7, again, version, 3), 0);  // no such board
    EXPECT_EQ(GetSymbolValuesByCode(s, "TQBR", "NONE", again, version), 0);

    alfa.Symbols().PutQuote({10000, 0, 3, 0}, 1);
    alfa.Symbols().IncBookVersion(1);
    std::vector<CQuoteEntry> lines;
    uint32_t bookVersion = 0;
    uint8_t decimals = 0;
    EXPECT_EQ(GetBookByCode(s, "TQBR", "ALFA", lines, bookVersion, decimals), 1);
    EXPECT_EQ(decimals, 2);
    // Unlike the values query, an unchanged book returns 0, the same result as a board without a
    // book.
    EXPECT_EQ(GetBookByCode(s, "TQBR", "ALFA", lines, bookVersion, decimals), 0);
    // Setting the version back to 0 rules out an unchanged book as the reason for the 0.
    EXPECT_EQ(GetBookByCode(s, "SMAL", "ALFA", lines, bookVersion = 0, decimals), 0);  // no book flag there
    EXPECT_EQ(UnusedCacheQuery(1, 2, 3, 4, 5, 6, 7, 8), 0);
}

}  // namespace
