#pragma once
// Loading a client's or a union's holdings from the cache into a portfolio
// calculation: every money and security position of each member, keyed by
// risk keys and initialised with the coefficients of the portfolio's risk
// template, the derivatives money of market 4 and 5 filed apart (kinds 80 and
// 96), and the securities the request lists valued where nothing is held.
#include <cstdint>
#include <functional>

#include "cache/stores/CacheStores.h"
#include "cache/stores/TSCache.h"
#include "risk/PortfolioCalc.h"
#include "risk/PortfolioMarket.h"
#include "risk/RiskTemplate.h"
#include "risk/RiskTemplateStore.h"

namespace qxa {

// The margin valuation sum of a multi-currency client, filed in USD as
// derivatives money of market 14.
using ClientMarginSum = std::function<double(const CacheStores& stores, uint32_t clientId)>;

// Whose portfolio: a client alone (single), a union (isUnion), or the union of
// a client (neither).
struct PortfolioOwner {
    uint32_t id = 0;
    bool isUnion = false;
    bool single = false;
};

// The risk template id of the portfolio: the client's (its union's category
// before its own) when single, else the union's; false when the owner is a
// client that is not held or has no union.
bool PortfolioTemplateId(const CacheStores& stores, const PortfolioOwner& owner, uint8_t& templateId);

// Loads the owner's holdings into `calc` under `risk`. Members are taken in
// ascending id order; a member the cache does not hold is skipped (its
// positions cannot be valued without its market and kind). False, `calc`
// unchanged, for an owner that gives no template id (above); else true when at
// least one member was loaded.
bool CalcClientMoney(const CacheStores& stores, const CRiskTemplate& risk, const PortfolioOwner& owner,
                     CPortfolioCalc& calc, const ClientMarginSum& marginSum = {});

// The same under the cache's read lock, the template taken from `templates`
// (an empty one when it has none) and copied into `used` when given; without a
// `marginSum`, an mct client's is its margin table's (ClientMargin.h). The
// cache's lock is taken before the store's.
bool CalcClientMoney(const CTSCache& cache, const CRiskTemplateStore& templates, const PortfolioOwner& owner,
                     CPortfolioCalc& calc, CRiskTemplate* used = nullptr, const ClientMarginSum& marginSum = {});

// The largest quantities that may still be bought and sold of every security
// holding of `calc` (only of the listed securities with listedOnly).
bool AddClientPositions(CPortfolioCalc& calc, const CRiskTemplate& risk, const IPortfolioMarket& market,
                        const PortfolioOwner& owner, bool listedOnly);

}  // namespace qxa
