// The quotations message: each column under its tag with its decimals or form,
// no value and untagged columns left out, the tag table of each session, the
// point cost and buyer's deposit a parameter change brings, and the block's place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cache/events/MainData.h"
#include "cache/ops/SubscriptionOps.h"
#include "output/BatchOutput.h"
#include "output/QuotationTags.h"
#include "output/QuotationsMessage.h"
#include "output/MarketFixture.h"
#include "output/Support.h"

using namespace qxa;
using namespace qxa::test;

namespace {

// Feeds small hand-made batches to the quotations writer, the tag table and the batch output, and
// compares the whole XML text, so a missing, extra or misplaced element fails a test. Values names
// columns by id and IndexOf turns the id into its slot in this list. Tests that use Values build
// their MarketCache from the same list, since writer and data must agree on what each slot means.
// Slot 0 is column 14, which some tests fill directly as m_values[0].
const std::vector<uint8_t> kColumnIds = {14, 6, 13, 33, 34, 18, 19, 9, 17, 54, 0, 42};

// An id missing from kColumnIds gives -1, which Values casts to size_t and uses as an index, so a
// test may name just the ids listed above.
int32_t IndexOf(uint8_t id) {
    for (size_t i = 0; i < kColumnIds.size(); ++i)
        if (kColumnIds[i] == id) return static_cast<int32_t>(i);
    return -1;
}

// One board of one security whose columns hold the given values (others none).
std::map<uint16_t, CSymbolMap> Values(uint16_t secid, uint16_t board, const std::vector<std::pair<uint8_t, int32_t>>& v,
                                      size_t count = kColumnIds.size()) {
    std::map<uint16_t, CSymbolMap> data;
    CSymbolData& d = data[secid].Add(static_cast<uint32_t>(count), board);
    // The pairs may come in any order, because the id picks the slot: {6, 100} lands in
    // m_values[1].
    for (const auto& [id, value] : v) d.m_values[static_cast<size_t>(IndexOf(id))] = value;
    return data;
}

// Gives the opening of a quotation up to where its columns start. The secid numbers are spelled
// out in the text, so they must stay equal to the fixture's constants; the default branch stands
// for kBond.
std::string Head(uint16_t secid) {
    switch (secid) {
        case kShare: return "<quotation secid=\"10\"><board>TQBR</board><seccode>SBER</seccode>";
        case kFuture: return "<quotation secid=\"20\"><board>SPBFUT</board><seccode>SiH4</seccode>";
        case kOption: return "<quotation secid=\"30\"><board>SPBFUT</board><seccode>Si75C</seccode>";
        default: return "<quotation secid=\"40\"><board>TQOB</board><seccode>OFZ</seccode>";
    }
}

// The board numbers have to match the codes written in Head: 1 is TQBR, 2 is SPBFUT and 3 is TQOB.
uint16_t BoardOf(uint16_t secid) { return secid == kShare ? 1 : secid == kBond ? 3 : 2; }

}  // namespace

