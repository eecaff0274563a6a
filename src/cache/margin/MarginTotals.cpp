/*
 * Completes a client's margin record with its totals. GetClientMargin takes a valued copy from the
 * margin table; CalcTotals then walks its positions, adds up what the valuation left in them and
 * prices the long, short and opening values from the two rate tables. Last, the positions become
 * RegT legs for the service's requirement function. The order matters, because the sums and the
 * legs read prices, point costs and coefficients that the valuation puts into each position.
 */
#include "cache/margin/MarginTotals.h"

#include <cmath>
#include <cstdlib>

#include "cache/margin/MarginTable.h"
#include "cache/ops/PositionOps.h"
#include "cache/queries/CacheLookups.h"
#include "common/DateTime.h"
#include "common/Log.h"
#include "model/DecimalScale.h"
#include "model/FixedChars.h"

namespace qxa {

namespace {

// Both ends belong to the range: 90 and 99 are category clients, 89 and 100 are not.
constexpr uint8_t kFirstCategoryClient = 90;
constexpr uint8_t kLastCategoryClient = 99;
constexpr int64_t kSecondsPerDay = 86400;
// The RegT calculation works in currency units, the record in hundredths.
constexpr double kHundredths = 100.0;

bool IsCategoryClient(const CacheStores& stores, uint32_t clientId) {
    const CClient* client = stores.clients.Find(clientId);
    return kStartupFlagOn && client && client->m_category >= kFirstCategoryClient &&
           client->m_category <= kLastCategoryClient;
}

// From the security's currency to the client's money; 0 for a client not
// held or a rate never received.
double SecToClientRate(const CacheStores& stores, const CRateTable& table, const CSecurity& security,
                       uint32_t clientId) {
    const CClient* client = stores.clients.Find(clientId);
    if (!client) return 0.0;
    return table.GetCrossRate(CurrencyIndex(security.m_currency), MoneyId(client->m_moneyId)).value_or(0.0);
}

// The quantity loses its sign and becomes a double before multiplying, so the product is not
// formed in integers: -3 at price 250, point cost 2 and rate 0.5 gives 750. Rounding is done per
// position, not on the sum.
int64_t Magnitude(int64_t quantity, int32_t price, double pointCost, double rate) {
    return RoundHalfAway(double(std::llabs(quantity)) * price * pointCost * rate);
}

}  // namespace

void CMarginRecord::CalcTotals(const CacheStores* stores, uint32_t clientId, const CMarginServices& services) {
    variationMargin = openingVariationTotal = tradingVariationTotal = requirementTotal = regTRequirement = 0.0;
    reserveRequirementTotal = classVariationMargin = classOpeningVariation = classTradingVariation = 0.0;
    categorySoldValue = 0;
    if (!stores) return;
    const bool category = IsCategoryClient(*stores, clientId);
    for (auto& [secId, position] : positions) {
        const CSecurity* security = stores->securities.Get(secId);
        if (!security) continue;
        requirementTotal += position.requirement;
        openingVariationTotal += position.openingVariation;
        tradingVariationTotal += position.tradingVariation;
        variationMargin += position.openingVariation + position.tradingVariation;
        reserveRequirementTotal += position.reserveRequirement;
        if (stores->session.HasServerFlagLetter(security->m_classLetter)) {
            classOpeningVariation += position.openingVariation;
            classTradingVariation += position.tradingVariation;
            classVariationMargin = classOpeningVariation + classTradingVariation;
        }
        // A missing rate comes back as 0, so the position then adds nothing to the value sums that
        // use it.
        const double valuationRate = SecToClientRate(*stores, stores->rates1, *security, clientId);
        const double costRate = SecToClientRate(*stores, stores->rates2, *security, clientId);
        const int64_t v = Magnitude(position.quantity, position.price, position.pointCost, valuationRate);
        // Long and short sums both grow by the magnitude: 3 short worth 750 add 750 to the gross
        // and to the short value. A quantity of 0 falls to the short side and adds 0.
        grossPositionValue += v;
        (position.quantity > 0 ? longPositionValue : shortPositionValue) += v;
        // The opening value pairs the opening quantity with the previous close and table 2, where
        // the current value takes the position's price and table 1.
        const int64_t w = Magnitude(position.openingQuantity, position.closePrice, position.pointCost, costRate);
        (position.openingQuantity > 0 ? longOpeningValue : shortOpeningValue) += w;
        if (const std::optional<CAsset> asset = GetAsset(*stores, clientId, CAssetId::Security(secId))) {
            // An average price of 0 leaves the position's own in place. This step comes before
            // AveragePriceResult, which is asked of the same position.
            if (asset->averagePrice != 0.0) {
                position.SetAveragePrice(asset->averagePrice, asset->priceFixed, asset->openingPrice);
            }
            register7Value = asset->register7Value;
        }
        averagePriceResult += position.AveragePriceResult(valuationRate);
        // Each sold value loses its fraction before it is added: 12.9 counts as 12 and -12.9 as
        // -12.
        if (category) categorySoldValue += static_cast<int64_t>(std::trunc(position.soldValue));
    }
    if (!services.regTRequirement) return;
    const int64_t today = CurrentTimeAdjusted() / kSecondsPerDay;
    const std::optional<double> regT =
        services.regTRequirement(BuildRegTLegs(*stores, *this, today, services.optionPrice));
    // An empty result is a failure, while 0 is a valid requirement; 1234.5 currency units are
    // stored as 123450.
    if (regT) {
        regTRequirement = *regT * kHundredths;
    } else {
        XCLOG(xclog::warning) << "Margin: the RegT requirement of client " << clientId
                              << " could not be calculated; it is left at 0";
    }
}

std::vector<CRegTLeg> BuildRegTLegs(const CacheStores& stores, const CMarginRecord& record, int64_t today,
                                    OptionPriceFn optionPrice) {
    std::vector<CRegTLeg> legs;
    const CValueColumns columns = stores.lists.GetValueColumns();
    for (const auto& [secId, position] : record.positions) {
        const CSecurity* security = stores.securities.Get(secId);
        if (!security) continue;
        // With 2 decimals the unit is 0.01, and a strike of 12345 becomes 123.45. An option's
        // underlying price is scaled by the option's own decimals too.
        const double unit = Pow10Inverse(security->GetBoardDecimals(kBoardPrimary));
        const bool option = security->IsOccOption();
        CRegTLeg leg;
        leg.code = std::string(security->DisplayCode());
        leg.underlying = std::string(FixedCharsView(security->m_baseCode));
        leg.buyOrders = position.buyOrderQuantity;
        leg.sellOrders = position.sellOrderQuantity;
        leg.quantity = position.quantity;
        leg.lotSize = security->GetLotSize(kBoardPrimary, false);
        // An option leg carries the underlying's price in price and its own theoretical value in
        // optionValue; for other legs only price is set here.
        if (option) {
            leg.optionValue = security->GetTheoreticalPrice(columns, kTimeNow, optionPrice) * unit;
            leg.price = GetUnderlyingPrice(stores, *security) * unit;
        } else {
            leg.price = position.price * unit;
        }
        leg.strike = security->m_strike * unit;
        leg.coefficientA = position.risk.longRate;
        leg.coefficientB = position.risk.shortRate;
        // Negative once the expiry day has passed: expiry day 20000 seen on day 20003 gives -3.
        leg.daysToExpiry = int64_t{security->m_expiryDate} - today;
        leg.legType = option ? (security->IsOccCall() ? 'C' : 'P') : 'S';
        legs.push_back(std::move(leg));
    }
    return legs;
}

std::optional<CMarginRecord> GetClientMargin(const CacheStores& stores, uint32_t clientId,
                                             const CMarginServices& services) {
    std::optional<CMarginRecord> record = stores.margins.GetClientRecord(stores, clientId, services.instrumentRisk);
    if (record) record->CalcTotals(&stores, clientId, services);
    return record;
}

bool ReleaseClientMargin(const CacheStores& stores, uint32_t clientId) {
    return stores.margins.ReleaseClientRecord(clientId);
}

}  // namespace qxa
