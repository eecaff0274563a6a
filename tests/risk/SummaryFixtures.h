#pragma once
// A small cache for the clients' summaries and risk records: a spot client
// alone, an mct client with a margin record, two clients of one union and a
// client without positions, under one template that gives every coefficient.
#include "cache/Securities.h"
#include "cache/margin/MarginRecord.h"
#include "cache/ops/ClientOps.h"
#include "common/CurrencyDict.h"
#include "risk/PortfolioFixtures.h"
#include "risk/RiskTemplateStore.h"

namespace summarytest {

using namespace qxa;
using namespace portfoliotest;

inline constexpr uint16_t kShare = 10;    // market 1, P 1000 (10.00), P0 900, point cost 0.1: V = 100
inline constexpr uint16_t kForeign = 11;  // the same in USD
inline constexpr uint16_t kMct = 60;      // market 14: P 15000, P0 14000, point cost 1
inline constexpr uint16_t kUnheld = 99;   // a position's security the cache does not hold
inline constexpr uint16_t kFuture = 12;   // market 4: no part in the summaries

inline constexpr uint32_t kSpot = 1;  // C1: 10 of kShare (8 at the start, 2 to buy, 4 to sell), 900.00 money
inline constexpr uint32_t kMctClient = 2;
inline constexpr uint32_t kMember3 = 3;  // union 50: 5 of kShare
inline constexpr uint32_t kMember4 = 4;  // union 50: 3 of kShare at a fixed price
inline constexpr uint32_t kNoPositions = 5;
inline constexpr uint32_t kUnion = 50;

// Template 0 (every client's here): flags all given yes; long 0.5, short 0.6,
// Rlong 0.3, Rshort 0.4, W 0.8.
inline CRiskTemplate FullTemplate() {
    CRiskTemplate t;
    t.m_flags.m_byte = 0xFF;
    t.m_coefficients = Coefficients({0.5, 0.6, 0.5, 0.6, 0.3, 0.4, 0.3, 0.4, 0.8});
    return t;
}

inline CClient Named(uint32_t id, uint8_t market, uint8_t kind = 0, uint32_t unionId = 0) {
    CClient c = Client(id, market);
    SetFixedChars(c.m_code, "C" + std::to_string(id));
    c.m_tradingFlag = 1;
    c.m_kind = kind;
    c.m_moneyId = 1;  // RUR
    c.m_marginPercent = 100;
    c.m_unionId = unionId;
    return c;
}

inline CAsset Held(const CAssetFigures& figures, double averagePrice = 0.0, uint8_t fixed = 0) {
    CAsset a = AssetWith(1, figures);
    a.averagePrice = averagePrice;
    a.priceFixed = fixed;
    return a;
}

inline CSecurityData Market14Security() {
    CSecurityData s = qxa::test::Record(kMct, 14, "AAPL", "Apple", {1});
    s.m_rateValue = 15000;
    s.m_prevClose = 14000;
    s.m_classLetter = 'A';
    s.m_currency = kRur;
    return s;
}

inline void FillSummaries(CacheStores& s) {
    CurrencyDictionary().LoadPredefined();
    qxa::test::FillLists(s);
    s.session.SetServerFlagLetters("A");
    bool added = false;
    s.securities.Put(Security(kShare, 1, 1000, 900, 1, 0.1), 0, &added);
    s.securities.Put(Security(kForeign, 1, 1000, 900, 1, 0.1, kUsd), 0, &added);
    s.securities.Put(Security(kFuture, 4, 1000, 900, 1, 0.1), 0, &added);
    PutSecurity(s, Market14Security());

    PutUnion(s, kUnion, [] {
        CUnionRecord u;
        SetFixedChars(u.code, "U50");
        return u;
    }());
    PutClient(s, Named(kSpot, 1));
    PutClient(s, Named(kMctClient, 14, 4));
    PutClient(s, Named(kMember3, 1, 0, kUnion));
    PutClient(s, Named(kMember4, 1, 0, kUnion));
    PutClient(s, Named(kNoPositions, 1));

    s.assets.Store(kSpot, CAssetId::Security(kShare), Held(Figures(8, 2, 0, 10, 2, 4), 9.5));
    s.assets.Store(kSpot, CAssetId::Security(kUnheld), Held(Figures(5, 0, 0, 5)));
    s.assets.Store(kSpot, CAssetId::Security(kFuture), Held(Figures(3, 0, 0, 3)));
    s.assets.Store(kSpot, CAssetId::Money(CurrencyIndex(kRur)), AssetWith(0, Figures(100000, 10000, 0, 90000)));
    s.assets.Store(kMember3, CAssetId::Security(kShare), Held(Figures(5, 0, 0, 5), 9.0));
    s.assets.Store(kMember4, CAssetId::Security(kShare), Held(Figures(3, 0, 0, 3), 9.0, 1));
    // Bought today only: no opening balance.
    s.assets.Store(kMctClient, CAssetId::Security(kShare), Held(Figures(0, 7, 0, 7), 9.0));

    // 100 at the start, 30 of them offered; 100000.00 of money.
    s.margins.SetMoney(kMctClient, kMarginOpeningMoney, 10000000, 0, 0, 0, true);
    s.margins.SetPosition(kMctClient, kMct, kMarginOpeningQuantity, 100, 0, 0, true);
    s.margins.Record(kMctClient).positions.at(kMct).sellOrderQuantity = 30;
}

inline void FillTemplates(CRiskTemplateStore& templates) { templates.Put(0, FullTemplate()); }

}  // namespace summarytest
