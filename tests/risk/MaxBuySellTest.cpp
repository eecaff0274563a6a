#include <gtest/gtest.h>

#include "risk/PortfolioFixtures.h"
#include "risk/RiskFlags.h"

using namespace qxa;
using namespace portfoliotest;

namespace {

constexpr uint16_t kSecid = 10;
constexpr uint8_t kAllFlags = 0xFF;
constexpr uint8_t kNotLongable = 0xFF & ~kFlagLongable;
constexpr uint8_t kNotShortable = 0xFF & ~kFlagShortable;

const CRiskKey kKey(kRiskKindHolding, kRur, 1, kSecid, 0);

// A client with `money` hundredths of RUR and a holding of the security
// (100.00 a piece, lot 10, long and short rate 0.5, W 1).
struct Book {
    FakeMarket market;
    CPortfolioCalc calc;

    Book(int64_t money, int64_t balance, int64_t pendingBuy, uint8_t flags, double rate = 0.5, uint32_t lot = 10) {
        market.securities[kSecid] = Security(kSecid, 1, 10000, 10000, lot);
        market.clients[1] = Client(1, 1);
        AddMoneyHolding(calc, market, market.clients[1], kRur, AssetWith(0, Figures(money, 0, 0, money)));
        AddSecurityHolding(calc, market, market.securities[kSecid], market.clients[1], kRur, 0,
                           AssetWith(1, Figures(balance, 0, 0, balance, pendingBuy)),
                           Coefficients({rate, rate, 0, 0, 0, 0, 0, 0, 1}), flags);
        calc.SecurityFilter = {kSecid};  // a holding of nothing still counts
    }
    const CPortfolioPosition& Holding() const { return calc.Positions.at(kKey); }
};

}  // namespace

