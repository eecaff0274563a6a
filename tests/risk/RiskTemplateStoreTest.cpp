/*
 * Drives a store of risk templates, each kept under a one-byte id, through loading, announcement,
 * fetch end, damage, concurrent use and size limits. Templates are parsed from small XML strings
 * and put into a store local to each test, so no test depends on another's templates. Remove marks
 * entries as outdated, RefreshFlagged then settles whatever is still marked, and the status calls
 * show the state between those steps. The GetInstrument calls show what a security and an optional
 * client get from the same entry.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "cache/ops/SecurityOps.h"
#include "cache/stores/TSCache.h"
#include "common/Log.h"
#include "risk/RiskFixtures.h"
#include "risk/RiskTemplateStore.h"
#include "support/TempDir.h"

using namespace qxa;
using namespace risktest;

namespace {

// Costs a passing run nothing, since wait_for returns as soon as the writer is done; only a
// blocked writer uses up the whole time.
constexpr auto kDeadline = std::chrono::seconds(30);

// The percent comes back as a fraction: 10 is written as "10.000000" and resolves to 0.10. The
// name goes into the attribute unescaped, so it must hold no quote, ampersand or angle bracket.
CRiskTemplate Named(const std::string& name, double longPercent) {
    CRiskTemplate::Read read = CRiskTemplate::LoadFromXml(
        "<template name=\"" + name + "\" long=\"" + std::to_string(longPercent) + "\"/>", {});
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(read.ok);
    return read.risk;
}

// Passes no client, so the figure comes from the template and the security alone. Templates made
// by Named list no instruments, so their top-level long value is what answers.
double LongOf(const CRiskTemplateStore& store, uint8_t id) {
    const CInstrumentRisk r = store.GetInstrumentRisk(id, Security(7, 1, "SBER"), nullptr);
    return r.coefficients.Value(kCoefLong);
}

}  // namespace

// Delivered, announced as changed, fetched again, announced for all, and
// emptied at the end of a fetch that did not bring it.
TEST(RiskTemplateStore, TheLifeOfATemplate) {
    CRiskTemplateStore store;
    struct Step {
        const char* name;
        std::function<void()> act;
        // Expected for ids 1, 2 and 3.
        std::array<TemplateState, 3> states;
        // In these rows 1 goes with a missing or stale entry and 0 with a fresh or emptied one.
        std::array<uint8_t, 3> flagBytes;
        std::array<const char*, 3> names;
    };
    using S = TemplateState;
    // The rows build on each other: one store lives through the whole table, so each row expects
    // the result of all acts before it. Moving or inserting a row changes what the later ones must
    // expect.
    const Step steps[] = {
        {"cleared", [] {}, {S::kMissing, S::kMissing, S::kMissing}, {1, 1, 1}, {"", "", ""}},
        {"delivered",
         [&] {
             // Id 2 is never put. It stays missing through every row, which shows that announcing
             // and the fetch's end create no entry for an unknown id.
             store.Put(1, Named("one", 10));
             store.Put(3, Named("three", 30));
         },
         {S::kFresh, S::kMissing, S::kFresh},
         {0, 1, 0},
         {"one", "", "three"}},
        {"announced", [&] { store.Remove(1); }, {S::kStale, S::kMissing, S::kFresh}, {1, 1, 0}, {"one", "", "three"}},
        {"not stored: nothing",
         [&] { store.Remove(2); },
         {S::kStale, S::kMissing, S::kFresh},
         {1, 1, 0},
         {"one", "", "three"}},
        {"refetched",
         [&] { store.Put(1, Named("one again", 11)); },
         {S::kFresh, S::kMissing, S::kFresh},
         {0, 1, 0},
         {"one again", "", "three"}},
        {"all announced",
         [&] { store.Remove(kAllTemplates); },
         {S::kStale, S::kMissing, S::kStale},
         {1, 1, 1},
         {"one again", "", "three"}},
        {"emptied at the fetch's end",
         [&] { store.RefreshFlagged(); },
         {S::kEmptied, S::kMissing, S::kEmptied},
         {0, 1, 0},
         {"Empty 1", "", "Empty 2"}},
        {"the counter starts again",
         [&] {
             // Only id 3 is marked here, so it becomes "Empty 1" while id 1 keeps the same name
             // from the step before. The number counts within one RefreshFlagged call, and such
             // names are not unique across ids.
             store.Remove(3);
             store.RefreshFlagged();
         },
         {S::kEmptied, S::kMissing, S::kEmptied},
         {0, 1, 0},
         {"Empty 1", "", "Empty 1"}},
    };
    for (const Step& step : steps) {
        step.act();
        for (uint8_t id = 1; id <= 3; ++id) {
            const CTemplateStatus status = store.GetStatus(id);
            EXPECT_EQ(status.state, step.states[id - 1]) << step.name << " id " << int(id);
            EXPECT_EQ(store.GetFlagByte(id), step.flagBytes[id - 1]) << step.name << " id " << int(id);
            EXPECT_EQ(status.name, step.names[id - 1]) << step.name << " id " << int(id);
            // An entry counts as present while stale or emptied too, not just while fresh.
            EXPECT_EQ(store.Has(id), status.state != S::kMissing) << step.name << " id " << int(id);
        }
        // Matched by the step's text, so renaming a row without changing this line would silently
        // skip the check. The std::string makes it compare characters and not pointers.
        if (std::string(step.name) == "announced") {
            EXPECT_DOUBLE_EQ(LongOf(store, 1), 0.10);  // the old copy serves
        }
        if (std::string(step.name) == "refetched") {
            EXPECT_DOUBLE_EQ(LongOf(store, 1), 0.11);
        }
    }
    CRiskTemplate copy;
    EXPECT_TRUE(store.Get(1, &copy));
    EXPECT_EQ(copy.m_name, "Empty 1");
    EXPECT_FALSE(store.Get(2, &copy));
    store.Clear();
    EXPECT_EQ(store.GetStatus(1).state, S::kMissing);
}

// A template that could not be read is logged, stays visible as damaged
// through announcements and fetch ends, and resolves as such.
TEST(RiskTemplateStore, ADamagedTemplateIsVisibleAndNeverPassesForTheServers) {
    testsupport::TempDir dir;
    xclog::InitLogSinks(dir.path().string(), 3);
    CRiskTemplateStore store;
    store.Put(4, Named("four", 40));
    // The tag lacks its closing bracket, so parsing fails and leaves an error text, which the
    // status and the log line must repeat.
    const CRiskTemplate::Read bad = CRiskTemplate::LoadFromXml("<template name=\"four\" long=\"10\"", {});
    ASSERT_FALSE(bad.ok);
    // Replaces the readable copy at once: unlike an announced template, whose old copy goes on
    // serving, id 4 now fails both Has and Get.
    store.PutDamaged(4, bad.error);
    // This pair of calls turns an ordinary entry into an emptied one; the damaged entry must come
    // through with its state and cause unchanged.
    store.Remove(kAllTemplates);
    store.RefreshFlagged();
    const CTemplateStatus status = store.GetStatus(4);
    EXPECT_EQ(status.state, TemplateState::kDamaged);
    EXPECT_EQ(status.cause, bad.error);
    EXPECT_EQ(store.GetFlagByte(4), 1);  // fetched again at the next chance
    EXPECT_FALSE(store.Has(4));
    EXPECT_FALSE(store.Get(4, nullptr));

    const CSecurityData s = Security(7, 1, "SBER");
    const CRiskClient client = Client();
    const CInstrumentRisk risk = store.GetInstrumentRisk(4, s, &client);
    EXPECT_EQ(risk.state, TemplateState::kDamaged);
    EXPECT_FALSE(IsDelivered(risk.state));
    EXPECT_EQ(store.GetInstrumentFlagsOrDefault(4, s, &client).state, TemplateState::kDamaged);
    EXPECT_EQ(store.GetInstrumentCoefficients(4, s, &client).state, TemplateState::kDamaged);
    EXPECT_TRUE(store.GetInstrumentFlags(4, s));  // as for an id without a template

    store.Put(4, Named("four", 41));  // a readable copy ends it
    EXPECT_EQ(store.GetStatus(4).state, TemplateState::kFresh);
    EXPECT_TRUE(IsDelivered(store.GetInstrumentRisk(4, s, &client).state));
    xclog::RemoveAllSinks();
    // Exactly one line: the announcement, the fetch's end and the lookups on the damaged entry
    // must not log it again. The files are read after the sinks are removed and while the
    // temporary directory still exists.
    EXPECT_EQ(CountContaining(LoggedLines(dir.path()), "Risk template 4 is damaged and not used: " + bad.error), 1u);
}

TEST(RiskTemplateStore, FlagsOrDefaultFollowTheClient) {
    CRiskTemplateStore store;
    CRiskTemplate::Read read =
        CRiskTemplate::LoadFromXml("<template tradeable=\"1\" marketable=\"1\" shortable=\"1\" longable=\"0\"/>", {});
    store.Put(1, read.risk);
    const CSecurityData s = Security(7, 1, "SBER");
    struct Case {
        const char* name;
        uint8_t id;
        bool hasClient;
        CRiskClient client;
        uint8_t flags;
        TemplateState state;
    };
    // The template leaves 0xF7, with 0x08 clear, where an id without a template gives 0xFF. A
    // client barred from short sales loses 0x04 as well: 0xF7 becomes 0xF3 and 0xFF becomes 0xFB.
    // Without a client, or with one not under risk control, the byte is 0 though the template is
    // fresh.
    const Case cases[] = {
        {"no client", 1, false, Client(), 0, TemplateState::kFresh},
        {"not governed", 1, true, Client(100, 1, 0), 0, TemplateState::kFresh},
        {"governed", 1, true, Client(100, 1, 1), 0xF7, TemplateState::kFresh},
        {"no short sales", 1, true, Client(100, 0, 1), 0xF3, TemplateState::kFresh},
        {"no template", 2, true, Client(100, 1, 1), 0xFF, TemplateState::kMissing},
        {"no template, no short sales", 2, true, Client(100, 0, 1), 0xFB, TemplateState::kMissing},
    };
    for (const Case& c : cases) {
        const CInstrumentRisk r = store.GetInstrumentFlagsOrDefault(c.id, s, c.hasClient ? &c.client : nullptr);
        EXPECT_TRUE(r.complete) << c.name;
        EXPECT_EQ(r.flags.m_byte, c.flags) << c.name;
        EXPECT_EQ(r.state, c.state) << c.name;
        // Two rows get here, and both 0xF3 and 0xFB masked with 0x44 give 0x40: the short-sale
        // refusal clears 0x04 and leaves 0x40 set.
        if (c.hasClient && c.client.m_riskControl && !c.client.m_shortSale) {
            EXPECT_EQ(r.flags.m_byte & 0x44, 0x40) << c.name;
        }
    }
    EXPECT_FALSE(store.GetInstrumentFlags(1, s));  // tradeable under the template
    CSecurityData halted = s;
    halted.m_status = 0;
    EXPECT_TRUE(store.GetInstrumentFlags(1, halted));
}

TEST(RiskTemplateStore, CoefficientsWithoutATemplateAreTheBuiltInBlock) {
    CRiskTemplateStore store;
    CSecurityData s = Security(7, 1, "SBER");
    s.m_baseCoefficient = 2000;
    const CRiskClient client = Client(50);
    // Id 9 was never put, yet the result is complete. A caller that must know whether a template
    // stood behind the figures has to look at the state.
    const CInstrumentRisk r = store.GetInstrumentCoefficients(9, s, &client);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.state, TemplateState::kMissing);
    EXPECT_EQ(r.coefficients.m_mask, kCoefBuiltInMask);
    EXPECT_DOUBLE_EQ(r.coefficients.Value(kCoefLong), 0.1);
    // The full resolution derives the extended values too.
    const CInstrumentRisk full = store.GetInstrumentRisk(9, s, &client);
    EXPECT_EQ(full.coefficients.m_mask, kCoefAllPresent);
    EXPECT_DOUBLE_EQ(full.coefficients.Value(kCoefLongX), 0.05);
}

// The lookups into the cache and the event queueing run with the store's lock
// released: a writer on another thread gets through while they run.
TEST(RiskTemplateStore, CallsOutsideTheStoreRunWithItsLockReleased) {
    CRiskTemplateStore store;
    // Read with an empty lookup, so the instrument cannot get its secid and stays pending. Without
    // a pending entry ResolvePendingInstruments would have no reason to call the lookup below.
    CRiskTemplate::Read read = CRiskTemplate::LoadFromXml(
        "<template><instruments><instr mkt=\"1\" seccode=\"SBER\"/></instruments></template>", {});
    store.Put(1, read.risk);
    store.Put(2, read.risk);
    // A writer that waits past the deadline is kept until the call returns, so
    // that a lock held wrongly fails the test instead of hanging it.
    std::vector<std::future<void>> writers;
    // A future from std::async waits in its destructor, so one dropped inside this lambda would
    // block within the store's call. The vector is declared after the store and is therefore
    // destroyed first, while the store the writers use still exists.
    const auto writerGetsThrough = [&store, &writers] {
        // The async policy is needed: a deferred task would not start, and wait_for would report
        // deferred instead of ready.
        writers.push_back(std::async(std::launch::async, [&store] { store.Remove(kAllTemplates); }));
        return writers.back().wait_for(kDeadline) == std::future_status::ready;
    };
    // Starts false so that a lookup that is never called fails the test. queueFree below starts
    // true because it gathers several calls, and the list of queued ids proves that those took
    // place.
    bool lookupFree = false;
    const SecurityIdLookup lookup = [&](uint8_t, std::string_view) -> std::optional<uint16_t> {
        lookupFree = writerGetsThrough();
        return 7;
    };
    EXPECT_TRUE(store.ResolvePendingInstruments(lookup));
    EXPECT_TRUE(lookupFree);
    std::vector<uint8_t> queued;
    bool queueFree = true;
    store.QueueTemplateEvents([&](uint8_t id) {
        queued.push_back(id);
        // After one failure the short circuit starts no further writer, so the deadline is waited
        // out once at most.
        queueFree = queueFree && writerGetsThrough();
    });
    EXPECT_EQ(queued, (std::vector<uint8_t>{1, 2}));
    EXPECT_TRUE(queueFree);
    CRiskTemplate copy;
    // The writers marked every template stale while the lookup ran; the resolved instrument must
    // still be there, moved from the pending list to secid 7.
    ASSERT_TRUE(store.Get(2, &copy));
    EXPECT_TRUE(copy.m_pending.empty());
    EXPECT_EQ(copy.m_instruments.count(7), 1u);
}

// The cache's lookup, with the cache's lock taken and released inside it.
TEST(RiskTemplateStore, PendingInstrumentsResolveAgainstTheCache) {
    CTSCache cache(nullptr);
    CRiskTemplateStore store;
    const SecurityIdLookup lookup = CacheSecurityLookup(cache);
    // The cache holds no securities yet, so even with a working lookup the entry stays pending,
    // and the first resolve reports false.
    CRiskTemplate::Read read = CRiskTemplate::LoadFromXml(
        "<template><instruments><instr mkt=\"1\" seccode=\"SBER\" long=\"40\"/></instruments></template>", lookup);
    store.Put(1, read.risk);
    EXPECT_FALSE(store.ResolvePendingInstruments(lookup));
    const CSecurityData sber = Security(12, 1, "SBER");
    ASSERT_TRUE(cache.Write([&](CacheStores& s) { return PutSecurity(s, sber); }));
    // True only when something was resolved: the first call files the entry under secid 12, and
    // the second finds nothing left to do.
    EXPECT_TRUE(store.ResolvePendingInstruments(lookup));
    EXPECT_FALSE(store.ResolvePendingInstruments(lookup));
    const CInstrumentRisk r = store.GetInstrumentRisk(1, sber, nullptr);
    EXPECT_DOUBLE_EQ(r.coefficients.Value(kCoefLong), 0.4);
    // A template read once the security is known files it by secid at once.
    CRiskTemplate::Read later = CRiskTemplate::LoadFromXml(
        "<template><instruments><instr mkt=\"1\" seccode=\"SBER\"/></instruments></template>", lookup);
    EXPECT_EQ(later.risk.m_instruments.count(12), 1u);
}

// Readers and writers on several threads (the thread sanitizer's case).
TEST(RiskTemplateStore, ReadersGetCopiesWhileWritersReplace) {
    CRiskTemplateStore store;
    store.Put(1, Named("one", 10));
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int n = 0; n < 3; ++n) {
        readers.emplace_back([&] {
            const CSecurityData s = Security(7, 1, "SBER");
            while (!stop) {
                CRiskTemplate copy;
                if (store.Get(1, &copy)) {
                    // Each name stored here is "one" or "Empty 1", so an empty one would mean a
                    // reader saw a half-replaced template.
                    EXPECT_FALSE(copy.m_name.empty());
                }
                const CInstrumentRisk r = store.GetInstrumentRisk(1, s, nullptr);
                EXPECT_TRUE(r.complete);
            }
        });
    }
    for (int n = 0; n < 200; ++n) {
        store.Put(1, Named("one", n));
        // Needed between the two calls around it: a template just put is fresh, and RefreshFlagged
        // would leave it as it is.
        store.Remove(kAllTemplates);
        store.RefreshFlagged();
    }
    // Must come before the joins, as the readers loop until they see it. Joining them here also
    // keeps the store and the flag alive for as long as they are used.
    stop = true;
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(store.GetStatus(1).name, "Empty 1");
}

namespace {

// Each template has its bound, and so have all of them: many categories with
// templates near the bound of one are refused past the bound in all, and a
// template that replaces one under its id counts in its place.
TEST(RiskTemplateStoreBound, TheTemplatesInAllStayWithinTheirBound) {
    qxa::CRiskTemplateStore store;
    constexpr size_t kNearOne = 8 * 1024 * 1024 - 1;
    // Rounds down to the number of such templates that fit. For a bound of N times 8 MiB with a
    // small N, fit is N and N bytes are left over, one from each template; the 7-byte template
    // further down needs at least 7 of them. The ids up to fit + 2 must also stay below 256, or
    // the cast would wrap onto other ids.
    const size_t fit = qxa::kMaxTemplatesTextBytes / kNearOne;
    for (size_t id = 1; id <= fit; ++id)
        EXPECT_TRUE(store.PutWithinBound(static_cast<uint8_t>(id), qxa::CRiskTemplate(), kNearOne)) << id;
    EXPECT_FALSE(store.PutWithinBound(static_cast<uint8_t>(fit + 1), qxa::CRiskTemplate(), kNearOne));
    // A refused template leaves nothing behind under its id, not even an empty entry.
    EXPECT_FALSE(store.Has(static_cast<uint8_t>(fit + 1)));
    // In the place of one it replaces, and a small one still fits beside them.
    EXPECT_TRUE(store.PutWithinBound(1, qxa::CRiskTemplate(), kNearOne));
    EXPECT_TRUE(store.PutWithinBound(static_cast<uint8_t>(fit + 2), qxa::CRiskTemplate(), 7));
    // Larger than the whole bound by itself, so it is refused whatever else is stored.
    EXPECT_FALSE(store.PutWithinBound(200, qxa::CRiskTemplate(), qxa::kMaxTemplatesTextBytes + 1));
}

}  // namespace
