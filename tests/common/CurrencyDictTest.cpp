/*
 * Checks a dictionary that gives each three-letter currency code a small index, starting with
 * eight built-in codes at 0 to 7 and adding new ones from 8 up. Apart from one closing lookup in
 * the shared dictionary, the tests build their own, so an index seen in one does not depend on
 * another. Lookups, pair splitting, clearing, a full table and concurrent adders are covered in
 * turn.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/CurrencyDict.h"

using namespace qxa;

TEST(CurrencyDict, PredefinedCodesAndAdding) {
    CCurrencyDict d;
    const std::pair<const char*, int32_t> predefined[] = {{"RUR", 0}, {"EUR", 1}, {"USD", 2}, {"CNY", 3},
                                                          {"INR", 4}, {"UAH", 5}, {"MBC", 6}, {"MET", 7}};
    // Table indexes are one higher than dictionary indexes, which leaves 0 free to mean no
    // currency: "USD" is 2 here and 3 in a table.
    for (const auto& [code, index] : predefined) {
        EXPECT_EQ(d.GetIndex(code, false), index) << code;
        EXPECT_EQ(CCurrencyDict::FromTableIndex(uint32_t(index) + 1), index);
        EXPECT_EQ(CCurrencyDict::ToTableIndex(index), uint32_t(index) + 1);
    }
    EXPECT_EQ(CCurrencyDict::FromTableIndex(0), -1);
    EXPECT_EQ(CCurrencyDict::FromTableIndex(9), -1);
    EXPECT_EQ(CCurrencyDict::ToTableIndex(8), 0u);
    EXPECT_EQ(CCurrencyDict::ToTableIndex(-1), 0u);

    // With false the lookup only searches; with true it adds a missing code, and a repeat returns
    // the index already given.
    EXPECT_EQ(d.GetIndex("GBP", false), -1);
    EXPECT_EQ(d.GetIndex("GBP", true), 8);
    EXPECT_EQ(d.GetIndex("GBP", true), 8);
    EXPECT_EQ(d.GetIndex("usd", true), 9);    // case-sensitive: a code of its own
    EXPECT_EQ(d.GetIndex("GBPX", false), 8);  // held by its first three letters
    EXPECT_TRUE(d.IsValidIndex(9));
    EXPECT_FALSE(d.IsValidIndex(10));
}

TEST(CurrencyDict, CodesAndOutputCodes) {
    CCurrencyDict d;
    EXPECT_STREQ(d.GetCode(0, false), "RUR");
    EXPECT_STREQ(d.GetOutputCode(0, false), "RUB");
    EXPECT_STREQ(d.GetOutputCode(2, false), "USD");
    EXPECT_STREQ(d.GetCode(-1, true), "inv");
    EXPECT_STREQ(d.GetCode(-2, true), "inh");
    EXPECT_STREQ(d.GetOutputCode(-1, true), "INV");
    EXPECT_STREQ(d.GetOutputCode(-2, true), "INH");
    EXPECT_STREQ(d.GetCode(-1, false), "");
    // A fresh dictionary ends at index 7, so 8 gives an empty string, not a null pointer.
    EXPECT_STREQ(d.GetCode(8, false), "");
    EXPECT_STREQ(d.GetCode(-3, true), "");
}

TEST(CurrencyDict, SplitPair) {
    CCurrencyDict d;
    int32_t a = 0, b = 0;
    EXPECT_TRUE(d.SplitPair("EURUSD", a, b));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // Neither code is built in, so the split itself must have added both.
    EXPECT_TRUE(d.SplitPair("GBPCHFX", a, b));  // the seventh letter is ignored
    EXPECT_STREQ(d.GetCode(a, false), "GBP");
    EXPECT_STREQ(d.GetCode(b, false), "CHF");
}

TEST(CurrencyDict, ClearReloadsThePredefinedCodes) {
    CCurrencyDict d;
    d.GetIndex("GBP", true);
    const char* entry8 = d.GetCode(8, false);
    d.Clear();
    EXPECT_STREQ(entry8, "");  // emptied in place, still valid
    d.LoadPredefined();
    EXPECT_EQ(d.GetIndex("MET", false), 7);
    EXPECT_EQ(d.GetIndex("GBP", false), -1);
}

TEST(CurrencyDict, TheHundredAndFirstCodeIsRefused) {
    CCurrencyDict d;
    for (int i = 8; i < CCurrencyDict::kCapacity; ++i) {
        // Index 8 gives "AIZ" and 99 gives "DVZ". No built-in code ends in Z, so each generated
        // code is new.
        const std::string code = {char('A' + i / 26 % 26), char('A' + i % 26), 'Z'};
        ASSERT_EQ(d.GetIndex(code.c_str(), true), i);
    }
    EXPECT_EQ(d.GetIndex("QQQ", true), -1);
    EXPECT_EQ(d.Add("QQQ"), -1);
    int32_t a = 0, b = 0;
    EXPECT_FALSE(d.SplitPair("EURQQQ", a, b));
    // "EUR" is known, yet both outputs become -1 when either half cannot be placed.
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(d.GetIndex("EUR", true), 1);  // codes held still answer
    EXPECT_STREQ(d.GetCode(99, false), "DVZ");
}

TEST(CurrencyDict, ConcurrentAddersAgreeOnOneIndex) {
    CCurrencyDict d;
    std::vector<int32_t> got(8, -5);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 50; ++k) d.GetIndex("JPY", true);
            // Each thread writes its own element, so the vector needs no lock; only the dictionary
            // is contended.
            got[size_t(t)] = d.GetIndex("JPY", true);
        });
    for (auto& th : threads) th.join();
    for (int32_t g : got) EXPECT_EQ(g, 8);
    // Index 9 is still unused, so the race left no duplicate entry.
    EXPECT_FALSE(d.IsValidIndex(9));
    EXPECT_EQ(CurrencyDictionary().GetIndex("RUR", false), 0);
}
