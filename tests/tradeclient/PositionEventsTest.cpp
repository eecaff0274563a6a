// The position events 59, 60, 69, 108 and 109 and the position notices 50
// and 51, written byte by byte and read through the event loop into the
// cache's positions, the batch and the dispatcher's marks.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cache/ops/ClientOps.h"
#include "cache/ops/PositionOps.h"
#include "common/CurrencyDict.h"
#include "model/FixedChars.h"
#include "tradeclient/MarketEventBytes.h"
#include "tradeclient/poll/ChangedClientMarks.h"

using namespace qxa;
using namespace mdtest;

namespace {

using evtest::EventRun;

constexpr uint32_t kClient = 7;      // "C7", money id 1, market 1
constexpr uint32_t kNotKept = 8;     // "C8", account type 2
constexpr uint32_t kEuroClient = 9;  // "C9", money id 2
constexpr uint32_t kAggregate = 20;  // "AG", with members 7 and 3
constexpr uint32_t kMember = 3;      // "C3"
constexpr uint32_t kStranger = 99;   // not held
constexpr uint16_t kMoney = 65535;

CClient Client(uint32_t id, const char* code, uint8_t moneyId = 1, uint8_t accountType = 0) {
    CClient c;
    c.m_id = id;
    SetFixedChars(c.m_code, code);
    c.m_moneyId = moneyId;
    c.m_accountType = accountType;
    c.m_market = 1;
    return c;
}

void Accounts(CacheStores& s, uint32_t systemVersion) {
    FillMarket(s);
    s.session.serverSysVersion = systemVersion;
    PutClient(s, Client(kClient, "C7"));
    PutClient(s, Client(kNotKept, "C8", 1, 2));
    PutClient(s, Client(kEuroClient, "C9", 2));
    PutClient(s, Client(kAggregate, "AG"));
    PutClient(s, Client(kMember, "C3"));
    PutClientBelongs(s, kClient, kAggregate, true);
    PutClientBelongs(s, kMember, kAggregate, true);
}

// What the dispatcher heard.
struct Marks final : IChangedClientMarks {
    bool autopos = true;
    std::vector<std::string> positions;
    std::vector<std::string> limits;
    std::vector<uint32_t> depo;
    bool IsAutoPositions() const override { return autopos; }
    void MarkPositionsChanged(std::string_view code) override { positions.emplace_back(code); }
    void MarkLimitsChanged(std::string_view code) override { limits.emplace_back(code); }
    void MarkDepoChanged(uint32_t client) override { depo.push_back(client); }
};

struct PollSetup {
    uint32_t systemVersion = 617;
    bool snapshotAccepted = false;
    Marks* marks = nullptr;
    void (*extra)(CacheStores&) = nullptr;
};

std::unique_ptr<EventRun> RunPoll(const Bytes& body, const PollSetup& setup = {}) {
    return evtest::RunEvents(body, [&](EventRun& r) {
        r.host.cache.Write([&](CacheStores& s) {
            Accounts(s, setup.systemVersion);
            if (setup.extra) setup.extra(s);
        });
        r.host.snapshotAccepted = setup.snapshotAccepted;
        r.host.marks = setup.marks;
    });
}

// A register block: the register, its mask and the values of the set bits.
Bytes Reg(uint8_t reg, uint8_t mask, std::initializer_list<int64_t> values) {
    Bytes out{reg, mask};
    for (const int64_t v : values) {
        const Bytes p = P(v);
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}
// Event 59: the registers, the end marker, then the header mask and its fields.
Bytes Asset(uint32_t client, uint16_t secId, const Bytes& registers, uint8_t end, const Bytes& header) {
    return Sized(59, J({P(client), W(secId), registers, {end}, header}));
}

std::optional<CAsset> Held(const EventRun& r, uint32_t client, CAssetId id) {
    return r.host.cache.Read([&](const CacheStores& s) { return GetAsset(s, client, id); });
}
CAssetId MoneyOf(const char* code) {
    return CAssetId::Money(CurrencyIndex(CurrencyDictionary().GetIndex(code, false)));
}
const CAssetId kRub = CAssetId::Money(CurrencyIndex(0));

bool Marked(const EventRun& r, uint32_t client) { return r.batch.m_ClientMarkets.count(client) != 0; }

struct Case {
    const char* name;
    Bytes events;
    PollSetup setup;
    std::function<void(const EventRun&)> check;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kAssetCases[] = {
    // Written out by hand: client 7 (0x70), money (FF FF), register 1 with mask 0x5:
    // opening 100000 (02 6A 18) and bought 2500 (41 9C); the end 255; header mask
    // 0x1 with the commission 15 (F0).
    {"MoneyByHand",
     {0x3B, 0x00, 0x0D, 0x70, 0xFF, 0xFF, 0x01, 0x05, 0x02, 0x6A, 0x18, 0x41, 0x9C, 0xFF, 0x01, 0xF0},
     {},
     [](const EventRun& r) {
         const auto a = Held(r, kClient, kRub);
         ASSERT_TRUE(a);
         EXPECT_EQ(a->GetOpeningBalance(1), 100000);
         EXPECT_EQ(a->GetBoughtFigure(1), 2500);
         EXPECT_EQ(a->commission, 15);
         // The client's own market: market 1 is bit 0.
         EXPECT_EQ(r.batch.m_ClientMarkets.at(kClient), 1u);
         // The membership fans the change out to the aggregate.
         const auto aggregate = Held(r, kAggregate, kRub);
         ASSERT_TRUE(aggregate);
         EXPECT_EQ(aggregate->GetOpeningBalance(1), 100000);
     }},
    {"OlderServerEndsWithSeven", Asset(kClient, kMoney, Reg(1, 0x1, {500}), 7, {0}), {616},
     [](const EventRun& r) {
         const auto a = Held(r, kClient, kRub);
         ASSERT_TRUE(a);
         EXPECT_EQ(a->GetOpeningBalance(1), 500);
     }},
    // Before 617, 255 is a register like any other, and one above 7 is refused.
    {"OlderServerReads255AsARegister", Asset(kClient, kMoney, J({Reg(255, 0x1, {9}), Reg(1, 0x1, {500})}), 7, {0}),
     {616},
     [](const EventRun& r) {
         EXPECT_TRUE(r.thrown.empty()) << r.thrown;
         EXPECT_FALSE(Held(r, kClient, kRub));
         EXPECT_TRUE(r.Logged("ReadClientAsset: Cl 7 register 255 refused"));
     }},
    {"RegisterSevenGoesToItsValue", Asset(kClient, kShare, J({Reg(1, 0x1, {10}), Reg(7, 0x1, {3})}), 255, {0}), {},
     [](const EventRun& r) {
         const auto a = Held(r, kClient, CAssetId::Security(kShare));
         ASSERT_TRUE(a);
         EXPECT_EQ(a->GetOpeningBalance(1), 10);
         EXPECT_EQ(a->register7Value, 3);
         EXPECT_EQ(a->GetOpeningBalance(7), 0);  // never stored as a register
         EXPECT_EQ(r.batch.m_ClientMarkets.at(kClient), 1u);  // the share's market
     }},
    // Four values are read; the balance and the order money are not taken from the event.
    {"Mask33", Asset(kClient, kMoney, Reg(1, 0x33, {1000, 999, 50, 60}), 255, J({{0x1}, P(7)})), {},
     [](const EventRun& r) {
         const auto a = Held(r, kClient, kRub);
         ASSERT_TRUE(a);
         const CAssetFigures f = a->GetFigures(1);
         EXPECT_EQ(f[kFigOpening], 1000);
         EXPECT_NE(f[kFigBalance], 999);
         EXPECT_EQ(f[kFigMoneyOut], 0);
         EXPECT_EQ(f[kFigMoneyIn], 0);
         EXPECT_EQ(a->commission, 7);  // the fields after the block are read in step
     }},
    {"UsrIsRur", Asset(kEuroClient, kMoney, Reg(1, 0x1, {42}), 255, J({{0x4}, Z("USR")})), {},
     [](const EventRun& r) {
         const auto rub = Held(r, kEuroClient, MoneyOf("RUR"));
         ASSERT_TRUE(rub);
         EXPECT_EQ(rub->GetOpeningBalance(1), 42);
         EXPECT_FALSE(Held(r, kEuroClient, MoneyOf("EUR")));
     }},
    {"MoneyOfTheClientsOwnCurrency", Asset(kEuroClient, kMoney, Reg(1, 0x1, {42}), 255, {0}), {},
     [](const EventRun& r) {
         EXPECT_FALSE(Held(r, kEuroClient, MoneyOf("RUR")));
         ASSERT_TRUE(Held(r, kEuroClient, MoneyOf("EUR")));
     }},
    // A currency text names the account of a money position only: a security
    // position is never moved onto the security a currency index would name.
    {"CurrencyOfASecurityPosition", Asset(kClient, kShare, Reg(1, 0x1, {5}), 255, J({{0x4}, Z("RUR")})), {},
     [](const EventRun& r) {
         const auto a = Held(r, kClient, CAssetId::Security(kShare));
         ASSERT_TRUE(a);
         EXPECT_EQ(a->GetOpeningBalance(1), 5);
         EXPECT_FALSE(Held(r, kClient, CAssetId::Security(0)));
         EXPECT_FALSE(Held(r, kClient, kRub));
     }},
    {"NotACurrencyCode", Asset(kClient, kMoney, Reg(1, 0x1, {5}), 255, J({{0x4}, Z("R1")})), {},
     [](const EventRun& r) {
         EXPECT_TRUE(r.thrown.empty());
         EXPECT_FALSE(Held(r, kClient, kRub));
         EXPECT_FALSE(Marked(r, kClient));
     }},
    // Nothing stored, nothing marked, not pushed as changed.
    {"AccountTypeTwo", Asset(kNotKept, kMoney, Reg(1, 0x1, {5}), 255, J({{0x1}, P(3)})), {617, true},
     [](const EventRun& r) {
         EXPECT_TRUE(r.Logged(": Cl C8 PF asset 65535."));
         EXPECT_FALSE(Held(r, kNotKept, kRub));
         EXPECT_FALSE(Marked(r, kNotKept));
         EXPECT_TRUE(r.batch.m_ChangedPositions.empty());
     }},
    {"UnknownClientsMoney", Asset(kStranger, kMoney, Reg(1, 0x1, {5}), 255, {0}), {617, true},
     [](const EventRun& r) {
         EXPECT_TRUE(r.thrown.empty());
         EXPECT_FALSE(Marked(r, kStranger));
         EXPECT_TRUE(r.batch.m_ChangedPositions.empty());
     }},
    // The change waits for its security, which is inquired after the events.
    {"UnknownSecurity", Asset(kClient, kUnknown, Reg(1, 0x1, {5}), 255, {0}), {},
     [](const EventRun& r) {
         std::vector<uint16_t> pending;
         r.host.cache.Read([&](const CacheStores& s) { return s.securities.GetPendingSecurities(&pending, 2); });
         EXPECT_EQ(pending, std::vector<uint16_t>{kUnknown});
         EXPECT_EQ(r.batch.m_ClientMarkets.at(kClient), CMainData::kAllMarkets);
     }},
    // A register above 7 refuses its event alone: the next event is applied.
    {"RegisterAboveSeven",
     J({Asset(kClient, kMoney, J({Reg(1, 0x1, {5}), Reg(9, 0x1, {6})}), 255, {0}),
        Asset(kClient, kShare, Reg(1, 0x1, {11}), 255, {0})}),
     {617, true},
     [](const EventRun& r) {
         EXPECT_TRUE(r.thrown.empty()) << r.thrown;
         EXPECT_TRUE(r.Logged("ReadClientAsset: Cl 7 register 9 refused, the event is not applied."));
         EXPECT_FALSE(Held(r, kClient, kRub));
         ASSERT_TRUE(Held(r, kClient, CAssetId::Security(kShare)));
         EXPECT_EQ(Held(r, kClient, CAssetId::Security(kShare))->GetOpeningBalance(1), 11);
     }},
    {"ChangedAfterTheSnapshot", Asset(kClient, kShare, Reg(1, 0x1, {5}), 255, {0}), {617, true},
     [](const EventRun& r) { EXPECT_EQ(r.batch.m_ChangedPositions, std::set<uint32_t>{kClient}); }},
    {"PartOfTheFirstSnapshot", Asset(kClient, kShare, Reg(1, 0x1, {5}), 255, {0}), {617, false},
     [](const EventRun& r) { EXPECT_TRUE(r.batch.m_ChangedPositions.empty()); }},
    // The poll that ends the first snapshot pushes every client anyway.
    {"AfterThisPollsSnapshotEnd", J({{5}, Asset(kClient, kShare, Reg(1, 0x1, {5}), 255, {0})}), {617, false},
     [](const EventRun& r) {
         EXPECT_EQ(r.host.snapshots, 1);
         EXPECT_TRUE(r.batch.m_ChangedPositions.empty());
     }},
};

class AssetEvent : public ::testing::TestWithParam<Case> {};

TEST_P(AssetEvent, ReadsIntoThePositions) {
    const Case& c = GetParam();
    const auto r = RunPoll(c.events, c.setup);
    c.check(*r);
    EXPECT_EQ(r->unread, 0u);
}

INSTANTIATE_TEST_SUITE_P(Layouts, AssetEvent, ::testing::ValuesIn(kAssetCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The average price text is read in the C locale; a text that is not wholly a
// finite number gives 0.
TEST(AssetEvent, AveragePriceText) {
    struct Price {
        const char* text;
        double value;
    };
    const Price prices[] = {{"123.45", 123.45}, {"7", 7.0},     {" 0.5 ", 0.5}, {"1,5", 0.0},
                            {"abc", 0.0},       {"1e999", 0.0}, {"nan", 0.0},   {"", 0.0}};
    for (const Price& p : prices) {
        SCOPED_TRACE(p.text);
        const auto r = RunPoll(Asset(kClient, kShare, Reg(1, 0x1, {5}), 255, J({{0x2}, Z(p.text)})));
        ASSERT_TRUE(r->thrown.empty()) << r->thrown;
        const auto a = Held(*r, kClient, CAssetId::Security(kShare));
        ASSERT_TRUE(a);
        EXPECT_DOUBLE_EQ(a->averagePrice, p.value);
    }
}

// Each field that cannot be read fails the poll with its label; texts longer
// than their bounds are not read.
TEST(AssetEvent, FieldsThatCannotBeRead) {
    struct Cut {
        const char* name;
        Bytes body;
        const char* label;
    };
    const Cut cuts[] = {
        {"no security", P(kClient), "ReadClientAsset: incorrect buffer 1"},
        {"no register", J({P(kClient), W(kMoney)}), "ReadClientAsset: incorrect buffer 2"},
        {"no mask", J({P(kClient), W(kMoney), {1}}), "ReadClientAsset: incorrect buffer 3"},
        {"a value short", J({P(kClient), W(kMoney), {1, 0x5}, P(1)}), "ReadClientAsset: incorrect buffer 3"},
        {"no next register", J({P(kClient), W(kMoney), Reg(1, 0x1, {1})}), "ReadClientAsset: incorrect buffer 4"},
        {"no header", J({P(kClient), W(kMoney), {255}}), "ReadClientAsset: incorrect buffer 5"},
        {"no commission", J({P(kClient), W(kMoney), {255, 0x1}}), "ReadClientAsset: incorrect buffer 5"},
        {"price text of 16", J({P(kClient), W(kMoney), {255, 0x2}, Z("1234567890.12345")}),
         "ReadClientAsset: incorrect buffer 6"},
        {"currency of 5", J({P(kClient), W(kMoney), {255, 0x4}, Z("RURXX")}), "ReadClientAsset: incorrect buffer 7"},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        const auto r = RunPoll(Sized(59, cut.body));
        EXPECT_EQ(r->thrown, cut.label);
        EXPECT_TRUE(r->Logged(cut.label));
        EXPECT_FALSE(Held(*r, kClient, kRub));
    }
}

TEST(BelongsEvent, JoinsAndLeavesAndMarksBoth) {
    {
        const auto r = RunPoll(J({{60}, P(kEuroClient), P(kAggregate), {1}}));
        ASSERT_TRUE(r->thrown.empty()) << r->thrown;
        const auto aggregates =
            r->host.cache.Read([](const CacheStores& s) { return s.belongs.GetAggregates(kEuroClient); });
        EXPECT_EQ(aggregates, std::set<uint32_t>{kAggregate});
        EXPECT_EQ(r->batch.m_ClientMarks.at(kEuroClient), kClientChanged);
        EXPECT_EQ(r->batch.m_ClientMarks.at(kAggregate), kClientChanged);
        EXPECT_EQ(r->batch.m_ClientMarkets.at(kEuroClient), CMainData::kAllMarkets);
        EXPECT_EQ(r->batch.m_ClientMarkets.at(kAggregate), CMainData::kAllMarkets);
    }
    {
        // Leaving a membership that is not there still marks both.
        const auto r = RunPoll(J({{60}, P(kNotKept), P(kAggregate), {0}}));
        ASSERT_TRUE(r->thrown.empty()) << r->thrown;
        EXPECT_EQ(r->batch.m_ClientMarks.at(kNotKept), kClientChanged);
        EXPECT_EQ(r->batch.m_ClientMarks.at(kAggregate), kClientChanged);
        EXPECT_EQ(r->batch.m_ClientMarkets.at(kNotKept), CMainData::kAllMarkets);
    }
    {
        const auto r = RunPoll(J({{60}, P(kClient), P(kAggregate)}));
        EXPECT_EQ(r->thrown, "ReadClientBelongs: incorrect buffer");
    }
}

TEST(OperEvent, StoresTheValueAndMarksTheLimits) {
    Marks marks;
    const auto r = RunPoll(J({{69}, P(kClient), W(kFuture), P(12345)}), {617, true, &marks});
    ASSERT_TRUE(r->thrown.empty()) << r->thrown;
    const auto a = Held(*r, kClient, CAssetId::Security(kFuture));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->operationsValue, 12345);
    EXPECT_EQ(r->batch.m_ClientMarkets.at(kClient), 1u << 3);  // market 4
    EXPECT_EQ(marks.limits, std::vector<std::string>{"C7"});

    Marks off;
    off.autopos = false;
    const auto quiet = RunPoll(J({{69}, P(kClient), W(kFuture), P(12345)}), {617, true, &off});
    EXPECT_TRUE(quiet->thrown.empty());
    EXPECT_TRUE(off.limits.empty());
}

// With autopos on, an operation for a client not held yet costs its own mark,
// never the poll: the events after it are read.
TEST(OperEvent, UnknownClientIsSkipped) {
    Marks marks;
    const auto r =
        RunPoll(J({{69}, P(kStranger), W(kFuture), P(5), {69}, P(kClient), W(kFuture), P(6)}), {617, true, &marks});
    EXPECT_TRUE(r->thrown.empty()) << r->thrown;
    EXPECT_TRUE(r->Logged("ReadOper: client not found: 99, skipped."));
    EXPECT_FALSE(r->Logged("ReadOper failed"));
    EXPECT_EQ(Held(*r, kClient, CAssetId::Security(kFuture))->operationsValue, 6);
    EXPECT_EQ(marks.limits, std::vector<std::string>{"C7"});
}

// A reader's own failure is told twice: its label, then its name with " failed".
TEST(OperEvent, FailuresAreReportedTwice) {
    struct Cut {
        Bytes event;
        const char* label;
        const char* failed;
    };
    const Cut cuts[] = {
        {J({{69}, P(kClient), W(kFuture)}), "ReadOper: incorrect buffer", "ReadOper failed"},
        {J({{108}, P(kClient), W(kFuture)}), "ReadInitPos: incorrect buffer", "ReadInitPos failed"},
        {Bytes{109}, "ReadFortsValues: incorrect event size", "ReadFortsValues failed"},
        {J({{109, 1}, P(kClient)}), "ReadFortsValues: incorrect buffer 2", "ReadFortsValues failed"},
        {J({{109, 3}, P(kClient), {0x1}, P(1000)}), "ReadFortsValues: incorrect buffer 3", "ReadFortsValues failed"},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.label);
        const auto r = RunPoll(cut.event);
        EXPECT_EQ(r->thrown, cut.failed);
        const std::string log = r->Log();
        const size_t label = log.find(cut.label);
        ASSERT_NE(label, std::string::npos);
        EXPECT_NE(log.find(cut.failed, label), std::string::npos);
    }
}

TEST(InitPosEvent, SetsTheOpeningOfT0AndMarksNothing) {
    const auto r = RunPoll(J({{108}, P(kClient), W(kFuture), P(40)}));
    ASSERT_TRUE(r->thrown.empty()) << r->thrown;
    const auto a = Held(*r, kClient, CAssetId::Security(kFuture));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetOpeningBalance(1), 40);
    EXPECT_TRUE(r->batch.m_ClientMarkets.empty());
}

TEST(FortsValuesEvent, AbsentValuesAreZero) {
    // Mask 0x4 only: the financial result, with a variation margin of 0.
    const Bytes body = J({P(kClient), {0x4}, P(777)});
    const auto r = RunPoll(J({{109, static_cast<uint8_t>(body.size())}, body, {62}}));
    ASSERT_TRUE(r->thrown.empty()) << r->thrown;
    const auto a = Held(*r, kClient, kRub);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->financialResult, 777);
    EXPECT_EQ(a->variationMargin, 0);
    EXPECT_EQ(a->marginRequirement, 0);
    EXPECT_TRUE(r->batch.m_ClientMarkets.empty());
    // The bytes of the block the reader did not read are stepped over.
    const Bytes longer = J({P(kClient), {0x1}, P(5), {0xAA, 0xBB}});
    const auto skipped = RunPoll(J({{109, static_cast<uint8_t>(longer.size())}, longer, {62}}));
    ASSERT_TRUE(skipped->thrown.empty()) << skipped->thrown;
    EXPECT_EQ(Held(*skipped, kClient, kRub)->variationMargin, 5);
    EXPECT_EQ(skipped->unread, 0u);
}

// The aggregate, then its members in ascending order, are marked and counted;
// the dispatcher hears of the aggregate alone.
TEST(DepoChangeEvent, MarksTheAggregateAndItsMembers) {
    const auto counter = [](const EventRun& r, uint32_t id) {
        return r.host.cache.Read([&](const CacheStores& s) { return s.idCounters.GetIdCounter(id); });
    };
    const auto before = RunPoll(Bytes{62});
    Marks marks;
    const auto r = RunPoll(J({{50}, P(kAggregate), {2}}), {617, true, &marks});
    ASSERT_TRUE(r->thrown.empty()) << r->thrown;
    for (const uint32_t id : {kAggregate, kMember, kClient}) {
        EXPECT_EQ(r->batch.m_ClientMarkets.at(id), 1u << 1) << id;
        EXPECT_EQ(counter(*r, id), counter(*before, id) + 1) << id;
    }
    EXPECT_EQ(counter(*r, kEuroClient), counter(*before, kEuroClient));
    EXPECT_EQ(marks.depo, std::vector<uint32_t>{kAggregate});
    EXPECT_TRUE(marks.positions.empty());
    EXPECT_EQ(RunPoll(J({{50}, P(kAggregate)}))->thrown, "RQ_MAIN R_DEPO_CHANGE: return incorrect buffer");
}

TEST(MoneyChangeEvent, MarksThePositionsWithAutopos) {
    struct Row {
        const char* name;
        bool autopos;
        uint32_t client;
        std::vector<std::string> positions;
        bool notFound;
    };
    const Row rows[] = {
        {"known, autopos", true, kClient, {"C7"}, false},
        {"known, no autopos", false, kClient, {}, false},
        // Logged and skipped: the session and the poll go on.
        {"unknown, autopos", true, kStranger, {}, true},
        {"unknown, no autopos", false, kStranger, {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Marks marks;
        marks.autopos = row.autopos;
        const auto r = RunPoll(J({{51}, P(row.client), {1}, {62}}), {617, true, &marks});
        EXPECT_TRUE(r->thrown.empty()) << r->thrown;
        EXPECT_EQ(r->batch.m_ClientMarkets.at(row.client), 1u);
        EXPECT_EQ(marks.positions, row.positions);
        EXPECT_EQ(r->Logged("R_MONEY_CHANGE: client not found: 99, skipped."), row.notFound);
        EXPECT_TRUE(marks.depo.empty());
    }
    EXPECT_EQ(RunPoll(J({{51}, P(kClient)}))->thrown, "RQ_MAIN R_MONEY_CHANGE: return incorrect buffer");
}

// A new derivatives session drops the empty derivatives positions of the last one.
TEST(FortsSessionEvent, NewSessionDropsEmptyDerivativesPositions) {
    PollSetup setup;
    setup.extra = [](CacheStores& s) {
        // Emptied by the trades of the last session: only its average price is left.
        CAsset emptied;
        emptied.averagePrice = 5;
        s.assets.Store(kClient, CAssetId::Security(kFuture), emptied);
        CAsset held;
        held.operationsValue = 1;
        s.assets.Store(kMember, CAssetId::Security(kFuture), held);
    };
    const auto r = RunPoll(J({{107}, P(3)}), setup);
    ASSERT_TRUE(r->thrown.empty()) << r->thrown;
    EXPECT_FALSE(Held(*r, kClient, CAssetId::Security(kFuture)));
    EXPECT_TRUE(Held(*r, kMember, CAssetId::Security(kFuture)));
    EXPECT_EQ(r->host.cache.Read([](const CacheStores& s) { return s.session.fortsSession; }), 3u);
}

}  // namespace
