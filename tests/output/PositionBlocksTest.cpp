// The two position blocks of the batch output: which clients' positions a batch
// reports and when, the derivatives holdings it asks the WorkUp thread for, and
// the limits flush with its period.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cache/events/MainData.h"
#include "output/BatchOutput.h"
#include "output/PositionsKit.h"
#include "output/Support.h"

using namespace qxa;
using namespace qxa::test;

namespace {

class PositionsHost : public RecordingHost, public IAccountBook {
public:
    IAccountBook& Accounts() override { return *this; }
    void ReportPositions(uint32_t clientId) override { reports.insert(clientId); }
    std::set<uint32_t> TakePositionReports() override {
        ++takes;
        std::set<uint32_t> taken;
        taken.swap(reports);
        return taken;
    }
    PositionSettings PositionOptions() const override {
        PositionSettings settings;
        settings.enabled = true;
        return settings;
    }
    bool IsAutoPositions() const override { return autopos; }
    bool HasChangedPositions() const override { return changedPositions; }
    void PostFortsPositions() override { ++fortsPosts; }
    void FlushChangedLimits() override { ++limitsFlushes; }

    std::set<uint32_t> reports;
    int takes = 0;
    bool autopos = true;
    bool changedPositions = false;
    int fortsPosts = 0;
    int limitsFlushes = 0;
};

struct Blocks : ::testing::Test {
    Blocks() {
        for (uint32_t id : {1u, 2u, 3u}) {
            c.AddClient(accounttest::Client(id, "C" + std::to_string(id)));
            CAsset money;
            money.SetFigures(1, Figures({{kFigOpening, 100 * id}}));
            c.Store(id, CAssetId::Money(kRurIndex), money);
        }
        output.SetClock([this] { return now; });
    }
    void Run(uint32_t snapshotCompleted, std::set<uint32_t> changed = {}) {
        CMainData batch;
        batch.m_ChangedPositions = std::move(changed);
        output.OnCallbackAtom(batch, snapshotCompleted);
    }
    // The client codes of the positions messages, in order.
    std::vector<std::string> Sent() {
        std::vector<std::string> codes;
        for (const ClientMessage& m : host.messages) {
            EXPECT_EQ(m.kind, 5);
            const size_t at = m.text.find("<client>");
            codes.push_back(m.text.substr(at + 8, 2));
        }
        host.messages.clear();
        return codes;
    }
    PositionsCache c;
    PositionsHost host;
    CBatchOutput output{host, c.cache};
    int64_t now = 0;
};

TEST_F(Blocks, ReportsGatherBeforeTheSnapshotAndGoOutOncePerClientAfterIt) {
    Run(0, {2});
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    EXPECT_EQ(host.takes, 0);
    // Clients announced before the snapshot was accepted still have their report due.
    host.ReportPositions(3);
    host.ready = true;
    Run(0, {2, 9});
    // Client 9 is not in the cache.
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_EQ(host.messages[2].text, "<error>Trade on unknown client.</error>");
    host.messages.pop_back();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"C2", "C3"}));
    // The batch that completes the snapshot reports every client of the cache.
    Run(1);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"C1", "C2", "C3"}));
    Run(0);
    EXPECT_EQ(Sent(), std::vector<std::string>{});
}

TEST_F(Blocks, WaitingHoldingsAreAskedForWithAutoposOnly) {
    Run(0);
    EXPECT_EQ(host.fortsPosts, 0);
    host.changedPositions = true;
    Run(0);
    EXPECT_EQ(host.fortsPosts, 1);
    host.autopos = false;
    Run(0);
    EXPECT_EQ(host.fortsPosts, 1);
}

TEST_F(Blocks, TheLimitsFlushRunsOncePerPeriodAndAtTheSnapshotsEnd) {
    Run(0);
    EXPECT_EQ(host.limitsFlushes, 0);  // not ready
    host.ready = true;
    now = 1000;
    Run(0);  // the clock starts here
    now = 1000 + CBatchOutput::kLimitsFlushPeriodMs - 1;
    Run(0);
    EXPECT_EQ(host.limitsFlushes, 0);
    Run(1);  // the snapshot's batch: at once, the clock unchanged
    EXPECT_EQ(host.limitsFlushes, 1);
    now = 1000 + CBatchOutput::kLimitsFlushPeriodMs;
    Run(0);
    Run(0);
    EXPECT_EQ(host.limitsFlushes, 2);
    host.autopos = false;
    now += 2 * CBatchOutput::kLimitsFlushPeriodMs;
    Run(0);
    EXPECT_EQ(host.limitsFlushes, 2);
}

}  // namespace
