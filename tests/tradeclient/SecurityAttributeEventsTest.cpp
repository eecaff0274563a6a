// The attribute events (10 to 14, 56, 67, 78), each read inside and outside a wrapper.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tradeclient/MarketEventBytes.h"

using namespace qxa;
using namespace mdtest;

namespace {

struct AttributeCase {
    const char* name;
    uint8_t code;
    uint16_t secid;
    Bytes field;
    uint8_t noticeValue;
    std::function<bool(const CSecurityData&)> holds;
};
void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.name; }

Bytes Attribute(const AttributeCase& c) { return J({{c.code}, W(c.secid), c.field}); }

class Attributes : public ::testing::TestWithParam<std::tuple<AttributeCase, bool>> {};

TEST_P(Attributes, AreReadStoredAndNoticed) {
    const AttributeCase& c = std::get<0>(GetParam());
    const bool wrapped = std::get<1>(GetParam());
    const Bytes event = wrapped ? Wrapped(Attribute(c)) : Attribute(c);
    const auto r = RunMarket(J({event, {17}}), [](CacheStores& s) {
        CSecurity* share = s.securities.Get(kShare);
        share->m_status = 0x3C;
        s.securities.Get(kFuture)->m_futBuyDeposit = 700;
    });
    ASSERT_EQ(r->thrown, "") << r->Log();
    const CSecurityData security =
        r->host.cache.Read([&](const CacheStores& s) { return CSecurityData(*s.securities.Get(c.secid)); });
    EXPECT_TRUE(c.holds(security));
    EXPECT_EQ(r->batch.m_SecNotices,
              (std::vector<uint32_t>{c.secid | uint32_t{c.code} << 16 | uint32_t{c.noticeValue} << 24}));
    EXPECT_EQ(r->batch.m_Notices.size(), 1u);  // the marker after it
}

const AttributeCase kAttributes[] = {
    {"Rate", 10, kShare, P(12345), 0, [](const CSecurityData& s) { return s.m_rateValue == 12345; }},
    {"Collateral", 11, kShare, {80}, 80, [](const CSecurityData& s) { return s.m_collateralFlag == 80; }},
    {"Obligation", 12, kShare, {90}, 90, [](const CSecurityData& s) { return s.m_obligationFlag == 90; }},
    {"OnOff", 13, kShare, {3}, 3, [](const CSecurityData& s) { return s.m_status == 0x3F; }},
    {"MarketPermitOff", 14, kShare, {0}, 0, [](const CSecurityData& s) { return s.m_status == 0x38; }},
    {"Resident", 56, kShare, {0x80}, 0x80, [](const CSecurityData& s) { return s.m_status == 0xBC; }},
    {"SettleCode", 67, kShare, Z("Y0"), 0,
     [](const CSecurityData& s) { return std::string(s.m_defaultSettleCode.data()) == "Y0"; }},
    // A negative deposit keeps the one held.
    {"Deposits", 78, kFuture, J({P64(-1), P64(2500)}), 0,
     [](const CSecurityData& s) { return s.m_futBuyDeposit == 700 && s.m_futSellDeposit == 2500; }},
};

INSTANTIATE_TEST_SUITE_P(SecurityAttributes, Attributes,
                         ::testing::Combine(::testing::ValuesIn(kAttributes), ::testing::Bool()), [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param) ? "InAWrapper" : "Alone");
                         });

// What the client is told of a market-order permit, with the security's status
// as the cache held it at that moment.
struct PermitSink final : IMainDataSink {
    struct Sent {
        uint16_t secid;
        bool permit;
        int status;  // -1: the cache does not hold the security
        friend bool operator==(const Sent&, const Sent&) = default;
    };
    CTSCache* cache = nullptr;
    std::vector<Sent> sent;
    void OnCallbackAtom(CMainData&, bool) override {}
    void OnSnapshotDone() override {}
    void SendMarketOrderPermit(uint16_t secid, bool permit) override {
        const int status = cache->Read([&](const CacheStores& s) {
            const CSecurity* security = s.securities.Get(secid);
            return security ? int{security->m_status} : -1;
        });
        sent.push_back({secid, permit, status});
    }
};

TEST(SecurityAttributes, AMarketOrderPermitIsSentBeforeTheCacheChanges) {
    for (const bool wrapped : {false, true}) {
        SCOPED_TRACE(wrapped);
        PermitSink sink;
        Bytes body;
        for (const Bytes& event : {J({{14}, W(kShare), {1}}), J({{14}, W(kShare), {0}}), J({{14}, W(kUnknown), {7}})})
            body = J({body, wrapped ? Wrapped(event) : event});
        const auto r = evtest::RunEvents(J({body, {17}}), [&](evtest::EventRun& run) {
            run.host.cache.Write([](CacheStores& s) {
                FillMarket(s);
                s.securities.Get(kShare)->m_status = 0x38;
            });
            sink.cache = &run.host.cache;
            run.host.sink = &sink;
        });
        ASSERT_EQ(r->thrown, "") << r->Log();
        EXPECT_EQ(sink.sent,
                  (std::vector<PermitSink::Sent>{{kShare, true, 0x38}, {kShare, false, 0x3C}, {kUnknown, true, -1}}));
        EXPECT_EQ(r->host.cache.Read([](const CacheStores& s) { return int{s.securities.Get(kShare)->m_status}; }),
                  0x38);
        EXPECT_EQ(r->batch.m_SecNotices.size(), 3u);
    }
}

