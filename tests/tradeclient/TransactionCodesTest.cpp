#include "tradeclient/transactions/TransactionCodes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qxa {
namespace {

struct KindRow {
    uint8_t constant;
    uint8_t value;
    std::string_view text;       // after "TRANSACTION="
    std::string_view dump;       // transaction and result dumps
    std::string_view orderDump;  // order dump
};

constexpr std::string_view kUnknown = "TRN unknown";

// Every kind with a constant; any other byte has no names.
const KindRow kKindRows[] = {
    {TRN_NEWORDER, 1, "NEW_ORDER", "TRN_NEWORDER", "TRN_NEWORDER"},
    {TRN_CANCELORDER, 2, "CANCEL_ORDER", "TRN_CANCELORDER", kUnknown},
    {TRN_ZAP, 3, "CANCEL_ORDER_GROUP", "TRN_ZAP ", kUnknown},
    {TRN_NEWRPSORDER, 4, "NEW_RPS_ORDER", "TRN_NEWRPSORDER", "TRN_NEWRPSORDER"},
    {TRN_NEWRPSREPO, 5, "NEW_REPO_ORDER", "TRN_NEWRPSREPO", "TRN_NEWRPSREPO"},
    {TRN_CANCELRPSORDER, 6, "CANCEL_RPS_ORDER", "TRN_CANCELRPSORDER", kUnknown},
    {TRN_NEWREPORT4, 7, "NEW_REPORT", "TRN_NEWREPORT4", "TRN_NEWREPORT4"},
    {TRN_CANCELREPORT4, 8, "CANCEL_REPORT", "TRN_CANCELREPORT4", kUnknown},
    {TRN_AUCTION_MKT_ORDER, 10, "NEW_AUCT_ORDER", "TRN_AUCTION_MKT_ORDER", "TRN_AUCTION_MKT_ORDER"},
    {TRN_NEW_EXPIRATION, 12, "NEW_EXPIRATION", "TRN_NEW_EXPIRATION", "TRN_NEW_EXPIRATION"},
    {TRN_UPDATE_EXPIRATION, 13, "UPDATE_EXPIRATION", "TRN_UPDATE_EXPIRATION", kUnknown},
    {TRN_NEWEXTREPO, 14, "NEW_EXT_REPO_ORDER", "TRN_NEWEXTREPO", "TRN_NEWEXTREPO"},
    {TRN_NEWEXTCREPO, 15, "NEW_EXT_CREPO_ORDER", "TRN_NEWEXTCREPO", "TRN_NEWEXTCREPO"},
    {TRN_COMPLEX_REPORT, 16, "NEW_EXT_COMPLEX_REPORT", "TRN_COMPLEX_REPORT", "TRN_COMPLEX_REPORT"},
    {TRN_CANCEL_TRADES, 17, "CANCEL_TRADES", "TRN_CANCEL_TRADES", "TRN_CANCEL_TRADES"},
    {TRN_SIMPLECLEARING, 18, "SIMPLE_CLEARING", "TRN_SIMPLECLEARING", "TRN_SIMPLECLEARING"},
    {TRN_MOVE_ORDER, 19, "MOVE_ORDER", "TRN_MOVE_ORDER", "TRN_MOVE_ORDER"},
    {TRN_STOP, 20, "NEW_STOP", "TRN_STOP", kUnknown},
    {TRN_NEWOTCORDER, 21, "NEW_FORTS_OTC_ORDER", "TRN_NEWOTCORDER", "TRN_NEWOTCORDER"},
    {TRN_CANCELOTCORDER, 22, "CANCEL_FORTS_OTC_ORDER", "TRN_CANCELOTCORDER", kUnknown},
    {TRN_CANCELSTOP, 23, "CANCEL_STOPORDER", "TRN_CANCELSTOP", kUnknown},
    {TRN_CCP_REPO_ORDER, 26, "CCP_REPO_ORDER", "TRN_CCP_REPO_ORDER", "TRN_CCP_REPO_ORDER"},
    {TRN_CCP_REPOM, 27, "CCP_REPOM", "TRN_CCP_REPOM", "TRN_CCP_REPOM"},
    // Sent under its name, printed by no dump.
    {TRN_SMALL_ETS, 28, "SMALL_ETS", kUnknown, kUnknown},
    {TRN_MULTILEG, 30, "MULTILEG", "TRN_MULTILEG", kUnknown},
    {TRN_CANCEL_MULTILEG, 31, "CANCEL_MULTILEG", "TRN_CANCEL_MULTILEG", kUnknown},
};

TEST(TransactionCodes, KindNamesForEveryByte) {
    std::map<int, KindRow> rows;
    for (const KindRow& row : kKindRows) {
        EXPECT_EQ(row.constant, row.value) << row.text;
        rows[row.value] = row;
    }
    for (int v = 0; v < 256; ++v) {
        const uint8_t kind = static_cast<uint8_t>(v);
        const auto it = rows.find(v);
        const KindRow none{0, kind, "", kUnknown, kUnknown};
        const KindRow& want = it == rows.end() ? none : it->second;
        EXPECT_EQ(TransactionTextName(kind), want.text) << v;
        EXPECT_EQ(TransactionKindDumpName(kind), want.dump) << v;
        EXPECT_EQ(OrderEntryKindDumpName(kind), want.orderDump) << v;
        if (kind != TRN_CANCELORDER) {
            EXPECT_EQ(TransactionTextName(kind, true), want.text) << v;
        }
    }
    EXPECT_EQ(TransactionTextName(TRN_CANCELORDER, true), "CANCEL_COND_ORDER");
}

struct NameFamily {
    const char* family;
    std::string_view (*name)(uint8_t);
    std::vector<std::string_view> names;  // by value from 0
    std::string_view otherwise;           // for 0 when unnamed and for every value past the list
};

TEST(TransactionCodes, ResultStatusAndConditionNamesForEveryByte) {
    const NameFamily families[] = {
        {"result",
         TransactionResultName,
         {"unknown", "TRR_SUCCESS", "TRR_REJECT", "TRR_EXPIRY", "TRR_CROSS", "TRR_WRONG", "TRR_PENDING"},
         "unknown"},
        {"status",
         OrderStatusName,
         {"", "OS_WATCHING", "OS_DISABLED", "OS_EXPIRED", "OS_DENIED", "OS_FORWARDING", "OS_REJECTED", "OS_FAILED",
          "OS_ACTIVE", "OS_CANCELLED", "OS_REMOVED", "OS_MATCHED", "OS_REFUSED", "OS_WAIT", "OS_INACTIVE"},
         ""},
        {"condition",
         ConditionKindName,
         {"", "BID", "BID_OR_LAST", "ASK", "ASK_OR_LAST", "TIME", "COV_DOWN", "COV_UP", "LAST_UP", "LAST_DOWN"},
         ""},
    };
    for (const NameFamily& f : families)
        for (int v = 0; v < 256; ++v) {
            const std::string_view want = size_t(v) < f.names.size() ? f.names[v] : f.otherwise;
            EXPECT_EQ(f.name(static_cast<uint8_t>(v)), want) << f.family << " " << v;
        }
    // The constants carry the values whose names the dumps print.
    EXPECT_EQ(TransactionResultName(TRR_CROSS), "TRR_CROSS");
    EXPECT_EQ(OrderStatusName(OS_INACTIVE), "OS_INACTIVE");
    EXPECT_EQ(OrderStatusName(OS_DENIED), "OS_DENIED");
    EXPECT_EQ(ConditionKindName(COND_LAST_DOWN), "LAST_DOWN");
    EXPECT_EQ(ConditionKindName(COND_TIME), "TIME");
}

TEST(TransactionCodes, PropertyFlags) {
    const struct {
        uint8_t flags;
        std::string_view text;
        bool dumpShows;
    } cases[] = {
        {0x00, "", false},
        {PROP_MARKET_PRICE, "MarketPrice", false},  // a plain market order
        {0x11, "CancelBalance+UseCredit", true},
        {0x7F, "CancelBalance+ImmOrCancel+MarketPrice+ConstPrice+UseCredit+AlterAcc+GoodTillCancel", true},
        {0x80, "", true},  // no name, but not nothing
        {0x84, "MarketPrice", true},
        {PROP_GOOD_TILL_CANCEL, "GoodTillCancel", true},
        {PROP_ALTER_ACC | PROP_CONST_PRICE, "ConstPrice+AlterAcc", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OrderPropertyText(c.flags), c.text) << int(c.flags);
        EXPECT_EQ(DumpShowsPropertyFlags(c.flags), c.dumpShows) << int(c.flags);
        EXPECT_EQ(IsMarketOrder(c.flags), (c.flags & 0x04) != 0) << int(c.flags);
    }
    EXPECT_EQ(OrderPropertyName(PROP_IMM_OR_CANCEL), "ImmOrCancel");
    EXPECT_EQ(OrderPropertyName(0x80), "");
    EXPECT_EQ(OrderPropertyName(0x03), "");  // two bits are not one name
}

TEST(TransactionCodes, SideTexts) {
    EXPECT_EQ(SideTextName(kSideBuy), "BUY");
    EXPECT_EQ(SideTextName(kSideSell), "SELL");
    EXPECT_EQ(SideTextName('b'), "SELL");  // any letter but 'B' sells
    EXPECT_EQ(SideDumpText(kSideBuy), " Buy ");
    EXPECT_EQ(SideDumpText('\0'), " Sell ");
}

TEST(TransactionCodes, ActiveOrderRule) {
    const struct {
        uint8_t status;
        uint8_t condition;
        bool active;    // conditional orders left out
        bool withCond;  // conditional orders included
    } cases[] = {
        {OS_ACTIVE, COND_NONE, true, true},
        {OS_WAIT, COND_BID, true, true},
        {OS_WATCHING, COND_BID, false, true},
        {OS_FORWARDING, COND_TIME, false, true},
        {OS_WATCHING, COND_NONE, false, false},  // watching means nothing without a condition
        {OS_FORWARDING, COND_NONE, false, false},
        {OS_MATCHED, COND_BID, false, false},
        {OS_CANCELLED, COND_NONE, false, false},
        {0, COND_BID, false, false},
        {200, 200, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsOrderActive(c.status, c.condition, false), c.active) << int(c.status) << "/" << int(c.condition);
        EXPECT_EQ(IsOrderActive(c.status, c.condition, true), c.withCond) << int(c.status) << "/" << int(c.condition);
    }
}

}  // namespace
}  // namespace qxa
