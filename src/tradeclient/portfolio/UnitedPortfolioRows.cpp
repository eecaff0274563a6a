/*
 * Turns a finished calculation into the record's top figures and rows. Walk passes once over the
 * positions and sends each one, by the bits of its key and the requested sections, to the method
 * that fills the matching row. Most rows are appended at once, while money rows gather in a map
 * first because several positions add to the same row. The helpers above the class convert raw
 * hundredths and scaled prices to plain units.
 */
#include "tradeclient/portfolio/UnitedPortfolioRows.h"

#include <map>
#include <optional>
#include <string>

#include "cache/positions/Asset.h"
#include "common/CurrencyDict.h"
#include "model/DecimalScale.h"
#include "model/MarketBits.h"
#include "model/Pit.h"

namespace qxa {

namespace {

// The entry at index n is 10 to the power of -n. The last index is 9, so the helpers below treat
// larger decimals as 9 rather than read past the end.
constexpr double kNegativePowers[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};
constexpr uint8_t kFuturesMarket = 4;
constexpr uint8_t kMarket14 = 14;
constexpr uint8_t kAnyKind = 255;

// For amounts already whole in hundredths: 12345 gives 123.45.
double Cents(int64_t x) { return static_cast<double>(x) * 0.01; }
// Takes hundredths with a fraction and rounds to a whole one before scaling: 12345.6 becomes
// 12346, then 123.46. An amount already in units must not be passed here.
double Round2(double x) { return static_cast<double>(RoundHalfAway(x)) * 0.01; }
// Unlike Round2, takes a value in units and keeps n decimals: 1.23456 with n = 2 is 123.456 steps,
// rounded to 123, giving 1.23.
double RoundN(double x, uint8_t n) {
    const uint8_t d = n < 10 ? n : 9;
    return static_cast<double>(RoundHalfAway(x / kNegativePowers[d])) * kNegativePowers[d];
}
// The integer price and its decimals form the value: 12345 with 2 decimals gives 123.45.
double Scaled(int64_t mantissa, uint8_t decimals) {
    return static_cast<double>(mantissa) * kNegativePowers[decimals < 10 ? decimals : 9];
}

std::string OutputCode(int32_t currency) { return CurrencyDictionary().GetOutputCode(currency, false); }

std::string AssetCode(const CRiskTemplate& risk, const CRiskKey& key, const CPortfolioPosition& p) {
    // The position's AssetId only tells whether there is an asset; the code itself is looked up by
    // the key's id.
    return p.AssetId == 0 ? std::string() : risk.GetAssetCode(static_cast<int32_t>(key.id));
}

// The record's settlement registers as value parts: the totals first (no name),
// then, with the registers section, every other register in ascending order.
template <class Figures>
std::vector<CUnitedValuePart> ValueParts(const CPortfolioPosition& p, bool registers, Figures&& figures) {
    std::vector<CUnitedValuePart> parts;
    const auto total = p.Registers.find(kPortfolioTotalRegister);
    // Without a totals register no empty placeholder is added: the list then starts with a named
    // register or stays empty.
    if (total != p.Registers.end()) {
        CUnitedValuePart part;
        // The flag tells the callback that this is the totals block, which money rows treat
        // differently from the others.
        figures(part, total->second, true);
        parts.push_back(std::move(part));
    }
    if (!registers) return parts;
    for (const auto& [reg, block] : p.Registers) {
        if (reg == kPortfolioTotalRegister) continue;
        CUnitedValuePart part;
        part.name = RegisterName(reg);
        figures(part, block, false);
        parts.push_back(std::move(part));
    }
    return parts;
}

class Rows {
public:
    Rows(const CPortfolioCalc& calc, const CRiskTemplate& risk, const IPortfolioMarket& market, uint32_t sections,
         CUnitedPortfolio& record)
        : m_calc(calc), m_risk(risk), m_market(market), m_sections(sections), m_record(record) {}