TEST(QuotationsMessage, ColumnsByTagAndForm) {
    MarketCache c(kColumnIds);
    struct Case {
        uint16_t secid;
        uint8_t id;
        int32_t value;
        std::string element;  // empty: no quotation at all
    };
    // Prices take the security's decimals: 123456 on the share is 1234.56, 100 on the future stays
    // 100, and 100500 on the bond is 100.5. Trailing zeros go. Some columns have their own scale,
    // such as 18 with three decimals. Status letters use the low byte, so 0x7F00 | '<' is still
    // '<' and comes out escaped. A time of 36000 is a time of day, while 1709629507 is shown with
    // its date.
    const Case cases[] = {
        {kShare, 14, 123456, "<last>1234.56</last>"},
        {kShare, 14, 123450, "<last>1234.5</last>"},
        {kShare, 42, -5, "<lcurrentprice>-0.05</lcurrentprice>"},
        {kFuture, 6, 100, "<bid>100</bid>"},
        {kShare, 18, 123456, "<valtoday>123.456</valtoday>"},
        {kShare, 19, 1234, "<yield>12.34</yield>"},
        {kShare, 9, 7, "<voltoday>7</voltoday>"},
        {kShare, 0, 3, "<biddeptht>3</biddeptht>"},
        {kFuture, 54, 12345, "<buydeposit>123.45</buydeposit>"},
        {kShare, 33, 0, "<status>undefined</status>"},
        {kShare, 33, 65, "<status>A</status>"},
        {kShare, 33, 0x7F00 | '<', "<status>&lt;</status>"},
        {kShare, 34, '&', "<tradingstatus>&amp;</tradingstatus>"},
        {kShare, 34, 1, "<tradingstatus>?</tradingstatus>"},
        {kShare, 13, 36000, "<time>10:00:00</time>"},
        {kShare, 13, 1709629507, "<time>05.03.2024 09:05:07</time>"},
        {kBond, 14, 100500, "<accruedintvalue>12.34</accruedintvalue><last>100.5</last>"},
        {kShare, 17, 5, ""},
        {kShare, 14, kNoValue, ""},
        {kUnknown, 14, 1, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.secid) + " id " + std::to_string(k.id) + " value " + std::to_string(k.value));
        const std::string text =
            WriteQuotationsMessage(Values(k.secid, BoardOf(k.secid), {{k.id, k.value}}), {}, c.cache, false);
        // An empty element expects no text at all, not an empty quotations wrapper; Head is then
        // not called, so kUnknown never reaches its default branch.
        EXPECT_EQ(text,
                  k.element.empty() ? "" : "<quotations>" + Head(k.secid) + k.element + "</quotation></quotations>");
    }
}

TEST(QuotationsMessage, SecuritiesAndBoardsInOrderColumnsInIndexOrder) {
    MarketCache c(kColumnIds);
    // The future is put in before the share and bid before last, yet the expected text has both
    // the other way round: securities follow the map's ascending secid, columns follow their slot.
    std::map<uint16_t, CSymbolMap> data = Values(kFuture, 2, {{6, 101}, {14, 100}});
    data[kShare].Add(static_cast<uint32_t>(kColumnIds.size()), 1).m_values[0] = 500;
    data[kShare].Add(static_cast<uint32_t>(kColumnIds.size()), 3);  // all none: no quotation
    // This security has a real value, so its absence from the text comes from the cache not
    // holding it.
    data[kUnknown].Add(static_cast<uint32_t>(kColumnIds.size()), 1).m_values[0] = 1;
    EXPECT_EQ(WriteQuotationsMessage(data, {}, c.cache, false),
              "<quotations>" + Head(kShare) + "<last>5.0</last></quotation>" + Head(kFuture) +
                  "<last>100</last><bid>101</bid></quotation></quotations>");
}

// The tags follow the column list of the session: a list of a few high ids is
// tagged whatever its length, and the next connection's list is read afresh.
TEST(QuotationsMessage, TagsBelongToTheSession) {
    // Slot 0 is column 55 here, so 500 is first shown as a selldeposit of 5.0 and 1000 as a last
    // of 10.0.
    MarketCache c({55, 14});
    RecordingHost host;
    CBatchOutput output(host, c.cache);
    CMainData batch;
    CSymbolData& d = batch.m_MarketData[kShare].Add(2, 1);
    d.m_values = {500, 1000};
    output.OnCallbackAtom(batch, 0);
    // The same batch and the same output object are used again after the lists change. A tag table
    // kept from the first call would give the old tags in the second text. The board is put back
    // because the lists were cleared and the expected text still names TQBR.
    c.cache.Write([](CacheStores& s) {
        s.lists.Clear();
        s.lists.PutBoard(MarketBoardRecord(1, "TQBR"));
        for (uint8_t id : {14, 55}) s.lists.PutSymbolColumn(Column(id));
    });
    output.OnCallbackAtom(batch, 0);
    EXPECT_EQ(host.Texts(), (std::vector<std::string>{
                                "<quotations>" + Head(kShare) + "<selldeposit>5.0</selldeposit><last>10.0</last>" +
                                    "</quotation></quotations>",
                                "<quotations>" + Head(kShare) + "<last>5.0</last><selldeposit>10.0</selldeposit>" +
                                    "</quotation></quotations>",
                            }));
}

