// The cache's session values: what the login stores, what Clear keeps.
#include <gtest/gtest.h>

#include "cache/TSCache.h"
#include "common/CurrencyDict.h"
#include "model/ConnectionData.h"

using namespace qxa;

namespace {

void Fill(CTSCache& c) {
    c.SetServerMode('m', 0x30);
    c.SetLoginFlag1(1);
    c.SetLoginFlag2(2);
    c.SetLoginFlag3(3);
    c.SetLoginFlag4(4);
    c.SetServerBuild(77);
    c.SetServerSysVersion(619);
    c.SetServerProtocol(64);
    c.SetLoginExtValue(9);
    c.SetServerFlagLetters("ABC");
}

TEST(TSCache, FreshCacheIsEmpty) {
    CConnectionData owner;
    CTSCache c(&owner);
    EXPECT_EQ(c.GetOwner(), &owner);
    EXPECT_EQ(c.GetServerMode(), 0);
    EXPECT_FALSE(c.IsServerModeM());
    EXPECT_EQ(c.GetServerVersion(), 0u);
    EXPECT_FALSE(c.HasServerFlagLetter('A'));
    EXPECT_FALSE(c.HasServerFlagLetter(0));
}

TEST(TSCache, StoresTheLoginValues) {
    CTSCache c(nullptr);
    Fill(c);
    EXPECT_TRUE(c.IsServerModeM());
    EXPECT_EQ(c.GetServerRights(), 0x30u);
    EXPECT_EQ(c.GetLoginFlag1(), 1);
    EXPECT_EQ(c.GetLoginFlag2(), 2);
    EXPECT_EQ(c.GetLoginFlag3(), 3);
    EXPECT_EQ(c.GetLoginFlag4(), 4);
    EXPECT_EQ(c.GetServerBuild(), 77u);
    EXPECT_EQ(c.GetServerSysVersion(), 619u);
    EXPECT_EQ(c.GetServerVersion(), 64u);
    EXPECT_EQ(c.GetLoginExtValue(), 9u);
    EXPECT_TRUE(c.HasServerFlagLetter('B'));
    EXPECT_FALSE(c.HasServerFlagLetter('D'));
    EXPECT_FALSE(c.HasServerFlagLetter(0));
}

TEST(TSCache, FlagLettersAreCutToFifteen) {
    CTSCache c(nullptr);
    c.SetServerFlagLetters("ABCDEFGHIJKLMNOPQ");
    EXPECT_TRUE(c.HasServerFlagLetter('O'));
    EXPECT_FALSE(c.HasServerFlagLetter('P'));
    c.SetServerFlagLetters("XX");
    EXPECT_TRUE(c.HasServerFlagLetter('X'));
    EXPECT_FALSE(c.HasServerFlagLetter('A'));
}

TEST(TSCache, ClearKeepsTheOvernightFlagAndTheExtensionValue) {
    CTSCache c(nullptr);
    Fill(c);
    c.Clear(false);
    EXPECT_EQ(c.GetServerMode(), 0);
    EXPECT_EQ(c.GetServerRights(), 0u);
    EXPECT_EQ(c.GetLoginFlag1(), 0);
    EXPECT_EQ(c.GetLoginFlag2(), 0);
    EXPECT_EQ(c.GetLoginFlag4(), 0);
    EXPECT_EQ(c.GetServerBuild(), 0u);
    EXPECT_EQ(c.GetServerSysVersion(), 0u);
    EXPECT_EQ(c.GetServerVersion(), 0u);
    EXPECT_FALSE(c.HasServerFlagLetter('A'));
    EXPECT_EQ(c.GetLoginFlag3(), 3);
    EXPECT_EQ(c.GetLoginExtValue(), 9u);
}

TEST(TSCache, ClearWithCurrenciesStartsTheDictionaryAfresh) {
    CCurrencyDict& d = CurrencyDictionary();
    const int32_t added = d.Add("ZZQ");
    ASSERT_GE(added, 8);
    CTSCache c(nullptr);
    c.Clear(false);
    EXPECT_EQ(d.GetIndex("ZZQ", false), added);
    c.Clear(true);
    EXPECT_EQ(d.GetIndex("ZZQ", false), -1);
    EXPECT_EQ(d.GetIndex("USD", false), 2);
}

}  // namespace