    void Walk() {
        for (const auto& [key, p] : m_calc.Positions) {
            // Tested first and regardless of the sections, so the top figures are filled even when
            // no rows are requested.
            if (key.KindBit7()) {
                Totals(p);
                continue;
            }
            if ((m_sections & kSectionCurrency) && key.IsCurrencyTotal()) {
                Currency(key, p);
                continue;
            }
            if ((m_sections & kSectionAsset) && key.KindBit6Clear()) {
                Asset(key, p);
                continue;
            }
            // These two tests do not exclude each other, unlike the ones above, which end the turn
            // of their position.
            if ((m_sections & kSectionDepo) && key.HasSecurity()) Security(key, p);
            if ((m_sections & kSectionMoney) && key.IsMarketLevel()) Money(key, p);
        }
        // Only after the loop, since a later position may still add to a row. The rows are moved
        // out, so Walk is meant to run once per object.
        for (auto& [key, row] : m_money) m_record.money.push_back(std::move(row));
    }

private:
    bool Base(uint8_t currency) const { return currency == RurCurrencyIndex(); }

    void Totals(const CPortfolioPosition& p) {
        m_record.openEquity = Cents(m_calc.OpenEquity);
        m_record.equity = Cents(m_calc.Equity);
        // The difference is taken on the raw hundredths and scaled once: 150025 against 150000 is
        // 25, shown as 0.25.
        m_record.pl = Cents(m_calc.Equity - m_calc.OpenEquity);
        m_record.go = Cents(m_calc.FortsGo);
        m_record.cover = Round2(p.Cover);
        m_record.initReq = Round2(p.CurrencyReqPlannedTotal + p.InitReq);
        m_record.maintReq = Round2(p.MaintReqTotal + p.RReqXTotal);
        m_record.unrealizedPnl = Round2(p.UnrealizedPnl);
    }

    // The money opening balance of a currency: that of its money holdings.
    int64_t MoneyOpening(uint8_t currency) const {
        // Goes over all positions again for each currency row. The kind is compared as a whole, so
        // a money record with any further kind bit is left out of the sum.
        int64_t sum = 0;
        for (const auto& [key, p] : m_calc.Positions)
            if (key.currency == currency && key.IsMarketLevel() && key.kind == kRiskKindHolding)
                sum += p.GetOpenBalance();
        return sum;
    }

    // Each figure as the portfolio total takes it from this currency, so that
    // the rows add up to the top figures.
    void Currency(const CRiskKey& key, const CPortfolioPosition& p) {
        const bool base = Base(key.currency);
        const double r = p.CurrencyRate;
        // These two amounts belong to the whole calculation, not to one currency's record. Adding
        // them to the base currency's row alone keeps them from being counted once per currency.
        const double v = base ? static_cast<double>(m_calc.FortsOperations) : 0.0;
        const double f = base ? static_cast<double>(m_calc.FortsFinres) : 0.0;
        CUnitedCurrencyRow row;
        row.currency = OutputCode(key.currency);
        row.crossRate = base ? 1.0 : RoundN(r, 6);
        row.openBalance = Cents(MoneyOpening(key.currency));
        // Shown without the rate, like the opening balance, whereas equity and cover below are
        // multiplied by it.
        row.balance = Round2(p.Money);
        // For another currency with value 10000, extra money 500 and rate 1.5 this is 15750
        // hundredths, or 157.50; v and f are 0 there.
        row.equity = Round2((static_cast<double>(p.Value) + p.ExtraMoney) * r + v + f);
        row.cover = Round2((p.PlannedCollateralValue + p.VariationMargin + p.MoneyCover) * r + v);
        // The base currency takes its requirement without rate or currency part; the others add
        // their currency requirement first and convert the sum.
        row.initReq = base ? Round2(p.InitReq) : Round2((p.InitReq + p.CurrencyReqPlanned) * r);
        row.maintReq =
            base ? Round2(p.MaintReq + p.RReqX) : Round2((p.MaintReq + p.CurrencyReqX + p.CurrencyRReqX) * r);
        row.unrealizedPnl = Round2(p.UnrealizedPnl);
        m_record.currencies.push_back(std::move(row));
    }

