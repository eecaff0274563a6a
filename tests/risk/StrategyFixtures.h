#pragma once
// A cache of market-14 securities for the strategy margins: an underlying
// and US options on it (lot 100, two decimals, point cost 1, so one price
// unit is one hundredth), a multi-currency client and its margin positions.
#include <string>

#include "cache/MctClients.h"
#include "cache/Securities.h"
#include "cache/ops/ClientOps.h"
#include "risk/RiskTemplateStore.h"

namespace strategytest {

using namespace qxa;

inline constexpr uint32_t kClient = 1;
inline constexpr uint32_t kOptionLot = 100;

// A security of market 14 on one primary board (1), in the client's money.
inline CSecurityData Market14(uint16_t secid, const std::string& code, int32_t price, uint32_t lot = 1) {
    CSecurityData s = test::Record(secid, 14, code.c_str(), "Name", {1});
    s.MutablePits().front().lotSize = lot;
    s.m_rateValue = price;
    s.m_currency = 0;
    s.m_baseCoefficient = 10000;
    return s;
}

// A US option on `base`: `call` or put at `strike`, expiring on `expiry`
// (days), its theoretical price `premium` (the rate value of a kind that is
// not priced by the model).
inline CSecurityData Option(uint16_t secid, const std::string& base, bool call, int32_t strike, int32_t premium,
                            int32_t expiry = 20000, uint32_t lot = kOptionLot) {
    std::string root = base;
    root.resize(6, ' ');
    std::string digits = std::to_string(strike * 10);
    digits.insert(0, 8 - digits.size(), '0');
    CSecurityData s = Market14(secid, root + "270115" + (call ? "C" : "P") + digits, premium, lot);
    SetFixedChars(s.m_baseCode, base);
    s.m_strike = strike;
    s.m_expiryDate = expiry;
    return s;
}

inline CClient MctClient() { return qxa::test::MctClientRecord(kClient); }

// Long and short coefficients of 0.5 for every market-14 security.
inline CRiskTemplate HalfTemplate() {
    CRiskTemplate t;
    t.m_markets[14].m_coefficients.SetBase(0.5);
    return t;
}

inline void FillCache(CacheStores& s, CRiskTemplateStore& templates) {
    test::FillLists(s);
    PutClient(s, MctClient());
    templates.Put(0, HalfTemplate());
}

inline void Hold(CacheStores& s, uint16_t secid, int64_t quantity) {
    s.margins.Record(kClient).SetPosition(secid, kMarginOpeningQuantity, quantity, 0, 0);
}

}  // namespace strategytest
