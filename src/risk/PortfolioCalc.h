#pragma once
// The portfolio calculation of one client or union: from its holdings to
// underlying-asset totals, currency totals and the portfolio total (equity,
// cover, initial and maintenance requirements, P&L, GO), and per holding the
// largest quantity that may still be bought or sold.
//
// A plain object for one request on one thread: it takes no lock and handles
// no failure of its caller's; an exception leaves it to the caller, who owns
// what the session does about it. What it needs of the cache it asks through
// IPortfolioMarket, which copies under the cache's lock per question.
//
// Use: the loader fills Positions with holdings (and the caller may fill
// SecurityFilter); optionally CalcMaxBuySell; then Calculate; then read the
// totals and the portfolio total (Total()).
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "risk/PortfolioMarket.h"
#include "risk/PortfolioPosition.h"
#include "risk/RiskKey.h"
#include "risk/RiskTemplate.h"

namespace qxa {

using PortfolioPositions = std::map<CRiskKey, CPortfolioPosition>;

class CPortfolioCalc {
public:
    PortfolioPositions Positions;
    int64_t FortsFinres = 0;
    int64_t FortsOperations = 0;
    int64_t FortsGo = 0;
    int64_t OpenEquity = 0;
    int64_t Equity = 0;
    int64_t Cover = 0;
    int64_t Value = 0;
    int64_t ExtraMoneyTotal = 0;
    // Securities the request names: valued even where nothing is held.
    std::vector<uint16_t> SecurityFilter;
    // Clients of market 15 with their flag byte set, noted by the loader.
    std::set<uint32_t> FlaggedMarket15Clients;

    CPortfolioCalc() { Reset(true); }

    void Reset(bool clearPositions);
    bool HasSecurity(uint16_t secid) const;
    // The first `from` in SecurityFilter becomes `to`.
    void ReplaceSecurity(uint16_t from, uint16_t to);
    // Adds the secid of every security holding; true when the set is then not empty.
    bool CollectSecurities(std::set<uint16_t>& secids) const;

    // Computes every figure from the holdings (template none: the defaults).
    // Totals a previous run filed are dropped first, so a second run gives the
    // same figures rather than counting them again.
    void Calculate(const CRiskTemplate* risk);
    // The portfolio total after Calculate, else null.
    const CPortfolioPosition* Total() const;

    // Fills MaxBuy and MaxSell of every security holding (of SecurityFilter's
    // only with useFilter) by probing copies of this calculator; nothing else
    // here changes. The id and the union flag are the request's, not used.
    void CalcMaxBuySell(const IPortfolioMarket& market, const CRiskTemplate* risk, uint32_t id, bool isUnion,
                        bool useFilter);

    // Files the money side of an order of `quantity` pieces at `price` (or of
    // `amount` in currency units) on the board into the money holdings of
    // `positions`; true when a money holding was touched. `reg` is the
    // settlement register the order books into; the money legs do not use it.
    static bool AddOrderMoney(PortfolioPositions& positions, const CSecurityData* security, uint16_t board,
                              const IPortfolioMarket& market, const CClient& client, const CRiskTemplate* risk,
                              uint32_t reg, char side, int32_t price, int64_t quantity, int64_t amount);

private:
    // How far the cover stays above the initial requirement with q more pieces
    // of the holding bought (sold), positive while that is allowed: on a copy
    // of this calculator, made in `copy`.
    double Slack(const CRiskKey& key, const CSecurityData& security, const CClient& client,
                 const IPortfolioMarket& market, const CRiskTemplate* risk, char side, int64_t quantity,
                 CPortfolioCalc& copy) const;
};

}  // namespace qxa