    void Asset(const CRiskKey& key, const CPortfolioPosition& p) {
        CUnitedAssetRow row;
        row.code = m_risk.GetAssetCode(static_cast<int32_t>(key.id));
        row.name = m_risk.GetAssetText(static_cast<int32_t>(key.id), false);
        row.currency = OutputCode(key.currency);
        row.openBalance = Cents(p.GetOpenBalance());
        row.bought = Cents(p.GetBought());
        row.sold = Cents(p.GetSold());
        row.balance = Round2(static_cast<double>(p.GetBalance()));
        row.blocked = Cents(p.GetBlocked());
        row.estimated = Cents(p.GetEstimated());
        // Stored in ten-thousandths: 2500 gives 0.25.
        row.setoffRate = p.SetoffK * 0.0001;
        row.initReq = Round2(p.InitReq);
        row.maintReq = Round2(p.MaintReq + p.RReqX);
        m_record.assets.push_back(std::move(row));
    }

    void Security(const CRiskKey& key, const CPortfolioPosition& p) {
        const std::optional<CSecurityData> security = m_market.GetSecurity(key.secid);
        // These defaults serve a security the market does not know: its prices are shown unscaled
        // and its maximum quantities undivided.
        uint8_t dec = 0;
        int64_t unit = 1;
        CUnitedSecRow row;
        if (security) {
            const CPit* primary = security->FindPit(kBoardPrimary);
            // Decimals come from the primary board, or from the security itself when it has no
            // such board.
            dec = primary ? primary->decimals : security->m_defaultDecimals;
            const int64_t lot = security->GetLotSize(kBoardPrimary, true);
            // At least 1, as the maximum quantities are divided by it below.
            unit = lot > 1 ? lot : 1;
            row.secCode = std::string(security->DisplayCode());
            // The board's own currency counts only if it is set; the special value refers back to
            // the security's currency.
            const int32_t boardCurrency =
                primary && primary->currency != kPitCurrencyOfSecurity ? primary->currency : security->m_currency;
            row.boardCurrency = OutputCode(boardCurrency);
        } else {
            row.secCode = "???";
        }
        // d marks the futures market, n a flagged position in any market, m a flagged one in
        // market 14. d or m replaces the value by the variation margin; n leaves out the profit
        // figures.
        const bool d = key.market == kFuturesMarket;
        const bool m = key.market == kMarket14 && p.IsFlaggedMarket14 != 0;
        const bool n = p.IsFlaggedMarket14 != 0;
        // Value of one unit in hundredths, converted by the cross rate. Price 12345, point cost 1,
        // no accrued interest and rate 1 with a balance of 10 make 123450, an equity of 1234.50.
        const double f = (p.Price * p.PointCost + p.AccruedInterest) * p.CrossRate;
        row.currency = OutputCode(key.currency);
        row.assetCode = AssetCode(m_risk, key, p);
        row.marketBit = MarketToBit(key.market, kAnyKind);
        row.priceIn = Scaled(p.PricePrev, dec);
        row.price = Scaled(p.Price, dec);
        row.equity = d || m ? 0.0 : Round2(static_cast<double>(p.GetBalance()) * f);
        row.cover = d || m ? Round2(p.VariationMargin) : Round2(p.PlannedCollateralValue);
        // Coefficients are fractions and are shown in percent: 0.25 becomes 25.
        row.riskrateLong = p.Coefs[kCoefLong] * 100;
        row.riskrateShort = p.Coefs[kCoefShort] * 100;
        row.reserateLong = p.Coefs[kCoefRLong] * 100;
        row.reserateShort = p.Coefs[kCoefRShort] * 100;
        if (!n) {
            // A zero rate counts as 1 to avoid a division by zero. Otherwise a margin of 3000 at
            // rate 1.5 is 2000 hundredths, a result of 20.00.
            const double rate = p.CrossRate == 0.0 ? 1.0 : p.CrossRate;
            row.pl = d ? Round2(p.VariationMargin / rate) : Cents(p.OpenPnl + p.IntradayPnl);
            // Futures keep the default in both parts, since their result is the margin and not the
            // sum of these two.
            if (!d) {
                row.pnlIncome = Cents(p.OpenPnl);
                row.pnlIntraday = Cents(p.IntradayPnl);
            }
        }
        // An average price of 0 means there is none, and both fields then keep their defaults.
        if (p.Registers.count(kPortfolioTotalRegister) && p.Header.averagePrice != 0.0 && !n) {
            // The average is already in price units, so it is only rounded and not scaled like the
            // prices above: 12.3456 with 2 decimals gives 12.35.
            row.balancePrc = RoundN(p.Header.averagePrice, dec);
            row.unrealizedPnl = Round2(p.UnrealizedPnl);
        }
        // From units to lots: 1000 with a lot of 100 gives 10.
        row.maxBuy = p.MaxBuy / unit;
        row.maxSell = p.MaxSell / unit;
        row.borrowed = p.Borrowed;
        row.parts = ValueParts(p, m_sections & kSectionRegisters,
                               [](CUnitedValuePart& part, const CAssetFigures& figures, bool) {
                                   // The position in this array fixes the meaning of each slot in
                                   // the output, so reordering it changes what readers of the row
                                   // get. Quantities are passed on without scaling.
                                   const std::size_t order[] = {kFigOpening, kFigBought,     kFigSold,
                                                                kFigBalance, kFigBuyReserve, kFigSellReserve};
                                   for (std::size_t i = 0; i < 6; ++i) part.quantities[i] = figures[order[i]];
                               });
        row.currencyFactor = p.CrossRate;
        m_record.securities.push_back(std::move(row));
    }

