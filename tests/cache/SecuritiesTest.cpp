// The cache's securities: storing and re-storing in place, the lookups, the
// pending and inquired sets, the initialisation records and the security event.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "cache/Securities.h"
#include "cache/events/WebSecurity.h"
#include "cache/stores/TSCache.h"
#include "common/CurrencyDict.h"

using namespace qxa;
using namespace qxa::test;

namespace {

const CSecurity* AddressOf(const CacheStores& cache, uint16_t secid) { return cache.securities.Get(secid); }

TEST(CacheSecurities, ASecurityAnnouncedAgainIsReplacedInPlace) {
    CacheStores cache;
    FillLists(cache);
    ASSERT_TRUE(PutSecurity(cache, Record(10, 1, "SBER")));
    // Taking the flag also clears it, so the second call gives false. Announcing the same security
    // again further down does not raise it.
    EXPECT_TRUE(cache.securities.TakeNewSecuritiesFlag());
    EXPECT_FALSE(cache.securities.TakeNewSecuritiesFlag());
    const CSecurity* before = AddressOf(cache, 10);
    ASSERT_NE(before, nullptr);
    // One value for each column id, so there is market data to lose when the boards are replaced.
    // The version goes from 0 to 1 here and is back at 0 after the second announcement.
    UpdateSecParams(cache, 10, std::vector<int32_t>(kColumnIds.size(), 5), 1);
    EXPECT_EQ(cache.securities.GetValuesVersion(10, 1), 1u);

    // The first record was on boards 1 and 2, this one is on 3 alone. One board left at the end
    // shows that the list was replaced, not merged.
    CSecurityData again = Record(10, 1, "SBER", "Sberbank", {3});
    again.m_status = 0x01;
    ASSERT_TRUE(PutSecurity(cache, again));
    EXPECT_FALSE(cache.securities.TakeNewSecuritiesFlag());
    // The object stays at its address when its security is announced again, so a pointer taken
    // earlier sees the new contents instead of dangling.
    EXPECT_EQ(AddressOf(cache, 10), before);
    const auto held = cache.securities.GetSecurityData(10);
    ASSERT_TRUE(held);
    EXPECT_EQ(FixedCharsView(held->m_shortName), "Sberbank");
    EXPECT_EQ(held->m_status, 0x01);
    ASSERT_EQ(held->Pits().size(), 1u);
    EXPECT_EQ(held->Pits()[0].m_BoardID, 3);
    std::vector<int32_t> values;
    EXPECT_FALSE(cache.securities.GetColumnValues(10, 1, values));  // the market data went with the old boards
    EXPECT_EQ(cache.securities.GetValuesVersion(10, 1), 0u);
    EXPECT_EQ(cache.securities.GetSecurityCount(), 1u);
}

TEST(CacheSecurities, AKind17SecurityKeepsWhatItHad) {
    CacheStores cache;
    FillLists(cache);
    CSecurityData option = Record(11, 14, "OPT1");
    option.m_bySecType = kKindOption17;
    ASSERT_TRUE(PutSecurity(cache, option));
    cache.securities.AddPendingSecurity(12, false);
    CSecurityData changed = Record(11, 14, "OPT2", "Changed");
    changed.m_bySecType = kKindOption17;
    // PutSecurity answers true although nothing of the new record is taken over: the old code
    // still stands and the new one finds nothing. For this kind, success does not mean that the
    // record was replaced.
    ASSERT_TRUE(PutSecurity(cache, changed));
    EXPECT_EQ(cache.securities.GetSecurityData(11)->CodeView(), "OPT1");
    EXPECT_FALSE(cache.securities.FindSecurity(14, "OPT2"));
}

TEST(CacheSecurities, RecordsThatCannotBeHeldAreRefused) {
    CacheStores cache;
    FillLists(cache);
    CSecurityData wide = Record(12, 1, "WIDE");
    // One board above the limit is enough to refuse the whole record, though its other board is
    // fine, and nothing of the security is left in the cache.
    wide.MutablePits()[0].decimals = kMaxDecimals + 1;
    EXPECT_FALSE(PutSecurity(cache, wide));
    EXPECT_FALSE(cache.securities.HasSecurity(12));
    // The id that stands for no security cannot be used to store one.
    CSecurityData none = Record(kNoSecurity, 1, "NONE");
    EXPECT_FALSE(PutSecurity(cache, none));
    EXPECT_EQ(cache.securities.GetSecurityCount(), 0u);
}

TEST(CacheSecurities, LookupsByKeyCodeBoardAndText) {
    CacheStores cache;
    FillLists(cache);
    // Two securities share the code SBER in markets 1 and 4, and the third has an empty code, so
    // the lookups below must narrow by market, board or name to reach the right one.
    ASSERT_TRUE(PutSecurity(cache, Record(1, 1, "SBER", "Sberbank", {1, 2})));
    ASSERT_TRUE(PutSecurity(cache, Record(2, 4, "SBER", "Sber future", {4})));
    ASSERT_TRUE(PutSecurity(cache, Record(3, 14, "", "gazprom", {4})));
    EXPECT_EQ(cache.securities.FindSecurity(1, "SBER")->m_wSymbol, 1);
    // Market 0 is an ordinary key here, not a wildcard for every market.
    EXPECT_FALSE(cache.securities.FindSecurity(0, "SBER"));
    // An empty code is a valid key within a market, whereas GetSecurityByCode below finds nothing
    // for an empty code.
    EXPECT_EQ(cache.securities.FindSecurity(14, "")->m_wSymbol, 3);

    // The arguments are code, market name and board code, and an empty one sets no condition. With
    // the code alone security 1 of market 1 is found, FUTS moves the answer to 2, and PSEQ, where
    // neither SBER is placed, gives none.
    EXPECT_EQ(GetSecurityByCode(cache, "SBER", "", "")->m_wSymbol, 1);
    EXPECT_EQ(GetSecurityByCode(cache, "SBER", "", "FUTS")->m_wSymbol, 2);
    EXPECT_FALSE(GetSecurityByCode(cache, "SBER", "", "PSEQ"));
    EXPECT_FALSE(GetSecurityByCode(cache, "", "", ""));
    EXPECT_EQ(GetSecurityByCode(cache, "SBER", "Stock marketX", "")->m_wSymbol, 1);  // first 10 characters
    // FillLists names markets 0, 4 and 14 alike "Market"; the one of them that holds SBER is 4, so
    // the answer is 2.
    EXPECT_EQ(GetSecurityByCode(cache, "SBER", "Market", "")->m_wSymbol, 2);

    // "Main" is the name of board 1 and the second text is the short name, not the code. The
    // future is on board 4, so it is missed under "Main" and found once the board name is left
    // empty.
    EXPECT_EQ(FindSecurityByBoardName(cache, "Main", "Sberbank")->m_wSymbol, 1);
    EXPECT_FALSE(FindSecurityByBoardName(cache, "Main", "Sber future"));
    EXPECT_EQ(FindSecurityByBoardName(cache, "", "Sber future")->m_wSymbol, 2);

    EXPECT_EQ(cache.securities.FindSecurityByText("sber")->m_wSymbol, 1);
    // Security 3 has an empty code, so the match comes from its short name "gazprom", and letter
    // case is ignored.
    EXPECT_EQ(cache.securities.FindSecurityByText("GAZPROM")->m_wSymbol, 3);
    EXPECT_EQ(cache.securities.FindSecurityByText("????????????")->m_wSymbol, 3);
    EXPECT_FALSE(cache.securities.FindSecurityByText("none"));

    EXPECT_FALSE(cache.securities.IsMarketEmpty(0));  // a larger market has securities
    EXPECT_FALSE(cache.securities.IsMarketEmpty(14));
    // Market 15 lies above 14, the highest one in use, so no larger market can make it count as
    // filled.
    EXPECT_TRUE(cache.securities.IsMarketEmpty(15));

    std::vector<uint16_t> byKey;
    // With true the walk goes by key, market before code: markets 1, 4 and 14 give ids 1, 2 and 3.
    // The ids happen to rise the same way, so this data does not tell key order from id order.
    cache.securities.ForEachSecurity([&](const CSecurity& s) { byKey.push_back(s.m_wSymbol); }, true);
    EXPECT_EQ(byKey, (std::vector<uint16_t>{1, 2, 3}));
}

// A security announced again under a new code and name is found by those only:
// the keys of the version it replaced go, so the indexes do not grow with each
// announcement. A key another security took since stays that security's.
TEST(CacheSecurities, AnnouncedAgainTheOldCodeAndNameFindItNoMore) {
    CacheStores cache;
    FillLists(cache);
    ASSERT_TRUE(PutSecurity(cache, Record(1, 1, "SBER", "Sberbank", {1, 2})));
    // Code, short name and second board change together, so the keys by code and those by board
    // and name must both move to the new values.
    ASSERT_TRUE(PutSecurity(cache, Record(1, 1, "SBER2", "Sberbank 2", {1, 3})));
    EXPECT_FALSE(cache.securities.FindSecurity(1, "SBER"));
    EXPECT_EQ(cache.securities.FindSecurity(1, "SBER2")->m_wSymbol, 1);
    EXPECT_FALSE(FindSecurityByBoardName(cache, "Main", "Sberbank"));
    EXPECT_EQ(FindSecurityByBoardName(cache, "Main", "Sberbank 2")->m_wSymbol, 1);

    // Each round renames the same security. Were old keys kept, the index would hold a thousand
    // entries more; it must hold just the last one, X999.
    for (int n = 0; n < 1000; ++n) {
        const std::string code = "X" + std::to_string(n);
        ASSERT_TRUE(PutSecurity(cache, Record(1, 1, code.c_str(), code.c_str(), {1, 2})));
    }
    EXPECT_EQ(cache.securities.ByKey().size(), 1u);
    EXPECT_EQ(cache.securities.FindSecurity(1, "X999")->m_wSymbol, 1);
    // "Other" is the name of boards 2, 3 and 4; the security is on 2, which is enough for a match.
    EXPECT_EQ(FindSecurityByBoardName(cache, "Other", "X999")->m_wSymbol, 1);
    EXPECT_FALSE(FindSecurityByBoardName(cache, "Other", "X998"));

    // Security 2 takes the code of 1; 1 moving on leaves 2 under it.
    ASSERT_TRUE(PutSecurity(cache, Record(2, 1, "X999", "X999", {1, 2})));
    // When security 1 drops its old key, X999 already belongs to security 2. Removing the key by
    // its text alone, without looking at whose it is, would make security 2 impossible to find.
    ASSERT_TRUE(PutSecurity(cache, Record(1, 1, "Y", "Y", {1, 2})));
    EXPECT_EQ(cache.securities.FindSecurity(1, "X999")->m_wSymbol, 2);
    EXPECT_EQ(FindSecurityByBoardName(cache, "Main", "X999")->m_wSymbol, 2);
    EXPECT_EQ(cache.securities.FindSecurity(1, "Y")->m_wSymbol, 1);
}

TEST(CacheSecurities, PendingAndInquiredSets) {
    CacheStores cache;
    FillLists(cache);
    ASSERT_TRUE(PutSecurity(cache, Record(1, 1, "SBER")));
    EXPECT_FALSE(cache.securities.AddPendingSecurity(1, false));  // held
    EXPECT_TRUE(cache.securities.AddPendingSecurity(5, false));
    EXPECT_TRUE(cache.securities.AddPendingSecurity(3, false));
    // True is returned here as well, so the result does not say whether the id joined the set; the
    // list read below has just 3 and 5.
    EXPECT_TRUE(cache.securities.AddPendingSecurity(9, true));  // not pending: not added
    // The number chooses the part of the set: 0 for ids not asked yet, 1 for those asked, 2 for
    // both. With a null list the call just tells whether there are such ids; nothing has been
    // asked so far, hence false for 1.
    EXPECT_FALSE(cache.securities.GetPendingSecurities(nullptr, 1));
    EXPECT_TRUE(cache.securities.GetPendingSecurities(nullptr, 0));
    // The 77 shows that the list is overwritten, not appended to. The ids come back in rising
    // order although 5 was added before 3.
    std::vector<uint16_t> ids{77};
    EXPECT_TRUE(cache.securities.GetPendingSecurities(&ids, 0));
    EXPECT_EQ(ids, (std::vector<uint16_t>{3, 5}));

    // The inquiry answers 5: PutSecurity marks it asked; asking 0 again keeps the mark.
    ASSERT_TRUE(PutSecurity(cache, Record(5, 1, "GAZP")));
    // At this point 3 is waiting and 5 is marked as asked, so the three reads that follow can tell
    // the parts of the set apart.
    EXPECT_TRUE(cache.securities.AddPendingSecurity(3, false));
    EXPECT_TRUE(cache.securities.GetPendingSecurities(&ids, 1));
    EXPECT_EQ(ids, (std::vector<uint16_t>{5}));
    EXPECT_TRUE(cache.securities.GetPendingSecurities(&ids, 2));
    EXPECT_EQ(ids, (std::vector<uint16_t>{3, 5}));
    // With false the asked ids are taken out and the others stay, so 5 goes and 3 remains. The
    // result fits the number left, not the number taken: it is 1 here, and 0 below, where true
    // takes out the last id as well.
    EXPECT_EQ(cache.securities.TakePendingSecurities(false), 1);
    EXPECT_TRUE(cache.securities.GetPendingSecurities(&ids, 2));
    EXPECT_EQ(ids, (std::vector<uint16_t>{3}));
    EXPECT_EQ(cache.securities.TakePendingSecurities(true), 0);
    // A call that finds nothing returns false and also empties the list, so ids from an earlier
    // call do not linger.
    EXPECT_FALSE(cache.securities.GetPendingSecurities(&ids, 2));
    EXPECT_TRUE(ids.empty());

    // Marking the same id twice succeeds both times, and the set still holds it once.
    EXPECT_TRUE(cache.securities.MarkInquiredSecurity(5));
    EXPECT_TRUE(cache.securities.MarkInquiredSecurity(5));
    EXPECT_EQ(cache.securities.GetInquiredSecurities(), (std::set<uint16_t>{5}));
    EXPECT_TRUE(cache.securities.ClearInquiredSecurities());
    EXPECT_TRUE(cache.securities.GetInquiredSecurities().empty());
}

TEST(CacheSecurities, InitRecordsMatchUpdateAndAreTakenWhenAnswered) {
    CacheStores cache;
    CSecInitRecord asked;
    asked.kindChar = 'I';
    asked.requestKind = 110;
    SetFixedChars(asked.code1, "SBER");
    SetFixedChars(asked.code2, "*");
    // False means that no stored record matched and this one was added; true, as for the reply
    // below, means that a stored one was updated.
    EXPECT_FALSE(cache.securities.PutSecInitRecord(asked, 42));
    std::vector<CSecInitRecord> answered;
    // The record is stored but has no answer yet, so there is nothing to take.
    EXPECT_FALSE(cache.securities.TakeAnsweredSecInitRecords(answered));

    CSecInitRecord reply = asked;
    // The second codes differ on purpose: the "*" in the stored record must accept whatever the
    // reply carries there.
    SetFixedChars(reply.code2, "anything");
    SetFixedChars(reply.text3, "done");
    EXPECT_TRUE(cache.securities.PutSecInitRecord(reply, 0));  // the stored "*" matches on the first code
    EXPECT_TRUE(cache.securities.TakeAnsweredSecInitRecords(answered));
    ASSERT_EQ(answered.size(), 1u);
    // The owner is the 42 given with the request, not the 0 passed with the reply, so an answer
    // can still be led back to whoever asked.
    EXPECT_EQ(answered[0].owner, 42u);
    EXPECT_EQ(FixedCharsView(answered[0].text3), "done");
    // Taking an answered record removes it, so each answer is handed out once.
    EXPECT_FALSE(cache.securities.TakeAnsweredSecInitRecords(answered));
}

TEST(CacheSecurities, ClearEmptiesTheSecuritiesAndTheirSets) {
    CacheStores cache;
    FillLists(cache);
    ASSERT_TRUE(PutSecurity(cache, Record(1, 1, "SBER")));
    cache.securities.AddPendingSecurity(2, false);
    cache.securities.MarkInquiredSecurity(1);
    CSecInitRecord record;
    cache.securities.PutSecInitRecord(record, 1);
    cache.Clear();
    EXPECT_EQ(cache.securities.GetSecurityCount(), 0u);
    EXPECT_FALSE(cache.securities.FindSecurity(1, "SBER"));
    EXPECT_FALSE(cache.securities.GetPendingSecurities(nullptr, 2));
    EXPECT_TRUE(cache.securities.GetInquiredSecurities().empty());
    // Storing SBER raised the flag and nobody took it, so a false here shows that Clear resets it
    // too.
    EXPECT_FALSE(cache.securities.TakeNewSecuritiesFlag());
    EXPECT_FALSE(cache.securities.PutSecInitRecord(record, 1));  // appended again: the old one is gone
}

TEST(CacheSecurities, PutSecurityQueuesTheSecurityEventForItsSubscribers) {
    CacheStores cache;
    FillLists(cache);
    ASSERT_TRUE(PutSecurity(cache, Record(1, 1, "SBER")));
    EXPECT_EQ(cache.events.GetQueuedEventCount(), 0u);  // nobody subscribed
    cache.events.SubscribeEvents({kAllClients, int32_t(kEventSecurity), 7}, 0x1234);
    // A subscription to another event kind, which must receive nothing when a security is stored;
    // the count of one event below depends on that.
    cache.events.SubscribeEvents({kAllClients, int32_t(kEventRate), 8}, 0x99);
    ASSERT_TRUE(PutSecurity(cache, Record(2, 1, "GAZP", "Gazprom")));
    const auto& events = cache.events.GetQueuedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, kEventSecurity);
    // The event carries the key and the subscriber number given at subscription.
    EXPECT_EQ(events[0].key, 0x1234u);
    EXPECT_EQ(events[0].subscriber, 7);
    ASSERT_NE(events[0].Body<CWebSecurity>(), nullptr);
    const CWebSecurity& web = *events[0].Body<CWebSecurity>();
    EXPECT_EQ(FixedCharsView(web.code), "GAZP");
    // Market 1 gives the value 2, a bit and not the market id.
    EXPECT_EQ(web.marketBit, 2u);
    // Record makes the first board listed the primary one, and its code goes into the event,
    // though the security is on board 2 as well.
    EXPECT_EQ(FixedCharsView(web.boardCode), "TQBR");
    EXPECT_EQ(web.lotSize, 10u);
    EXPECT_DOUBLE_EQ(web.pointValue, 1.0);  // 0.01 x 10^2 x 1.0
    EXPECT_EQ(web.tradeable, 2);