// Cover = money + balance x 10,000 (W 1); a buy of q more pieces needs
// 5,000 x (balance + pending + q) and a sell 5,000 x |balance - q| (the
// other side stays charged for what is held), strictly below the cover.
TEST(MaxBuySell, FindsTheMostLotsTheCoverAllows) {
    struct Case {
        const char* name;
        int64_t money, balance, pendingBuy;
        uint8_t flags;
        int64_t maxBuy, maxSell;
    };
    const Case cases[] = {
        // 400,000 > 5,000 x (30 + q): q < 50, 4 lots; > 5,000 x |30 - q|: q < 110, 10 lots.
        {"long 30", 100000, 30, 0, kAllFlags, 40, 100},
        // The pending 20 count in: 5,000 x (50 + q) < 400,000, q < 30: 2 lots more, 4 in all.
        {"long 30, 20 pending", 100000, 30, 20, kAllFlags, 40, 100},
        // Without the longable flag only a short may be closed: none here.
        {"long, not longable", 100000, 30, 0, kNotLongable, 0, 100},
        // Without the shortable flag no more than is held may be sold: 3 lots.
        {"long, not shortable", 100000, 30, 0, kNotShortable, 40, 30},
        // Cover 700,000 would allow 16 lots; closing the short of 30 allows 3.
        // Selling more: 5,000 x (30 + q) < 700,000, q < 110: 10 lots.
        {"short 30, not longable", 1000000, -30, 0, kNotLongable, 30, 100},
        // 1 lot needs 50,000 against 1,000: nothing but what is pending.
        {"too little money", 1000, 0, 0, kAllFlags, 0, 0},
        {"too little money, 20 pending", 1000, 0, 20, kAllFlags, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book book(c.money, c.balance, c.pendingBuy, c.flags);
        book.calc.CalcMaxBuySell(book.market, nullptr, 1, false, false);
        EXPECT_EQ(book.Holding().MaxBuy, c.maxBuy);
        EXPECT_EQ(book.Holding().MaxSell, c.maxSell);
    }
}

TEST(MaxBuySell, StopsAt999999Lots) {
    Book book(100000, 0, 0, kAllFlags, 0.0);  // nothing is ever required
    book.calc.CalcMaxBuySell(book.market, nullptr, 1, false, false);
    EXPECT_EQ(book.Holding().MaxBuy, 999999 * 10);
    EXPECT_EQ(book.Holding().MaxSell, 999999 * 10);
}

// The search probes copies: the calculator keeps its holdings, and filling
// the quantities first does not change what Calculate finds.
TEST(MaxBuySell, LeavesTheHoldingsAsTheyWere) {
    Book book(100000, 30, 0, kAllFlags);
    const PortfolioPositions before = book.calc.Positions;
    book.calc.CalcMaxBuySell(book.market, nullptr, 1, false, false);
    ASSERT_EQ(book.calc.Positions.size(), before.size());
    for (const auto& [key, p] : before) EXPECT_EQ(book.calc.Positions.at(key).Registers, p.Registers);
    book.calc.Calculate(nullptr);
    EXPECT_DOUBLE_EQ(book.calc.Total()->InitReq, 150000.0);  // 30 x 10,000 x 0.5
}

// Nothing to search for, each without a fault: a lot of 0 from the server
// (never divided by), a security the cache no longer holds, one that may not
// be traded, a holding left out by the filter.
TEST(MaxBuySell, HoldingsWithoutASearchKeepZero) {
    struct Case {
        const char* name;
        void (*change)(Book&);
        bool useFilter;
    };
    const Case cases[] = {
        {"lot of 0", [](Book& b) { b.market.securities[kSecid].MutablePits()[0].lotSize = 0; }, false},
        {"security not in the cache", [](Book& b) { b.market.securities.clear(); }, false},
        {"not tradeable", [](Book& b) { b.calc.Positions.at(kKey).Flags = 0xFF & ~kFlagTradeable; }, false},
        {"no primary board", [](Book& b) { b.market.securities[kSecid].MutablePits()[0].primary = 0; }, false},
        {"swap", [](Book& b) { b.market.securities[kSecid].m_bySecType = kKindSwap; }, false},
        {"not in the filter", [](Book& b) { b.calc.SecurityFilter = {99}; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book book(100000, 30, 0, kAllFlags);
        book.calc.Positions.at(kKey).MaxBuy = book.calc.Positions.at(kKey).MaxSell = c.useFilter ? 7 : 0;
        c.change(book);
        book.calc.CalcMaxBuySell(book.market, nullptr, 1, false, c.useFilter);
        EXPECT_EQ(book.Holding().MaxBuy, c.useFilter ? 7 : 0);  // a holding left out is not touched
        EXPECT_EQ(book.Holding().MaxSell, c.useFilter ? 7 : 0);
    }
}

// A security on a board of another currency: the probe files the order's
// money as pending out of that currency, whose risk then limits the buy.
TEST(MaxBuySell, AnOrderInAnotherCurrencyDrawsOnThatCurrency) {
    FakeMarket market;
    market.rates = {{kRur, 1.0}, {kUsd, 1.0}};
    market.securities[kSecid] = Security(kSecid, 1, 10000, 10000, 10, 1.0, kRur, kUsd);
    market.clients[1] = Client(1, 1);
    CRiskTemplate risk;
    risk.m_currencies["USD"].m_coefficients = Coefficients({0, 1, 0, 0, 0, 0, 0, 0, 1});
    CPortfolioCalc calc;
    AddMoneyHolding(calc, market, market.clients[1], kRur, AssetWith(0, Figures(100000, 0, 0, 100000)));
    AddSecurityHolding(calc, market, market.securities[kSecid], market.clients[1], kRur, 0,
                       AssetWith(1, Figures(0, 0, 0, 0)), Coefficients({0, 0, 0, 0, 0, 0, 0, 0, 1}));
    calc.SecurityFilter = {kSecid};
    calc.CalcMaxBuySell(market, &risk, 1, false, false);
    // No requirement of the security; q pieces take 10,000 q USD hundredths
    // out, charged at short 1.0: 10,000 q < cover 100,000, q < 10: 0 lots of 10.
    EXPECT_EQ(calc.Positions.at({64, kRur, 1, kSecid, 0}).MaxBuy, 0);
    // Selling brings USD in: charged at long 0, nothing limits it.
    EXPECT_EQ(calc.Positions.at({64, kRur, 1, kSecid, 0}).MaxSell, 999999 * 10);
}

TEST(OrderMoney, FilesEachLegInItsCurrency) {
    FakeMarket market;
    market.rates = {{kRur, 1.0}, {kUsd, 90.0}};
    const CClient client = Client(3, 1);
    CRiskTemplate risk;
    risk.m_assets["USD_BA"].m_id = 12;
    risk.m_assets["USD_BA"].m_k = 4000;
    risk.m_assetCodes[12] = "USD_BA";
    SetFixedChars(risk.m_currencies["USD"].m_ba, "USD_BA");
    risk.m_currencies["USD"].m_coefficients = Coefficients({0.2, 0.3, 0, 0, 0, 0, 0, 0, 1});

    CSecurityData usdBoard = Security(1, 1, 10000, 10000, 1, 1.0, kRur, kUsd);  // a RUR stock on a USD board
    CSecurityData sameCurrency = Security(2, 1, 10000, 10000);
    CSecurityData pair = Security(3, 15, 9000, 9000, 1, 1.0, kUsd, kRur);  // USD bought for RUR
    CSecurityData swap = pair;
    swap.m_bySecType = kKindSwap;
    CSecurityData futures = Security(4, 4, 10000, 10000, 1, 1.0, kRur, kUsd);
    CSecurityData ownFutures = Security(5, 4, 10000, 10000);

    struct Leg {
        uint8_t currency;
        uint32_t assetId;
        int64_t out, in;
    };
    struct Case {
        const char* name;
        const CSecurityData* security;
        uint16_t board;
        char side;
        int64_t quantity, amount;
        bool touched;
        std::vector<Leg> legs;
    };
    const Case cases[] = {
        // (10000 x 1.0 + 0) x 5 = 50,000 USD hundredths paid for a buy...
        {"buy on a USD board", &usdBoard, kBoardPrimary, 'B', 5, 0, true, {{kUsd, 12, 50000, 0}}},
        // ...and received for a sell.
        {"sell on a USD board", &usdBoard, kBoardPrimary, 'S', 5, 0, true, {{kUsd, 12, 0, 50000}}},
        {"an amount given", &usdBoard, kBoardPrimary, 'B', 5, 300, true, {{kUsd, 12, 30000, 0}}},
        // Same currency: the money holding is there, no pending money.
        {"same currency", &sameCurrency, kBoardPrimary, 'B', 5, 0, true, {{kRur, 0, 0, 0}}},
        // Two legs: RUR paid for the price, USD received for the quantity.
        {"pair bought", &pair, kBoardPrimary, 'B', 1000, 0, true, {{kRur, 0, 9000000, 0}, {kUsd, 12, 0, 100000}}},
        {"pair sold", &pair, kBoardPrimary, 'S', 1000, 0, true, {{kRur, 0, 0, 9000000}, {kUsd, 12, 100000, 0}}},
        // Derivatives carry money only from a board of another currency.
        {"futures on a USD board", &futures, kBoardPrimary, 'B', 5, 0, true, {{kUsd, 12, 50000, 0}}},
        {"futures", &ownFutures, kBoardPrimary, 'B', 5, 0, false, {}},
        {"swap", &swap, kBoardPrimary, 'B', 5, 0, false, {}},
        {"no such board", &usdBoard, 7, 'B', 5, 0, false, {}},
        {"no board", &usdBoard, kBoardNone, 'B', 5, 0, false, {}},
        {"no security", nullptr, kBoardPrimary, 'B', 5, 0, false, {}},
        {"nothing to pay", &usdBoard, kBoardPrimary, 'B', 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PortfolioPositions positions;
        EXPECT_EQ(CPortfolioCalc::AddOrderMoney(positions, c.security, c.board, market, client, &risk, 8, c.side,
                                                c.security ? c.security->m_rateValue : 0, c.quantity, c.amount),
                  c.touched);
        ASSERT_EQ(positions.size(), c.legs.size());
        for (const Leg& leg : c.legs) {
            const auto it = positions.find({kRiskKindHolding, leg.currency, 1, kRiskNoSecurity, leg.assetId});
            ASSERT_NE(it, positions.end()) << int(leg.currency);
            EXPECT_EQ(it->second.PendingOut, leg.out);
            EXPECT_EQ(it->second.PendingIn, leg.in);
            EXPECT_EQ(it->second.ClientId, 3u);
            EXPECT_EQ(it->second.SetoffK, leg.currency == kUsd ? 4000u : 5000u);
            EXPECT_DOUBLE_EQ(it->second.Coefs[kCoefShort], leg.currency == kUsd ? 0.3 : 0.0);  // RUR: zero base
        }
    }
}