TEST(QuotationTags, IndexChecksAndDecimals) {
    CReferenceLists lists;
    for (uint8_t id : {13, 17, 19, 30, 200}) lists.PutSymbolColumn(Column(id));
    const QuotationTags tags = QuotationTags::FromColumns(lists);
    // Columns without a tag keep their slot, so five columns give size 5 and the later indexes do
    // not shift.
    ASSERT_EQ(tags.Size(), 5u);
    EXPECT_EQ(tags.At(0)->tag, "time");
    EXPECT_EQ(tags.At(1), nullptr);
    EXPECT_EQ(tags.At(4), nullptr);
    // The second argument is the security's decimals. Columns 17 and 19 ignore the 4 and give
    // their fixed 1 and 2, while column 30 takes it.
    EXPECT_EQ(tags.Decimals(1, 4), 1u);
    EXPECT_EQ(tags.Decimals(2, 4), 2u);
    EXPECT_EQ(tags.Decimals(3, 4), 4u);
    // EXPECT_THROW checks just the type, so the inner catch compares the message and throws again
    // for the outer check.
    EXPECT_THROW(
        {
            try {
                tags.At(-1);
            } catch (const ErrIncorrectTagIndex& e) {
                EXPECT_STREQ(e.what(), "Negative param index");
                throw;
            }
        },
        ErrIncorrectTagIndex);
    EXPECT_THROW(
        {
            try {
                // 5 equals the size, which makes it the first index past the end.
                tags.At(5);
            } catch (const ErrIncorrectTagIndex& e) {
                EXPECT_STREQ(e.what(), "Too large param index");
                throw;
            }
        },
        ErrIncorrectTagIndex);
}

// A change of the security's parameters in the same poll shows its point cost and,
// for an option, the buyer's deposit; only the first change of a security counts.
TEST(QuotationsMessage, ParameterChangesOfThePoll) {
    MarketCache c(kColumnIds);
    struct Case {
        uint16_t secid;
        std::vector<uint64_t> masks;
        std::string extra;
    };
    // Bit 8 brings the point cost and bit 4 the buyer's deposit, the latter for an option alone.
    // With masks {4, 8} the second change is passed over, so the deposit stands without a point
    // cost.
    const Case cases[] = {
        {kOption, {8 | 4}, "<point_cost>12.3457</point_cost>\n<bgo_buy>123.45</bgo_buy>\n"},
        {kOption, {4, 8}, "<bgo_buy>123.45</bgo_buy>\n"},
        {kFuture, {8}, "<point_cost>12.3457</point_cost>\n"},
        {kFuture, {4}, ""},
        {kShare, {1 | 2 | 16}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.secid);
        std::vector<CSecParamChange> params;
        // A change of another security heads the list, so the writer must match by secid; taking
        // the first entry would add a point cost to every case.
        CSecParamChange other;
        other.secid = kBond;
        other.mask = 8;
        params.push_back(other);
        for (uint64_t mask : k.masks) {
            CSecParamChange change;
            change.secid = k.secid;
            change.mask = mask;
            params.push_back(change);
        }
        EXPECT_EQ(WriteQuotationsMessage(Values(k.secid, BoardOf(k.secid), {{9, 1}}), params, c.cache, false),
                  "<quotations>" + Head(k.secid) + k.extra + "<voltoday>1</voltoday></quotation></quotations>");
    }
}

