#include "output/MoneyPositionElement.h"

#include "cache/positions/AssetFigures.h"
#include "common/XmlEscape.h"
#include "output/MarketText.h"
#include "output/PositionTexts.h"

namespace qxa {

namespace {

constexpr uint32_t kMoneyDecimals = 2;

void AppendLine(std::string& out, const CClient& client, std::string_view unionCode, std::string_view currency,
                const CAsset& asset, const MoneyAssetTexts& names, const char* registerName, const CAssetFigures& f) {
    out += "<money_position>";
    AppendTextElement(out, "currency", currency);
    AppendTextElement(out, "client", client.Code());
    AppendTextElement(out, "union", unionCode);
    out += "<markets>";
    AppendNumberElement(out, "market", client.GetMarket(true));
    out += "</markets>";
    AppendTextElement(out, "asset", names.asset);
    AppendTextElement(out, "shortname", names.shortName);
    if (registerName) AppendElement(out, "register", registerName);
    AppendFixedElement(out, "saldoin", f[kFigOpening], kMoneyDecimals);
    AppendFixedElement(out, "bought", f[kFigBought], kMoneyDecimals);
    AppendFixedElement(out, "sold", f[kFigSold], kMoneyDecimals);
    const int64_t saldo = f[kFigOpening] - f[kFigBought] + f[kFigSold] + f[kFigMoneyIn] - asset.commission;
    AppendFixedElement(out, "saldo", saldo, kMoneyDecimals);
    AppendFixedElement(out, "ordbuy", f[kFigBuyReserve] + f[kFigCondBuy], kMoneyDecimals);
    AppendFixedElement(out, "ordbuycond", f[kFigCondBuy], kMoneyDecimals);
    AppendFixedElement(out, "comission", asset.commission, kMoneyDecimals);
    out += "</money_position>";
}

}  // namespace

void AppendMoneyPositions(std::string& out, const CClient& client, std::string_view unionCode,
                          std::string_view currency, const CAsset& asset, bool micexRegisters) {
    // Registers 0 to 5, the conditional figures with them; the tail does not count.
    if (asset.IsEmpty(static_cast<int32_t>(kRegisterSum), false, true, false)) return;
    const MoneyAssetTexts names =
        MoneyAssetTextsOf(client.GetMarket(false), currency, PredefinedCurrencyCode(client.GetMoneyId()));
    for (const auto& [reg, figures] : asset.Registers()) {
        if (micexRegisters) {
            AppendLine(out, client, unionCode, currency, asset, names, RegisterName(reg), figures);
        } else if (reg == kRegisterT0) {
            AppendLine(out, client, unionCode, currency, asset, names, nullptr, asset.GetFigures(kRegisterSumToY0));
        }
    }
}

}  // namespace qxa