    // Records that differ only in kind bits 4 and 5 share one row: the plain
    // money, its financial result (bit 4) and its derivatives money (bit 5).
    void Money(const CRiskKey& key, const CPortfolioPosition& p) {
        CRiskKey rowKey = key;
        rowKey.kind = static_cast<uint8_t>(key.kind & ~(kRiskKindMoneyPart4 | kRiskKindMoneyPart5));
        // The first record of a group creates the row and sets its labels; later ones find it by
        // the same reduced key and only add their amounts.
        auto [it, added] = m_money.try_emplace(rowKey);
        CUnitedMoneyRow& row = it->second;
        if (added) {
            row.currency = OutputCode(key.currency);
            row.assetCode = AssetCode(m_risk, key, p);
            row.marketBit = MarketToBit(key.market, kAnyKind);
        }
        // The three kinds fill separate fields, so their order in the walk does not matter for
        // them. Only the plain record brings the fee and the parts; without one the parts stay
        // empty.
        if (key.KindBit4()) {
            row.finres += Cents(p.Finres + p.Vm);
        } else if (key.KindBit5()) {
            row.vm += Cents(p.Operations);
        } else {
            row.fee += Cents(p.Header.fee);
            const int64_t fee = p.Header.fee;
            row.parts = ValueParts(p, m_sections & kSectionRegisters,
                                   [fee](CUnitedValuePart& part, const CAssetFigures& figures, bool total) {
                                       const std::size_t order[] = {kFigOpening, kFigBought,   kFigSold,
                                                                    kFigBalance, kFigMoneyOut, kFigMoneyIn};
                                       for (std::size_t i = 0; i < 6; ++i) part.amounts[i] = Cents(figures[order[i]]);
                                       // Slot 3 is the balance, and the fee comes off the totals
                                       // only: a balance of 100000 with a fee of 250 shows 997.50,
                                       // while the named registers keep theirs in full.
                                       if (total) part.amounts[3] = Cents(figures[kFigBalance] - fee);
                                   });
        }
        row.cover = Round2(p.MoneyCover);
    }

    const CPortfolioCalc& m_calc;
    const CRiskTemplate& m_risk;
    const IPortfolioMarket& m_market;
    const uint32_t m_sections;
    CUnitedPortfolio& m_record;
    std::map<CRiskKey, CUnitedMoneyRow> m_money;  // in key order
};

}  // namespace

void FillUnitedPortfolio(const CPortfolioCalc& calc, const CRiskTemplate& risk, const IPortfolioMarket& market,
                         uint32_t sections, CUnitedPortfolio& record) {
    // Repeated here for callers that do not go through the load, which applies the same rule.
    if (sections > kSectionsAll) sections = 0;
    // The rows are appended to the record's lists without clearing them, so the record should come
    // in new.
    Rows(calc, risk, market, sections, record).Walk();
}

}  // namespace qxa
