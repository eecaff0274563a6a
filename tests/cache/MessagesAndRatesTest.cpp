// The cache's server messages, EDP rates, per-client change counts, order
// counters and password results.
#include <gtest/gtest.h>

#include <string>

#include "cache/stores/CacheStores.h"
#include "common/Log.h"
#include "model/FixedChars.h"
#include "support/LogFiles.h"

using namespace qxa;

namespace {

// Every line the library logged into the directory (a test may pass midnight).
std::vector<std::string> LoggedLines(const testsupport::fs::path& dir) {
    std::vector<std::string> lines;
    // The iterator gives the files in no fixed order, so callers may count lines but not rely on
    // their sequence across files.
    for (const auto& entry : testsupport::fs::directory_iterator(dir)) {
        for (std::string& line : testsupport::Lines(entry.path())) lines.push_back(std::move(line));
    }
    return lines;
}

size_t CountContaining(const std::vector<std::string>& lines, const std::string& part) {
    size_t n = 0;
    // The comparison adds 1 or 0, so a line that has the part twice still counts once.
    for (const std::string& line : lines) n += line.find(part) != std::string::npos;
    return n;
}

// A server that floods messages: the store keeps the latest, drops the oldest
// quarter at once with one log line, and those it keeps keep their positions.
TEST(CacheMessages, TheOldestGoPastTheBoundTheRestKeepTheirPositions) {
    constexpr size_t kBound = CServerMessageStore::kMaxMessages;
    constexpr size_t kTrim = CServerMessageStore::kTrimCount;
    testsupport::TempDir dir;
    // Logging goes to a directory of this test's own, so the count at the end sees no lines of
    // other tests.
    xclog::InitLogSinks(dir.path().string(), 3);
    CServerMessageStore store;
    CServerMessage m;
    for (size_t n = 0; n < kBound; ++n) {
        m.text = std::to_string(n);
        // AddMessage returns the position of the message, counted from 0 in an empty store.
        ASSERT_EQ(store.AddMessage(m), static_cast<int32_t>(n));
    }
    EXPECT_EQ(store.GetMessageCount(), kBound);
    // The store is full but untrimmed here. One message past the bound drops kTrim messages, which
    // leaves kBound - kTrim + 1. Its position is still kBound, because positions go on counting
    // and are not indexes into what is left.
    m.text = "next";
    EXPECT_EQ(store.AddMessage(m), static_cast<int32_t>(kBound));
    EXPECT_EQ(store.GetMessageCount(), kBound - kTrim + 1);
    CServerMessage out;
    // Positions 0 to kTrim - 1 are gone; kTrim is now the lowest that can be read, and it still
    // finds its own text.
    EXPECT_FALSE(store.GetMessageAt(static_cast<int32_t>(kTrim - 1), &out));
    ASSERT_TRUE(store.GetMessageAt(static_cast<int32_t>(kTrim), &out));
    EXPECT_EQ(out.text, std::to_string(kTrim));
    ASSERT_TRUE(store.GetMessageAt(static_cast<int32_t>(kBound), &out));
    EXPECT_EQ(out.text, "next");
    EXPECT_FALSE(store.GetMessageAt(static_cast<int32_t>(kBound + 1), &out));

    m.text.clear();
    // After the first trimming there is room for kTrim - 1 more, so the kTrim-th add trims again
    // and returns the count to kBound - kTrim + 1. Three such rounds and the first trimming make
    // the 4 log lines expected below.
    for (size_t n = 0; n < 3 * kTrim; ++n) store.AddMessage(m);  // a trimming every kTrim: three more
    EXPECT_LE(store.GetMessageCount(), kBound);
    // The sinks go before the files are read, so logging has ended when the lines are counted.
    xclog::RemoveAllSinks();
    EXPECT_EQ(CountContaining(LoggedLines(dir.path()), "Server messages: " + std::to_string(kTrim) + " oldest dropped"),
              4u);

    // Clearing also restarts the positions at 0.
    store.Clear();
    EXPECT_EQ(store.AddMessage(m), 0);
    EXPECT_FALSE(store.GetMessageAt(1, &out));
}

TEST(CacheMessages, NoMessageOutsideTheList) {
    CacheStores cache;
    CServerMessage m;
    m.text = "kept";
    EXPECT_EQ(cache.messages.AddMessage(m), 0);
    EXPECT_EQ(cache.messages.AddMessage(m), 1);
    CServerMessage out;
    out.text = "untouched";
    // Positions 0 and 1 are the valid ones here. A failed read must leave the caller's message
    // alone, which the text set above shows.
    EXPECT_FALSE(cache.messages.GetMessageAt(-1, &out));
    EXPECT_FALSE(cache.messages.GetMessageAt(2, &out));
    EXPECT_EQ(out.text, "untouched");
    EXPECT_TRUE(cache.messages.GetMessageAt(1, &out));
    EXPECT_EQ(out.text, "kept");
    cache.Clear();
    EXPECT_EQ(cache.messages.GetMessageCount(), 0u);
}

CEdpRate Rate(const char* code, int32_t value) {
    CEdpRate r;
    // The code is a fixed-size character field, so it is filled through SetFixedChars.
    SetFixedChars(r.code, code);
    r.rate = value;
    return r;
}

TEST(CacheEdpRates, OneRecordPerCodeOfAnyLetterCase) {
    CacheStores cache;
    cache.edpRates.PutEdpRate(Rate("USD", 1));
    // Replaces the rate put for USD, since letter case does not separate codes; with EUR that
    // makes the 2 records counted below.
    cache.edpRates.PutEdpRate(Rate("usd", 2));
    cache.edpRates.PutEdpRate(Rate("EUR", 3));
    EXPECT_EQ(cache.edpRates.GetEdpRecord("Usd")->rate, 2);
    EXPECT_EQ(cache.edpRates.GetEdpRecord("EUR")->rate, 3);
    // The whole code must match, so a leading part such as US finds nothing; a null code gives an
    // empty result as well.
    EXPECT_FALSE(cache.edpRates.GetEdpRecord("US"));
    EXPECT_FALSE(cache.edpRates.GetEdpRecord(nullptr));
    EXPECT_EQ(cache.edpRates.GetUnresolvedEdpRateCount(), 2u);
    cache.Clear();
    EXPECT_FALSE(cache.edpRates.GetEdpRecord("EUR"));
}

TEST(CacheCounters, CountChangesPerClientAndQueuePasswordResults) {
    CacheStores cache;
    // Reading a client that was never counted gives 0, and the first increment then returns 1.
    EXPECT_EQ(cache.idCounters.GetIdCounter(5), 0u);
    EXPECT_EQ(cache.idCounters.IncIdCounter(5), 1u);
    EXPECT_EQ(cache.idCounters.IncIdCounter(5), 2u);
    EXPECT_EQ(cache.idCounters.IncIdCounter(6), 1u);
    EXPECT_TRUE(cache.events.PutPasswordResultEvent(3, "done", 256));
    EXPECT_EQ(cache.events.GetQueuedEventCount(), 1u);
    cache.Clear();
    EXPECT_EQ(cache.idCounters.GetIdCounter(5), 0u);
}

// Client ids and password results come from the server in any number: the
// counters take a bounded number of clients, the queue the latest results; the
// first refusal of a session is logged, not each.
TEST(CacheCounters, ClientsCountedAndPasswordResultsKeptAreBounded) {
    constexpr uint32_t kClients = CIdCounters::kMaxClients;
    constexpr size_t kResults = CCacheEvents::kPasswordResultsKept;
    testsupport::TempDir dir;
    xclog::InitLogSinks(dir.path().string(), 3);
    CacheStores cache;
    // Ids 0 to kClients - 1 fill the counters exactly.
    for (uint32_t client = 0; client < kClients; ++client) ASSERT_EQ(cache.idCounters.IncIdCounter(client), 1u);
    // A refusal returns 0, distinct from the 1 of a first count, and stores nothing for that
    // client.
    EXPECT_EQ(cache.idCounters.IncIdCounter(kClients), 0u);
    EXPECT_EQ(cache.idCounters.IncIdCounter(kClients + 1), 0u);
    EXPECT_EQ(cache.idCounters.GetIdCounter(kClients), 0u);
    EXPECT_EQ(cache.idCounters.IncIdCounter(7), 2u);  // a client counted goes on counting
    EXPECT_EQ(cache.idCounters.Count(), kClients);

    for (size_t n = 0; n < 3 * kResults; ++n) {
        // The result is cast to one byte, so the numbers checked below match their events only
        // while 3 * kResults is at most 256.
        ASSERT_TRUE(cache.events.PutPasswordResultEvent(static_cast<uint8_t>(n), "done", 256));
    }
    // Two thirds of the results have been dropped from the front; those left run from 2 * kResults
    // to 3 * kResults - 1.
    ASSERT_EQ(cache.events.GetQueuedEventCount(), kResults);
    EXPECT_EQ(cache.events.GetQueuedEvents().front().Body<CPasswordResultBody>()->result,
              2 * kResults);  // the latest kept, in order
    EXPECT_EQ(cache.events.GetQueuedEvents().back().Body<CPasswordResultBody>()->result, 3 * kResults - 1);
    xclog::RemoveAllSinks();
    const auto lines = LoggedLines(dir.path());
    // Two clients were refused and 2 * kResults results dropped, yet each kind of loss has a
    // single line.
    EXPECT_EQ(CountContaining(lines, "Change counters: "), 1u);
    EXPECT_EQ(CountContaining(lines, "Password change results: "), 1u);

    cache.Clear();
    // Clearing makes room again, so the id refused before now starts at 1.
    EXPECT_EQ(cache.idCounters.IncIdCounter(kClients), 1u);
    EXPECT_EQ(cache.events.GetQueuedEventCount(), 0u);
}

TEST(CacheCounters, OrderCountersByKindGroup) {
    struct Case {
        uint8_t stored;
        // A count added under stored must be visible through sameGroup, and the reverse. A pair of
        // equal numbers checks that kind by itself only.
        uint8_t sameGroup;
    } cases[] = {{1, 26}, {10, 1}, {4, 4}, {5, 27}, {14, 15}, {7, 18}, {16, 17}, {20, 20}, {21, 21}};
    for (const Case& k : cases) {
        COrderCounters c;
        c.AddOrderKindCount(k.stored, 1);
        c.AddOrderKindCount(k.stored, 1);
        EXPECT_EQ(c.GetOrderCount(k.sameGroup), 2u) << int(k.stored);
        // As uint32_t, -1 is 4294967295; adding it wraps the count from 2 to 1, which is how an
        // order is taken off. It goes in through the other kind to show that both share one
        // counter.
        c.AddOrderKindCount(k.sameGroup, static_cast<uint32_t>(-1));
        EXPECT_EQ(c.GetOrderCount(k.stored), 1u) << int(k.stored);
    }
    COrderCounters c;
    c.AddOrderKindCount(2, 1);  // not counted
    c.AddOrderKindCount(1, 1);
    // Kind 2 leaves no count even under its own number, and the one order of kind 1 shows under 26
    // but not under 4, which belongs to another group.
    EXPECT_EQ(c.GetOrderCount(2), 0u);
    EXPECT_EQ(c.GetOrderCount(4), 0u);
    EXPECT_EQ(c.GetOrderCount(26), 1u);
}

}  // namespace