TEST(SecurityAttributes, ASettlementCodeOfThirteenCharactersKeepsTwelve) {
    const auto r = RunMarket(J({{67}, W(kShare), Z("ABCDEFGHIJKLM"), {17}}));
    ASSERT_EQ(r->thrown, "") << r->Log();
    const std::string code = r->host.cache.Read(
        [](const CacheStores& s) { return std::string(s.securities.Get(kShare)->m_defaultSettleCode.data()); });
    EXPECT_EQ(code, "ABCDEFGHIJKL");
    EXPECT_TRUE(r->Logged("kept as its first 12 characters")) << r->Log();
    EXPECT_EQ(r->batch.m_Notices.size(), 1u);
    // Fourteen characters are no settlement code.
    EXPECT_EQ(RunMarket(J({{67}, W(kShare), Z("ABCDEFGHIJKLMN")}))->thrown, "R_SEC_DEFSETTLECODE: incorrect buffer");
}

TEST(SecurityAttributes, ASecurityNotHeldIsNoticedAndChangesNothing) {
    const auto r = RunMarket(J({{13}, W(kUnknown), {1}, {17}}));
    ASSERT_EQ(r->thrown, "");
    EXPECT_EQ(r->batch.m_SecNotices, (std::vector<uint32_t>{kUnknown | 13u << 16 | 1u << 24}));
}

struct ShortCase {
    const char* name;
    Bytes body;
    const char* thrown;
};
void PrintTo(const ShortCase& c, std::ostream* os) { *os << c.name; }
class AttributeFails : public ::testing::TestWithParam<ShortCase> {};

TEST_P(AttributeFails, WithItsLabel) { EXPECT_EQ(RunMarket(GetParam().body)->thrown, GetParam().thrown); }

INSTANTIATE_TEST_SUITE_P(
    SecurityAttributes, AttributeFails,
    ::testing::Values(ShortCase{"IdShort", {10, 0}, "RQ_MAIN R_SEC_RATE: return incorrect buffer"},
                      ShortCase{"IdShortInAWrapper", {95, 0, 2, 78, 0, 17}, "RQ_MAIN R_GO: return incorrect buffer"},
                      ShortCase{"RateShort", J({{10}, W(kShare)}), "R_SEC_RATE: incorrect buffer"},
                      ShortCase{"ByteShort", J({{56}, W(kShare)}), "R_SEC_RESIDENT: incorrect buffer"},
                      ShortCase{"SecondDepositShort", J({{78}, W(kShare), P64(5)}), "R_GO: incorrect buffer"},
                      ShortCase{"PermitShort", J({{14}, W(kShare)}), "R_SEC_MKT_PERMIT: incorrect buffer"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace

namespace {

struct PositionMarks final : IChangedClientMarks {
    std::vector<std::string> positions;
    bool IsAutoPositions() const override { return true; }
    void MarkPositionsChanged(std::string_view code) override { positions.emplace_back(code); }
    void MarkLimitsChanged(std::string_view) override {}
    void MarkDepoChanged(uint32_t) override {}
};

}  // namespace

// New deposits change every client's margin: their positions are marked
// changed (the empty code: every client); the other attributes mark nothing.
TEST(SecurityAttributes, NewDepositsMarkEveryClientsPositionsChanged) {
    PositionMarks marks;
    const auto r = evtest::RunEvents(J({{78}, W(kFuture), P64(100), P64(2500), {13}, W(kShare), {1}, {17}}),
                                     [&](evtest::EventRun& run) {
                                         run.host.cache.Write([](CacheStores& s) { FillMarket(s); });
                                         run.host.marks = &marks;
                                     });
    ASSERT_EQ(r->thrown, "") << r->Log();
    EXPECT_EQ(marks.positions, std::vector<std::string>{""});
}

TEST(SnapshotEnd, ClearsTheNewSecuritiesMark) {
    const auto r = evtest::RunEvents(J({{5}, {17}}), [](evtest::EventRun& run) {
        run.host.cache.Write([](CacheStores& s) { s.session.newSecurityMark = 1; });
    });
    ASSERT_EQ(r->thrown, "") << r->Log();
    EXPECT_EQ(r->host.cache.Read([](const CacheStores& s) { return int{s.session.newSecurityMark}; }), 0);
}