    // Neither this record nor the one in market 11 queues an event, so the count stays at 1, yet
    // PutSecurity accepts both. A missing event therefore does not mean that the security was
    // refused.
    CSecurityData special = Record(3, 14, "EURUSD");
    special.m_market14Kind = 7;
    ASSERT_TRUE(PutSecurity(cache, special));
    CSecurityData noBit = Record(4, 11, "X");
    ASSERT_TRUE(PutSecurity(cache, noBit));
    EXPECT_EQ(cache.events.GetQueuedEventCount(), 1u);
    // Subscriber 8 remains, but for rates, so the next security stored queues nothing.
    cache.events.UnsubscribeEvents(7);  // its queued event goes with it
    ASSERT_TRUE(PutSecurity(cache, Record(5, 1, "LKOH")));
    EXPECT_EQ(cache.events.GetQueuedEventCount(), 0u);
}

TEST(CacheSecurities, WritesIntoHeldRecordsGoThroughTheCache) {
    CacheStores cache;
    FillLists(cache);
    ASSERT_TRUE(PutSecurity(cache, Record(1, 1, "SBER")));
    // The function gets the held record itself, so its writes show up in later reads.
    EXPECT_TRUE(cache.securities.UpdateSecurity(1, [](CSecurityData& s) {
        SetFixedChars(s.m_fullName, "Sberbank of Russia");
        s.m_specReceived = 1;
    }));
    // For an unknown id the function is not called at all; FAIL would report it if it were.
    EXPECT_FALSE(cache.securities.UpdateSecurity(2, [](CSecurityData&) { FAIL(); }));
    EXPECT_EQ(FixedCharsView(cache.securities.GetSecurityData(1)->m_fullName), "Sberbank of Russia");
    // Both the security and the board must be there: security 1 is on boards 1 and 2, so board 3
    // fails, and so does the unknown security 9.
    EXPECT_TRUE(cache.securities.SetPitSignPrice(1, 2, 2));
    EXPECT_FALSE(cache.securities.SetPitSignPrice(1, 3, 2));
    EXPECT_FALSE(cache.securities.SetPitSignPrice(9, 2, 2));
    EXPECT_TRUE(cache.securities.GetSecurityData(1)->IsSignPriceBoard(2));
}

