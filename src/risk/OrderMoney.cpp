// The money side of an order: the money holdings an order on a board of
// another currency (or a two-legged market-15 instrument) will draw on or
// pay into, filed as pending money out of or into each leg's currency.
#include "common/CurrencyDict.h"
#include "model/DecimalScale.h"
#include "model/Pit.h"
#include "risk/PortfolioCalc.h"

namespace qxa {

namespace {

constexpr uint8_t kMarket14 = 14;
constexpr uint8_t kMarket15 = 15;

int32_t BoardCurrency(const CSecurityData& security, const CPit& pit) {
    return pit.currency == kPitCurrencyOfSecurity ? security.m_currency : pit.currency;
}

}  // namespace

// Works leg by leg: computes the leg's amount, finds or makes the client's money holding in the
// leg's currency, and adds pending money only when the order crosses currencies. A cash order in
// the security's own currency therefore makes the holding and returns true with nothing pending.
bool CPortfolioCalc::AddOrderMoney(PortfolioPositions& positions, const CSecurityData* security, uint16_t board,
                                   const IPortfolioMarket& market, const CClient& client, const CRiskTemplate* risk,
                                   uint32_t /*reg*/, char side, int32_t price, int64_t quantity, int64_t amount) {
    if (!security || board == kBoardNone || security->IsSwap()) return false;
    const CPit* pit = security->FindPit(board);
    if (!pit) return false;

    const uint8_t secMarket = security->m_byMarket;
    const bool twoLegs = secMarket == kMarket15;  // a swap was refused above
    const bool derivative = secMarket == 4 || secMarket == 5;
    const bool cash = !derivative && !(secMarket == kMarket14 && market.HasServerFlagLetter(security->m_classLetter));
    const bool amountGiven = amount != 0;
    const int32_t boardCurrency = BoardCurrency(*security, *pit);
    // A two-legged order given by amount does not count as crossing currencies, so its holdings
    // are made but get no pending money.
    const bool crossCurrency = boardCurrency != security->m_currency && !(twoLegs && amountGiven);
    const uint8_t rur = RurCurrencyIndex();

    bool touched = false;
    for (int leg = 0; leg < (twoLegs ? 2 : 1); ++leg) {
        int64_t legAmount = 0;
        if (leg == 0) {
            // Both branches of leg 0 give one scale: an amount of 250 becomes 25000, while price
            // 1000, point cost 0.5, accrued interest 20 and quantity 10 give (500 + 20) * 10 =
            // 5200.
            legAmount = amountGiven
                            ? amount * 100
                            : RoundHalfAway((price * pit->pointCost + pit->accruedInt) * static_cast<double>(quantity));
        } else {
            legAmount = quantity * 100;
        }
        if (legAmount == 0 || !(cash || crossCurrency)) continue;

        const int32_t currency = leg == 0 ? boardCurrency : security->m_currency;
        // The check must precede the narrowing to one byte, which would turn a negative index into
        // a valid-looking currency.
        if (currency < 0 || currency >= kRiskNoCurrency) continue;  // no currency to file the money in
        const auto cur = static_cast<uint8_t>(currency);
        const uint32_t assetId =
            risk ? static_cast<uint32_t>(risk->GetCurrencyAssetId(CurrencyDictionary().GetCode(currency, false))) : 0;
        // The key has the same form as the loader's plain money entry, so pending money joins a
        // holding already loaded instead of starting a second one.
        const CRiskKey key(kRiskKindHolding, cur, client.GetMarket(true), kRiskNoSecurity, assetId);
        auto it = positions.find(key);
        if (it == positions.end()) {
            CRiskCoefficients c;
            c.Reset(cur == rur);
            if (risk && cur != rur) risk->GetCurrencyCoefficients(currency, c);
            const uint32_t setoffK =
                static_cast<uint32_t>(risk ? risk->GetAssetK(static_cast<int32_t>(assetId)) : kRiskDefaultK);
            it = positions.emplace(key, CPortfolioPosition()).first;
            it->second.InitForClient(&client, market, currency, assetId, setoffK, &c);
        }
        touched = true;
        if (crossCurrency) {
            // The legs run in opposite directions: a buy draws on leg 0 and pays into leg 1, a
            // sell the reverse.
            const char legSide = leg == 0 || amountGiven ? 'B' : 'S';
            if (side == legSide) {
                it->second.AddPendingOut(legAmount);
            } else {
                it->second.AddPendingIn(legAmount);
            }
        }
    }
    return touched;
}

}  // namespace qxa
