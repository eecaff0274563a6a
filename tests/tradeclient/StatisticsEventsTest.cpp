// Statistics lines (event 6) and security parameters (event 94) through the
// event loop into the cache and the poll's batch.
#include <gtest/gtest.h>

#include <vector>

#include "tradeclient/MarketEventBytes.h"

using namespace qxa;
using namespace mdtest;

namespace {

// A statistics line: the mask's set bits in ascending order, one value each.
Bytes StatLine(uint16_t secid, uint16_t board, std::initializer_list<std::pair<uint8_t, int32_t>> values) {
    // The caller must list ids in ascending order and without repeats: the mask forgets the order,
    // while the values are appended as listed. {{1, 10}, {6, 5}} gives mask 0x42 and the values
    // 10, 5; listed the other way round, the mask would be the same and parameter 1 would get 5.
    uint64_t mask = 0;
    Bytes tail;
    for (const auto& [id, value] : values) {
        // The one is 64 bits wide because ids reach 63; shifting a plain int that far is
        // undefined.
        mask |= uint64_t{1} << id;
        tail = J({tail, P(value)});
    }
    return J({{6}, W(secid), W(board), P64(static_cast<int64_t>(mask)), tail});
}

// Builds a full row by parameter id. Columns not named hold kNoValue, so comparing whole rows also
// shows that no other column was written.
std::vector<int32_t> Row(std::initializer_list<std::pair<uint8_t, int32_t>> values) {
    std::vector<int32_t> row(test::kColumnIds.size(), kNoValue);
    for (const auto& [id, value] : values) row[Column(id)] = value;
    return row;
}

// Copies the values out inside the read, so the result can be compared after the read has ended.
std::vector<int32_t> CacheValues(const evtest::EventRun& r, uint16_t secid, uint16_t board) {
    return r.host.cache.Read([&](const CacheStores& s) {
        std::vector<int32_t> out;
        s.securities.GetColumnValues(secid, board, out);
        return out;
    });
}
// The reference leads into the run's batch, so the run must outlive it. A security missing from
// the batch makes at() throw, and the board's values are dereferenced unchecked, so ask only for a
// board the poll has recorded.
const std::vector<int32_t>& CopyValues(const evtest::EventRun& r, uint16_t secid, uint16_t board) {
    return *r.batch.m_MarketData.at(secid).GetColumnValues(board);
}

struct StatCase {
    const char* name;
    std::vector<Bytes> events;
    std::vector<int32_t> copy;  // the poll's values of the share's board 1
    // Must not be null: its first character is read to decide whether the log is checked at all.
    const char* logged;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StatCase. Failures then show the case's name instead of a dump of its bytes.
void PrintTo(const StatCase& c, std::ostream* os) { *os << c.name; }
class StatColumns : public ::testing::TestWithParam<StatCase> {};

// Every case ends with a marker, so a value left unread would be taken as the next code.
TEST_P(StatColumns, EachValueGoesToItsParametersColumn) {
    const StatCase& c = GetParam();
    Bytes body;
    for (const Bytes& e : c.events) body = J({body, e});
    const auto r = RunMarket(J({body, {17}}));
    // Stops the test here, since after a failed poll CopyValues could throw on a missing entry and
    // hide the real cause.
    ASSERT_EQ(r->thrown, "") << r->Log();
    EXPECT_EQ(CopyValues(*r, kShare, 1), c.copy);
    EXPECT_EQ(r->batch.m_Notices.size(), 1u);
    if (*c.logged) {
        EXPECT_TRUE(r->Logged(c.logged)) << r->Log();
    }
}

// With mask 0 the batch still gets a row for the board, with every column at kNoValue. In the last
// case parameter 6 goes from 5 to 7, while parameter 1 keeps the 10 of the first line, so a later
// line replaces only what it carries.
INSTANTIATE_TEST_SUITE_P(StatLines, StatColumns,
                         ::testing::Values(StatCase{"ThreeColumns",
                                                    {StatLine(kShare, 1, {{1, 10}, {5, -20}, {14, 300}})},
                                                    Row({{1, 10}, {5, -20}, {14, 300}}),
                                                    ""},
                                           StatCase{"MaskZeroReadsNothing", {StatLine(kShare, 1, {})}, Row({}), ""},
                                           // A parameter without a column: its value is read past and dropped.
                                           StatCase{"IdWithoutAColumn",
                                                    {StatLine(kShare, 1, {{3, 77}, {4, 8}})},
                                                    Row({{4, 8}}),
                                                    "STATLINE: no column for parameter 3, value dropped"},
                                           // Bits past the column count still carry a value each.
                                           StatCase{"BitsAboveTheColumnCount",
                                                    {StatLine(kShare, 1, {{3, 1}, {40, 2}, {63, 3}})},
                                                    Row({}),
                                                    "STATLINE: no column for parameter 3 40 63, value dropped"},
                                           StatCase{"TwoLinesOfAPollAddUp",
                                                    {StatLine(kShare, 1, {{1, 10}, {6, 5}}),
                                                     StatLine(kShare, 1, {{6, 7}, {7, 9}})},
                                                    Row({{1, 10}, {6, 7}, {7, 9}}),
                                                    ""}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(StatLines, TheCacheTakesTheValuesAndTheKeyColumnsDirection) {
    const auto r = RunMarket(J({StatLine(kShare, 1, {{14, 100}}), StatLine(kShare, 1, {{14, 120}, {15, 20}})}));
    ASSERT_EQ(r->thrown, "") << r->Log();
    EXPECT_EQ(CacheValues(*r, kShare, 1), Row({{14, 120}, {15, 20}}));
    // Parameter 14 goes up from 100 to 120 between the two lines.
    EXPECT_EQ(r->batch.m_MarketData.at(kShare).GetStatResult(1), 1);
    const auto versions = r->host.cache.Read([](const CacheStores& s) {
        return std::make_pair(s.securities.GetValuesVersion(kShare, 1), s.securities.Get(kShare)->m_prevClose);
    });
    // Two lines with three values between them leave version 2: it counts lines, not values.
    EXPECT_EQ(versions.first, 2u);
    EXPECT_EQ(versions.second, 100);  // 120 less the change of 20
}

TEST(StatLines, ASecurityNotHeldIsRecordedInThePollOnly) {
    const auto r = RunMarket(StatLine(kUnknown, 1, {{1, 5}}));
    ASSERT_EQ(r->thrown, "");
    EXPECT_EQ(CopyValues(*r, kUnknown, 1), Row({{1, 5}}));
    // The result stays 0 here, although a value was recorded.
    EXPECT_EQ(r->batch.m_MarketData.at(kUnknown).GetStatResult(1), 0);
}

// The reserved id resolves to board 1 of the share in the cache. The batch has an entry for the
// security, or at() would throw, but no board in it.
TEST(StatLines, TheBoardOfAReservedIdServesTheCacheOnly) {
    const auto r = RunMarket(StatLine(kShare, kBoardPrimary, {{1, 5}}));
    ASSERT_EQ(r->thrown, "");
    EXPECT_EQ(r->batch.m_MarketData.at(kShare).Size(), 0u);
    EXPECT_EQ(CacheValues(*r, kShare, 1), Row({{1, 5}}));
}

TEST(StatLines, ABuyDepositAloneLeavesTheSellDeposit) {
    // Only bit 54 is set. The sell deposit is seeded with 900 so that a value left alone can be
    // told from one that was reset.
    const auto r = RunMarket(StatLine(kFuture, 4, {{54, 1500}}),
                             [](CacheStores& s) { s.securities.Get(kFuture)->m_futSellDeposit = 900; });
    ASSERT_EQ(r->thrown, "");
    const auto deposits = r->host.cache.Read([](const CacheStores& s) {
        const CSecurity* f = s.securities.Get(kFuture);
        return std::make_pair(f->m_futBuyDeposit, f->m_futSellDeposit);
    });
    EXPECT_EQ(deposits, std::make_pair(int64_t{1500}, int64_t{900}));
}

// The first body ends inside the board. The other two have mask 6, bits 1 and 2, which calls for
// two values: one body brings none, the other only the first.
TEST(StatLines, AShortFieldFailsThePoll) {
    for (const Bytes& body :
         {Bytes{6, 0, 1, 0}, J({{6}, W(kShare), W(1), P64(6)}), J({{6}, W(kShare), W(1), P64(6), P(1)})}) {
        const auto r = RunMarket(body);
        EXPECT_EQ(r->thrown, "STATLINE: incorrect buffer");
        EXPECT_TRUE(r->Logged("CTSClient::ReadOneStatLine exception."));
    }
}

// R_SEC_PARAM: the fields of each set bit of the mask, in bit order.
Bytes SecParam(uint16_t secid, uint64_t mask, const Bytes& fields = {}) {
    // Unlike a statistics line, this event is framed with its size. The reader can thus tell where
    // it ends, which the optional later groups and the skipping of a security not held both depend
    // on.
    return Sized(94, J({W(secid), P64(static_cast<int64_t>(mask)), fields}));
}

TEST(SecParams, EachMaskBitGoesToItsField) {
    // Eight bits, nine fields: bit 0x8 carries both a board, 4, and its point cost, 2.5. The bits
    // before and after it carry one field each.
    const Bytes fields = J({P(1100), P(1200), P(1300), W(4), D(2.5), P(900), P(1900), P(1500), W(9500)});
    const auto r = RunMarket(J({SecParam(kFuture, 0xFF, fields), {17}}));
    ASSERT_EQ(r->thrown, "") << r->Log();
    const auto f = r->host.cache.Read([](const CacheStores& s) { return CSecurityData(*s.securities.Get(kFuture)); });
    EXPECT_EQ(f.m_futBuyDeposit, 1100);
    EXPECT_EQ(f.m_futSellDeposit, 1200);
    EXPECT_EQ(f.m_optBuyerDeposit, 1300u);
    EXPECT_EQ(f.FindPit(4)->pointCost, 2.5);
    EXPECT_EQ(f.m_minPrice, 900);
    EXPECT_EQ(f.m_maxPrice, 1900);
    EXPECT_EQ(f.m_prevClose, 1500);
    EXPECT_EQ(f.m_baseCoefficient, 9500);
    ASSERT_EQ(r->batch.m_SecParams.size(), 1u);
    const CSecParamChange& c = r->batch.m_SecParams[0];
    // The mask travels with the change and covers all eight bits.
    EXPECT_EQ(c.mask, 0xFFu);
    EXPECT_EQ(c.deposit1, 1100);
    EXPECT_EQ(c.deposit3, 1300u);
    EXPECT_EQ(c.board, 4);
    EXPECT_EQ(c.pointCost, 2.5);
    EXPECT_EQ(c.maxPrice, 1900);
    EXPECT_EQ(r->batch.m_Notices.size(), 1u);
}

TEST(SecParams, TheChangeCarriesThePrimaryBoardWithoutAPointCostAndNoneWithoutAPriceField) {
    const auto r = RunMarket(J({SecParam(kShare, 0x10, P(5)), SecParam(kShare, 0x40, P(777))}));
    ASSERT_EQ(r->thrown, "") << r->Log();
    // Two events but one change: 0x40 alone updates the cached previous close to 777 and adds
    // nothing to the batch. The change from 0x10 has no board of its own, so it falls back to
    // board 1 and point cost 1.0.
    ASSERT_EQ(r->batch.m_SecParams.size(), 1u);
    EXPECT_EQ(r->batch.m_SecParams[0].board, 1);
    EXPECT_EQ(r->batch.m_SecParams[0].pointCost, 1.0);
    EXPECT_EQ(r->host.cache.Read([](const CacheStores& s) { return s.securities.Get(kShare)->m_prevClose; }), 777);
}

TEST(SecParams, LaterGroupsAreReadWhileTheEventHasBytes) {
    // Mask 0x1F00 has five groups: two rates, a pair of percentage bytes, and two single flag
    // bytes.
    const Bytes tail = J({D(1.25), D(3.5), {40, 60}, {1}, {1}});
    // The second event sets 0x100 but ends right after its mask. That group is skipped without an
    // error, and the rate stays at 1.25. The status is cleared beforehand so that the short-sales
    // bit can come only from the event.
    const auto r = RunMarket(J({SecParam(kShare, 0x1F00, tail), SecParam(kShare, 0x100), {17}}),
                             [](CacheStores& s) { s.securities.Get(kShare)->m_status = 0; });
    ASSERT_EQ(r->thrown, "") << r->Log();
    const auto f = r->host.cache.Read([](const CacheStores& s) { return CSecurityData(*s.securities.Get(kShare)); });
    EXPECT_EQ(f.m_rate1, 1.25);
    EXPECT_EQ(f.m_rate2, 3.5);
    EXPECT_EQ(f.m_collateralFlag, 40);
    EXPECT_EQ(f.m_obligationFlag, 60);
    EXPECT_EQ(f.m_status & kStatusShortSales, kStatusShortSales);
    EXPECT_EQ(f.m_status2 & kStatus2Margin, kStatus2Margin);
    EXPECT_TRUE(r->batch.m_SecParams.empty());
}

TEST(SecParams, ASecurityNotHeldReadsOnlyTheIdAndTheMask) {
    // The two deposits stay unread. The marker's notice shows that reading resumes at the event's
    // end and not at the first deposit.
    const auto r = RunMarket(J({SecParam(kUnknown, 0x3, J({P(1), P(2)})), {17}}));
    ASSERT_EQ(r->thrown, "");
    EXPECT_TRUE(r->batch.m_SecParams.empty());
    EXPECT_EQ(r->batch.m_Notices.size(), 1u);
}

TEST(SecParams, AFuturesDepositsGoToItsQuotedBoardsColumns) {
    const auto r = RunMarket(SecParam(kFuture, 0x3, J({P(1100), P(1200)})),
                             [](CacheStores& s) { s.securities.Get(kFuture)->AddSubscriptions(1, 0, 0, 4); });
    ASSERT_EQ(r->thrown, "") << r->Log();
    EXPECT_EQ(CopyValues(*r, kFuture, 4), Row({{54, 1100}, {55, 1200}}));
    EXPECT_EQ(CacheValues(*r, kFuture, 4), Row({{54, 1100}, {55, 1200}}));
    // Without the quotations subscription the columns stay as they were.
    const auto plain = RunMarket(SecParam(kFuture, 0x3, J({P(1100), P(1200)})));
    // Checks with count() because at() would throw for a security that has no entry.
    EXPECT_EQ(plain->batch.m_MarketData.count(kFuture), 0u);
}

struct ParamFailure {
    const char* name;
    uint64_t mask;
    Bytes fields;
    const char* thrown;
};
void PrintTo(const ParamFailure& c, std::ostream* os) { *os << c.name; }
class SecParamFails : public ::testing::TestWithParam<ParamFailure> {};

// No marker is needed here, as the poll ends at the throw.
TEST_P(SecParamFails, WithItsLabel) {
    const auto r = RunMarket(SecParam(kShare, GetParam().mask, GetParam().fields));
    EXPECT_EQ(r->thrown, GetParam().thrown) << r->Log();
}

// A group that is begun but cut short fails: three bytes for the 0x100 rate throw, whereas no
// bytes at all pass, as tested above. The second rate and the percentages share one label, so the
// text alone doesn't tell them apart.
INSTANTIATE_TEST_SUITE_P(
    SecParams, SecParamFails,
    ::testing::Values(ParamFailure{"PointCostShort", 0x8, J({W(1), {0, 0}}), "ReadSecParam: return incorrect buffer"},
                      ParamFailure{"BaseCoefficientShort", 0x80, {1}, "ReadSecParam: return incorrect buffer"},
                      ParamFailure{"FirstRateShort", 0x100, {0, 0, 0}, "ReadSecParam: return incorrect buffer 2"},
                      ParamFailure{"SecondRateShort", 0x200, {0, 0, 0}, "ReadSecParam: return incorrect buffer 3"},
                      ParamFailure{"PercentagesShort", 0x400, {50}, "ReadSecParam: return incorrect buffer 3"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
