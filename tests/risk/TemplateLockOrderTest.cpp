// The lock order between the cache and the template stores: a thread that
// holds the cache's lock may ask a store while another thread is inside a
// store's call that reaches the cache (the pending instruments' lookup, the
// template events' queueing). Were the store's lock held across that call,
// each thread would wait for the other for good.
//
// Each case runs on two threads of its own, and every wait has a deadline: a
// deadlock fails the case instead of hanging the run (its threads are then
// left blocked, keeping alive what they share).
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "cache/events/CacheEvents.h"
#include "cache/ops/SecurityOps.h"
#include "cache/stores/TSCache.h"
#include "risk/RiskFixtures.h"
#include "risk/RiskTemplateStore.h"
#include "risk/RuleTemplateStore.h"
#include "risk/SecurityIdLookup.h"

using namespace qxa;
using namespace risktest;

namespace {

constexpr auto kDeadline = std::chrono::seconds(30);
constexpr uint16_t kSecid = 12;
constexpr uint64_t kSubscriber = 0x5150;

// A moment one thread waits for and another reaches, perhaps more than once.
class Moment {
public:
    void Reach() {
        std::call_once(m_once, [this] { m_promise.set_value(); });
    }
    bool Wait() const { return m_future.wait_for(kDeadline) == std::future_status::ready; }

private:
    std::once_flag m_once;
    std::promise<void> m_promise;
    std::shared_future<void> m_future = m_promise.get_future().share();
};

struct Scene {
    CTSCache cache{nullptr};
    CRiskTemplateStore risks;
    CRuleTemplateStore rules;
    Moment holding;  // the holder has the cache's lock
    Moment calling;  // the caller, inside a store's call, is about to take the cache's lock
    bool asked = false;
};

// The cache's security lookup, telling the scene when it is called.
SecurityIdLookup LookupOf(Scene& scene) {
    const SecurityIdLookup cache = CacheSecurityLookup(scene.cache);
    return [&scene, cache](uint8_t market, std::string_view code) {
        scene.calling.Reach();
        return cache(market, code);
    };
}

// The cache's template event writer, as a subscriber's snapshot calls it.
std::function<void(uint8_t)> QueueOf(Scene& scene) {
    return [&scene](uint8_t id) {
        scene.calling.Reach();
        scene.cache.Write([id](CacheStores& s) { return s.events.QueueTemplateEvent(id); });
    };
}

std::vector<uint8_t> QueuedTemplateIds(const CTSCache& cache) {
    return cache.Read([](const CacheStores& s) {
        std::vector<uint8_t> ids;
        for (const CCacheEvent& e : s.events.GetQueuedEvents()) {
            EXPECT_EQ(e.kind, kEventTemplate);
            EXPECT_EQ(e.key, kSubscriber);
            EXPECT_TRUE(e.HasBody());
            if (const CTemplateEventBody* body = e.Body<CTemplateEventBody>()) ids.push_back(body->templateId);
        }
        return ids;
    });
}

// The holder takes the cache's lock exclusively; the caller then runs `call`
// and, once the call is about to take the cache's lock, the holder runs `ask`
// with the lock still held. True when both threads end by the deadline.
bool BothEnd(const std::shared_ptr<Scene>& scene, std::function<void(Scene&)> call, std::function<void(Scene&)> ask) {
    std::promise<void> holderEnd;
    std::promise<void> callerEnd;
    std::future<void> holderEnded = holderEnd.get_future();
    std::future<void> callerEnded = callerEnd.get_future();
    std::thread holder([scene, ask, end = std::move(holderEnd)]() mutable {
        scene->cache.Write([&](CacheStores&) {
            scene->holding.Reach();
            if (!scene->calling.Wait()) return;
            ask(*scene);
            scene->asked = true;
        });
        end.set_value();
    });
    if (!scene->holding.Wait()) {
        holder.detach();
        return false;
    }
    std::thread caller([scene, call, end = std::move(callerEnd)]() mutable {
        call(*scene);
        end.set_value();
    });
    const bool ended = holderEnded.wait_for(kDeadline) == std::future_status::ready &&
                       callerEnded.wait_for(kDeadline) == std::future_status::ready;
    if (ended) {
        holder.join();
        caller.join();
    } else {
        holder.detach();
        caller.detach();
    }
    return ended;
}

CRuleSecEntry RuleEntry() {
    CRuleSecEntry e;
    e.m_secid = kNoSecurity;
    std::array<int32_t, kRuleRateCount> values{};
    values[0] = 2500;
    e.m_rules = CRuleSet(values, kRulePermissionBit, 1);
    return e;
}

}  // namespace

