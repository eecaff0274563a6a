/*
 * Checks the small value types on their own, without a template: how flags and coefficients merge,
 * how extended rates are derived, and how client references are built and ordered. The merges
 * share one rule, that what is already given stays and only gaps are filled from the other side.
 * Presence is kept apart from value, in the high bits of the flag byte and in the coefficients'
 * mask.
 */
#include <gtest/gtest.h>

#include "model/ClientRef.h"
#include "model/FixedChars.h"
#include "risk/RiskCoefficients.h"
#include "risk/RiskFlags.h"

using namespace qxa;

TEST(RiskFlags, MergeTakesOnlyFlagsNotGivenYet) {
    CRiskFlags here;
    here.m_byte = 0x10 | 0x04;  // tradeable given no; a shortable value bit without its given bit
    CRiskFlags there;
    there.m_byte = 0xF0 | 0x01;  // all given: tradeable yes, the rest no
    // 0x14 merged with 0xF1 gives 0xF0: tradeable keeps its own "no", and the other three flags
    // come over as given "no". The result is true here with all four flags given, and false below,
    // where 0x22 covers marketable alone.
    EXPECT_TRUE(here.Merge(there));
    EXPECT_FALSE(here.Holds(kFlagTradeable));  // given here first
    EXPECT_FALSE(here.Holds(kFlagShortable));  // the stray value bit does not survive
    EXPECT_EQ(here.m_byte, 0xF0);
    CRiskFlags partial;
    EXPECT_FALSE(partial.Merge(CRiskFlags{0x22}));
    EXPECT_TRUE(partial.Holds(kFlagMarketable));
}

TEST(RiskCoefficients, ResetAndBuiltInBlocks) {
    CRiskCoefficients c;
    EXPECT_EQ(c.m_mask, 0u);
    EXPECT_EQ(c.Value(kCoefLong), 1.0);
    EXPECT_EQ(c.Value(kCoefShort), 1.0);
    EXPECT_EQ(c.Value(kCoefW), 1.0);
    // Reset(true) makes the values read 0.0 where the default is 1.0.
    c.Reset(true);
    EXPECT_EQ(c.Value(kCoefLong), 0.0);

    // 5000 ten-thousandths is 0.5 and 50 percent is 0.5, so long and short are 0.25; 80 percent
    // becomes W 0.8. The reserve rates are marked present with 0.0. With the last argument true,
    // long is 1.0 whatever the inputs.
    c.FromSecurity(5000, 50, 80, false);
    EXPECT_EQ(c.m_mask, kCoefBuiltInMask);
    EXPECT_DOUBLE_EQ(c.Value(kCoefLong), 0.25);
    EXPECT_DOUBLE_EQ(c.Value(kCoefShort), 0.25);
    EXPECT_TRUE(c.Has(kCoefRLong));
    EXPECT_EQ(c.Value(kCoefRLong), 0.0);
    EXPECT_DOUBLE_EQ(c.Value(kCoefW), 0.8);
    c.FromSecurity(5000, 50, 80, true);
    EXPECT_EQ(c.Value(kCoefLong), 1.0);
}

TEST(RiskCoefficients, MergeDeriveAndReads) {
    CRiskCoefficients here;
    here.Reset(false);
    here.Set(kCoefLong, 0.3);
    CRiskCoefficients there;
    there.Set(kCoefShort, 0.4);
    there.m_minPrice = 2.5;
    // The copy comes before the derivation, so ShortX can use the short just taken over: 0.4 * 0.5
    // = 0.2. LongX is 0.3 * 0.5 = 0.15.
    EXPECT_FALSE(here.Merge(there, true, 0.5));
    EXPECT_DOUBLE_EQ(here.Value(kCoefLongX), 0.15);
    EXPECT_DOUBLE_EQ(here.Value(kCoefShortX), 0.2);  // its base was just copied
    EXPECT_FALSE(here.Has(kCoefRLongX));             // no reserve base
    EXPECT_EQ(here.m_minPrice, 2.5);

    CRiskCoefficients withX;
    withX.Set(kCoefLongX, 0.9);
    CRiskCoefficients base;
    base.Set(kCoefLong, 0.3);
    base.Merge(withX, true, 0.5);
    EXPECT_DOUBLE_EQ(base.Value(kCoefLongX), 0.9);  // present there: copied, not derived

    CRiskCoefficients d;
    d.Set(kCoefRShort, 0.1);
    // Unlike Merge, DeriveExtended marks an extended rate present even when its base is missing,
    // with the value 0.0.
    d.DeriveExtended(0.5);
    EXPECT_DOUBLE_EQ(d.Value(kCoefRShortX), 0.05);
    EXPECT_TRUE(d.Has(kCoefLongX));
    EXPECT_EQ(d.Value(kCoefLongX), 0.0);

    double out = -1;
    // Long is absent, so the call returns false and leaves out untouched. With both flags true,
    // GetShort reads RShortX, 0.1 * 0.5 = 0.05.
    EXPECT_FALSE(d.GetLong(out, false, false));
    EXPECT_EQ(out, -1);
    EXPECT_TRUE(d.GetShort(out, true, true));
    EXPECT_DOUBLE_EQ(out, 0.05);

    CRiskCoefficients totals;
    totals.Set(kCoefLong, 0.2);
    totals.Set(kCoefRLong, 0.05);
    double l = -1, s = -1;
    // A total is base plus reserve, 0.2 + 0.05 = 0.25. A side with neither is written as 0.0, so
    // the starting -1 does not survive.
    totals.GetTotals(l, s);
    EXPECT_DOUBLE_EQ(l, 0.25);
    EXPECT_EQ(s, 0.0);
    EXPECT_TRUE(totals.HasBase());
    EXPECT_FALSE(CRiskCoefficients().HasBase());
}

TEST(ClientRef, FromARecordAndTheTwoOrders) {
    CClient client;
    client.m_id = 42;
    client.m_unionId = 7;
    SetFixedChars(client.m_code, "ABC123");
    const CClientRef ref = CClientRef::FromClient(&client);
    EXPECT_EQ(ref.fromClient, 1);
    EXPECT_EQ(ref.clientId, 42u);
    EXPECT_EQ(ref.unionId, 7u);
    EXPECT_EQ(ref.Code(), "ABC123");
    // A null record is accepted and gives a reference with kNoClient and an empty code.
    const CClientRef none = CClientRef::FromClient(nullptr);
    EXPECT_EQ(none.fromClient, 0);
    EXPECT_EQ(none.clientId, kNoClient);
    EXPECT_EQ(none.Code(), "");
    const CClientRef byCode("xyz", 3, 9);
    EXPECT_EQ(byCode.fromClient, 0);
    EXPECT_EQ(byCode.clientId, 9u);

    const CClientRef lower("abd", 0, 1), upper("ABC", 0, 2), same("abc", 0, 3);
    EXPECT_TRUE(CClientRef::LessNoCase(upper, lower));  // abc < abd whatever the case
    EXPECT_FALSE(CClientRef::Less(lower, upper));       // 'a' > 'A' byte-wise
    // The byte-wise tie-break keeps codes that differ only in case distinct, so ABC sorts before
    // abc and the two are not equivalent.
    EXPECT_TRUE(CClientRef::LessNoCase(upper, same));   // equal but for case: byte-wise
    EXPECT_FALSE(CClientRef::LessNoCase(same, upper));
    EXPECT_TRUE(CClientRef::Less(upper, same));
}