// Readers on other threads copy under the read lock while the WorkUp side
// announces the same securities again (their boards freed and replaced) and
// writes the details' fields and signed-price flags; the sanitizer builds
// catch a reader that touches a record being replaced.
// Under the cache's lock: readers on other threads copy while the securities
// are replaced in place.
TEST(CacheSecurities, ReadersCopyWhileSecuritiesAreReplaced) {
    CTSCache cache(nullptr);
    constexpr uint16_t kCount = 50;
    cache.Write([](CacheStores& s) {
        // Fifty records are in place before a reader starts, so a pass that sees no boards is an
        // error, not an early start.
        FillLists(s);
        for (uint16_t id = 0; id < kCount; ++id) ASSERT_TRUE(PutSecurity(s, Record(id, 1, "S")));
    });
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                // The walk over the held records stays inside the locked call, and just a number
                // leaves it. A reference to a record or its boards kept past the call could be
                // read while a writer replaces them.
                uint64_t pits = cache.Read([](const CacheStores& stores) {
                    uint64_t count = 0;
                    stores.securities.ForEachSecurity([&](const CSecurity& s) { count += s.Pits().size(); });
                    return count;
                });
                for (uint16_t id = 0; id < kCount; ++id) {
                    // The copy outlives the locked call, so its boards can be counted afterwards
                    // while the writer changes the held record.
                    const auto copy =
                        cache.Read([&](const CacheStores& stores) { return stores.securities.GetSecurityData(id); });
                    if (copy) pits += copy->Pits().size();
                }
                // Both board lists the writer uses have at least one entry, so no pass may end
                // with a count of zero.
                EXPECT_GT(pits, 0u);
                ++reads;
            }
        });
    }
    // Runs at least 200 rounds and goes on until the readers have finished 20 passes between them,
    // so that reading and replacing really overlap on a slow or busy machine. The break after
    // round 100000 keeps starved readers from making the test endless; the last check then fails.
    for (int round = 0; round < 200 || reads.load() < 20; ++round) {
        for (uint16_t id = 0; id < kCount; ++id) {
            // Odd rounds place three boards and even rounds one, so the board list keeps changing
            // size under the readers. Board 2 is in both lists, so the signed-price write below
            // finds its board in every round.
            std::vector<uint16_t> boards = round % 2 ? std::vector<uint16_t>{1, 2, 3} : std::vector<uint16_t>{2};
            ASSERT_TRUE(
                cache.Write([&](CacheStores& stores) { return PutSecurity(stores, Record(id, 1, "S", "N", boards)); }));
            cache.Write([&](CacheStores& stores) {
                return stores.securities.UpdateSecurity(id, [&](CSecurityData& s) { s.m_spec4 = round; });
            });
            cache.Write([&](CacheStores& stores) { return stores.securities.SetPitSignPrice(id, 2, 2); });
        }
        if (round > 100000) break;
    }
    // Must come before the joins: a reader leaves its loop when it sees this flag, and join would
    // otherwise wait forever.
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_GE(reads.load(), 20u);
}

}  // namespace

