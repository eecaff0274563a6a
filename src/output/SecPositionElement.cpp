#include "output/SecPositionElement.h"

#include <optional>

#include "cache/ops/ClientOps.h"
#include "cache/positions/Asset.h"
#include "cache/rates/CurrencyRates.h"
#include "cache/rates/EdpRateOps.h"
#include "cache/stores/TSCache.h"
#include "common/FixedText.h"
#include "model/FixedChars.h"
#include "output/MarketText.h"

namespace qxa {

namespace {

constexpr const char* kUnknownText = "????????";
constexpr uint8_t kDerivativesMarket = 4;
constexpr uint8_t kDerivativesMarketOld = 5;
constexpr uint32_t kRoubleMoneyId = 1;

struct LineSecurity {
    const CSecurityData* data = nullptr;  // null: not held
    std::optional<double> rate;           // to roubles; none when no rate is held
};

LineSecurity LookUp(const CacheStores& s, uint16_t secid) {
    LineSecurity line;
    line.data = s.securities.Get(secid);
    if (!line.data) return line;
    if (CurrencyIdOf(CurrencyIndex(line.data->m_currency)).value == kRoubleMoneyId) {
        line.rate = 1.0;
    } else if (const auto edp = GetEdpRate(s, line.data->m_currencyCode.data())) {
        // The rate security's current price at its own decimals, else the record's rate.
        line.rate = edp->Value();
    }
    return line;
}

void AppendEquity(std::string& out, const LineSecurity& security, const CAssetFigures& f) {
    double amount = 0.0;
    if (security.data) {
        const CSecurityData& d = *security.data;
        const int64_t quantity = d.IsSwap() ? 0 : f[kFigBalance];
        amount = static_cast<double>(d.GetPositionValue(d.GetPrimaryBoardId(), quantity, d.m_priceValue, true, false)) /
                 100.0;
    }
    AppendElement(out, "amount", DoubleToFixedString(amount, 2));
    // A position in another currency without a rate has no value in roubles to
    // show: it is left out rather than counted one to one.
    if (!security.data || security.rate) {
        const double rate = security.rate.value_or(1.0);
        AppendElement(out, "equity", DoubleToFixedString(amount * rate, 2));
    }
}

void AppendLine(std::string& out, const CClient& client, std::string_view unionCode, uint16_t secid,
                const LineSecurity& security, const CAsset& asset, uint32_t reg, const char* registerName,
                bool withEquity) {
    const CAssetFigures f = asset.GetFigures(reg);
    out += "<sec_position>";
    AppendTextElement(out, "client", client.Code());
    AppendTextElement(out, "union", unionCode);
    AppendNumberElement(out, "secid", secid);
    // A security still unknown shows market 0: no market is known for it.
    AppendNumberElement(out, "market", security.data ? security.data->m_byMarket : 0);
    if (security.data) {
        AppendTextElement(out, "shortname", FixedCharsView(security.data->m_shortName));
        AppendTextElement(out, "seccode", security.data->DisplayCode());
    } else {
        AppendElement(out, "shortname", kUnknownText);
        AppendElement(out, "seccode", kUnknownText);
    }
    if (registerName) AppendElement(out, "register", registerName);
    AppendNumberElement(out, "saldoin", f[kFigOpening]);
    AppendNumberElement(out, "saldomin", asset.GetSaldoMin());
    AppendNumberElement(out, "bought", f[kFigBought]);
    AppendNumberElement(out, "sold", f[kFigSold]);
    AppendNumberElement(out, "saldo", f[kFigBalance]);
    AppendNumberElement(out, "ordbuy", f[kFigBuyReserve]);
    AppendNumberElement(out, "ordsell", f[kFigSellReserve]);
    if (withEquity) AppendEquity(out, security, f);
    out += "</sec_position>";
}

}  // namespace

void AppendSecPositions(std::string& out, const CacheStores& s, const CClient& client, std::string_view unionCode,
                        bool micexRegisters, bool withEquity, std::vector<uint16_t>& unknown) {
    for (const auto& [secid, asset] : s.assets.ClientPositions(client.m_id, true)) {
        const LineSecurity security = LookUp(s, secid);
        if (!security.data) unknown.push_back(secid);
        if (security.data &&
            (security.data->m_byMarket == kDerivativesMarket || security.data->m_byMarket == kDerivativesMarketOld))
            continue;
        for (const auto& entry : asset.Registers()) {
            const uint32_t reg = entry.first;
            if (micexRegisters) {
                AppendLine(out, client, unionCode, secid, security, asset, reg, RegisterName(reg), withEquity);
            } else if (reg == kRegisterT0) {
                AppendLine(out, client, unionCode, secid, security, asset, kRegisterSumToY0, nullptr, withEquity);
            }
        }
    }
}

std::string WriteSecPositionXml(CTSCache& cache, const CClient& client, const PositionSettings& settings,
                                bool withEquity, const SecurityInquiry& inquire) {
    if (!settings.enabled) return {};
    std::vector<uint16_t> unknown;
    const auto write = [&] {
        return cache.Read([&](const CacheStores& s) {
            std::string text;
            const std::string unionCode = GetClientUnion(s, client.m_id, false).value_or(std::string());
            AppendSecPositions(text, s, client, unionCode, settings.micexRegisters, withEquity, unknown);
            return text;
        });
    };
    std::string out = write();
    AddPendingSecurities(cache, unknown);
    if (unknown.empty() || !inquire) return out;
    // Outside the cache's lock: the inquiry is a request.
    inquire();
    // What is still unknown now was logged and dropped by the inquiry: it is
    // shown with question marks, not asked for again in this run.
    unknown.clear();
    return write();
}

void AddPendingSecurities(CTSCache& cache, const std::vector<uint16_t>& ids) {
    if (ids.empty()) return;
    cache.Write([&](CacheStores& s) {
        for (const uint16_t id : ids) s.securities.AddPendingSecurity(id, false);
    });
}

}  // namespace qxa