TEST(TemplateLockOrder, AHolderOfTheCachesLockAsksTheStoresWhileTheyReachTheCache) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> call;   // a store's call that reaches the cache
        std::function<void(Scene&)> ask;    // the holder's question to that store
        std::function<void(Scene&)> check;  // after both ended
    };
    const Case cases[] = {
        {"risk templates: pending instruments, a reader",
         [](Scene& s) { EXPECT_TRUE(s.risks.ResolvePendingInstruments(LookupOf(s))); },
         [](Scene& s) {
             CRiskTemplate copy;
             EXPECT_TRUE(s.risks.Get(1, &copy));
             EXPECT_TRUE(s.risks.GetInstrumentRisk(1, Security(kSecid, 1, "SBER"), nullptr).complete);
         },
         [](Scene& s) {
             CRiskTemplate copy;
             ASSERT_TRUE(s.risks.Get(1, &copy));
             EXPECT_TRUE(copy.m_pending.empty());
             EXPECT_EQ(copy.m_instruments.count(kSecid), 1u);
         }},
        {"risk templates: pending instruments, a writer",
         [](Scene& s) { EXPECT_TRUE(s.risks.ResolvePendingInstruments(LookupOf(s))); },
         [](Scene& s) { s.risks.Remove(2); },
         [](Scene& s) { EXPECT_EQ(s.risks.GetStatus(2).state, TemplateState::kStale); }},
        {"risk templates: template events, a writer", [](Scene& s) { s.risks.QueueTemplateEvents(QueueOf(s)); },
         [](Scene& s) { s.risks.Put(3, CRiskTemplate{}); },
         // The ids were taken before the holder's template came.
         [](Scene& s) {
             EXPECT_EQ(QueuedTemplateIds(s.cache), (std::vector<uint8_t>{1, 2}));
         }},
        {"rule templates: pending instruments, a writer",
         [](Scene& s) { EXPECT_TRUE(s.rules.ResolvePending(LookupOf(s))); }, [](Scene& s) { s.rules.MarkStale(2); },
         [](Scene& s) {
             CRuleSecEntry entry;
             EXPECT_TRUE(s.rules.GetSecurity(1, kSecid, entry));
             EXPECT_EQ(s.rules.GetStale(2), 1);
         }},
        {"rule templates: template events, a writer", [](Scene& s) { s.rules.QueueTemplateEvents(QueueOf(s)); },
         [](Scene& s) { s.rules.Put(3, CRuleTemplate{}); },
         [](Scene& s) {
             EXPECT_EQ(QueuedTemplateIds(s.cache), (std::vector<uint8_t>{1, 2}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto scene = std::make_shared<Scene>();
        const CRiskTemplate::Read read = CRiskTemplate::LoadFromXml(
            "<template><instruments><instr mkt=\"1\" seccode=\"SBER\" long=\"40\"/></instruments></template>", {});
        ASSERT_TRUE(read.ok);
        ASSERT_EQ(read.risk.m_pending.size(), 1u);
        CRuleTemplate rules;
        rules.PutPending(1, "SBER", RuleEntry());
        for (const uint8_t id : {1, 2}) {
            scene->risks.Put(id, read.risk);
            scene->rules.Put(id, rules);
        }
        scene->cache.Write([](CacheStores& s) {
            s.events.SubscribeEvents({kAllClients, static_cast<int32_t>(kEventTemplate), 7}, kSubscriber);
            return PutSecurity(s, Security(kSecid, 1, "SBER"));
        });
        if (!BothEnd(scene, c.call, c.ask)) {
            ADD_FAILURE() << "the threads still wait for each other after the deadline";
            continue;
        }
        EXPECT_TRUE(scene->asked);
        c.check(*scene);
    }
}