namespace {

TEST(WebSecurity, MarketsWithoutAKindBitGiveNoRecord) {
    struct Case {
        uint8_t market, kind;
        bool made;
        uint32_t bit;
    } cases[] = {{0, 0, true, 1},           {4, kKindFuture, true, 16}, {4, kKindOption, true, 32},
                 {4, kKindIndex, false, 0}, {7, 0, true, 32768},        {11, 0, false, 0},
                 {13, 0, false, 0},         {15, 0, true, 16384},       {16, 0, false, 0}};
    // The bit is not simply one shifted by the market id: market 7 gives 32768, not 128. In market
    // 4 the kind decides as well, with 16 for futures, 32 for options and no record for an index.
    for (const Case& c : cases) {
        CSecurityData s = Record(1, c.market, "X");
        s.m_bySecType = c.kind;
        CWebSecurity web;
        EXPECT_EQ(SecurityToWeb(s, "Zone", web), c.made) << int(c.market);
        // The fields are compared just for the cases that make a record.
        if (c.made) {
            EXPECT_EQ(web.marketBit, c.bit) << int(c.market);
            EXPECT_EQ(FixedCharsView(web.zoneName), "Zone");
        }
    }
    CSecurityData noBoards;
    noBoards.m_byMarket = 1;
    noBoards.m_classLetter = 'Q';
    CWebSecurity web;
    // A null zone name and a security without boards are both accepted: the board code stays empty
    // and the lot size 0. The suffix needs no board; here it follows from the class letter, Q
    // giving ".O".
    ASSERT_TRUE(SecurityToWeb(noBoards, nullptr, web));
    EXPECT_EQ(FixedCharsView(web.boardCode), "");
    EXPECT_EQ(web.lotSize, 0u);
    EXPECT_EQ(FixedCharsView(web.suffix), ".O");
}

}  // namespace