// The first quotation after a security's quotations subscription started shows
// its point cost and, for an option, its buyer's deposit, whatever else the poll
// changed; the next quotation does not. A start without a value in the poll waits.
TEST(QuotationsMessage, TheFirstQuotationAfterASubscriptionShowsThePointCost) {
    struct Case {
        uint16_t secid;
        uint8_t kind;  // of the subscription: 1 quotations, 2 quotes
        std::string first;
    };
    const Case cases[] = {
        {kOption, 1, "<point_cost>12.3457</point_cost>\n<bgo_buy>123.45</bgo_buy>\n"},
        {kFuture, 1, "<point_cost>12.3457</point_cost>\n"},
        {kBond, 1, "<point_cost>12.3457</point_cost>\n<accruedintvalue>12.34</accruedintvalue>"},
        {kShare, 2, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.secid);
        // Each case gets its own cache, because writing the first quotation uses up the mark that
        // the subscription left.
        MarketCache c(kColumnIds);
        // The start goes through the real path of recording the change, planning and applying the
        // whole plan, so the writer sees the state a subscription leaves in the stores.
        c.cache.Write([&](CacheStores& s) {
            CUniSec change(0, "", k.secid, CUniSec::kPrimaryBoard);
            if (k.kind == 1) change.AddQuotationsChange(1);
            if (k.kind == 2) change.quotes = 1;
            RecordSubscriptionChange(s, change);
            const std::vector<SubscriptionStep> plan = PlanSubscriptions(s);
            ApplySubscriptions(s, plan, plan.size());
        });
        // A parameter change of the same poll adds nothing to the start's elements.
        std::vector<CSecParamChange> params;
        // The quotes case sends no parameter change, so its plain text shows that a quotes
        // subscription alone adds nothing.
        if (k.kind == 1) {
            params.resize(1);
            params[0].secid = k.secid;
            params[0].mask = CSecParamChange::kPointCost | CSecParamChange::kBuyerDeposit;
        }
        const auto data = Values(k.secid, BoardOf(k.secid), {{9, 1}});
        const std::string tail = "<voltoday>1</voltoday></quotation></quotations>";
        // The order of these three calls matters. The first has no column value and must return
        // nothing without using up the start, the second shows the elements, and the third must be
        // without them.
        EXPECT_EQ(WriteQuotationsMessage(Values(k.secid, BoardOf(k.secid), {}), params, c.cache, false), "");
        EXPECT_EQ(WriteQuotationsMessage(data, params, c.cache, false),
                  "<quotations>" + Head(k.secid) + k.first + tail);
        const std::string bond = k.secid == kBond ? "<accruedintvalue>12.34</accruedintvalue>" : "";
        // The parameter changes are left out here, since they would bring the elements by
        // themselves. The bond's accrued interest stays, as it belongs to every quotation of a
        // bond.
        EXPECT_EQ(WriteQuotationsMessage(data, {}, c.cache, false), "<quotations>" + Head(k.secid) + bond + tail);
    }
}

TEST(QuotationsMessage, ValueOutsideTheColumnListIsLoggedAndTheBatchGoesOn) {
    MarketCache c({14});
    RecordingHost host;
    CBatchOutput output(host, c.cache);
    CMainData batch;
    // The list has one column and the board two values. Slot 0 holds none, so the value 5 in slot
    // 1 is what asks for a tag past the end.
    batch.m_MarketData[kShare].Add(2, 1).m_values = {kNoValue, 5};
    CTickRecord tick;
    // The tick gives the later block something to write, which proves the failure ended the
    // quotations message but not the batch.
    tick.secid = kUnknown;
    batch.m_Ticks = {tick};
    output.OnCallbackAtom(batch, 0);
    ASSERT_EQ(host.logged.size(), 1u);
    // Finding the text at position 0 with rfind is a prefix check, which leaves the end of the log
    // line free to vary.
    EXPECT_EQ(host.logged[0].rfind("Exception: Quotations callback; err: Too large param index; file: SrvDsp:", 0), 0u)
        << host.logged[0];
    EXPECT_EQ(host.Texts(),
              (std::vector<std::string>{"<error>Cannot find security (secid=99)</error>", "<ticks></ticks>"}));
}
