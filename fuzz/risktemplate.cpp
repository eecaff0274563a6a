// The server's risk template text: whatever the bytes, reading never throws; a
// text that is not read says why; a read template holds only finite rates, and
// every instrument resolves complete under it and under the store.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "model/FixedChars.h"
#include "model/SecurityData.h"
#include "risk/RiskTemplate.h"
#include "risk/RiskTemplateStore.h"

using namespace qxa;

namespace {

// Callers vary only the identity, the letter and the price; status bits, deposits and the single
// primary pit on board 1 are the same for every security built here.
CSecurityData Security(uint16_t secid, uint8_t market, std::string_view code, char letter, int32_t price) {
    CSecurityData s;
    s.m_wSymbol = secid;
    s.m_byMarket = market;
    SetFixedChars(s.m_code, code);
    s.m_classLetter = letter;
    s.m_status = kStatusTrading | kStatusTrading2 | kStatusShortSales;
    s.m_priceValue = price;
    s.m_futBuyDeposit = 150000;
    s.m_futSellDeposit = 140000;
    CPit pit;
    pit.m_BoardID = 1;
    pit.primary = 1;
    pit.decimals = 2;
    pit.pointCost = 0.5;
    s.PlacePit(pit);
    return s;
}

// A coefficient is tested only where Has reports it set, while the minimum price is tested every
// time; NaN and both infinities abort.
void CheckFinite(const CRiskCoefficients& c) {
    for (std::size_t i = 0; i < kCoefCount; ++i) {
        if (c.Has(i) && !std::isfinite(c.Value(i))) std::abort();
    }
    if (!std::isfinite(c.m_minPrice)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The view carries its own length and no terminator, so zero bytes belong to the text and an
    // empty input is read as well.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Only two codes resolve, to ids 12 and 40, which the securities below reuse, so an instrument
    // named in the text can meet its security; any other pair gives no id.
    const SecurityIdLookup lookup = [](uint8_t market, std::string_view code) -> std::optional<uint16_t> {
        if (market == 1 && code == "SBER") return 12;
        if (market == 4 && code == "RIZ6") return 40;
        return std::nullopt;
    };
    // No try surrounds this call, so an exception leaves the target and counts as a failure.
    const CRiskTemplate::Read read = CRiskTemplate::LoadFromXml(text, lookup);
    CRiskTemplateStore store;
    if (!read.ok) {
        if (read.error.empty()) std::abort();
        store.PutDamaged(1, read.error);
        if (store.GetStatus(1).state != TemplateState::kDamaged) std::abort();
        return 0;
    }
    const CRiskTemplate& t = read.risk;
    CheckFinite(t.m_coefficients);
    for (const auto& [code, entry] : t.m_currencies) {
        if (code.size() > 4) std::abort();
        CheckFinite(entry.m_coefficients);
    }
    for (const auto& [id, entry] : t.m_markets) CheckFinite(entry.m_coefficients);
    for (const auto& [key, entry] : t.m_instruments) CheckFinite(entry.m_coefficients);
    // Both containers must describe the same assets; an entry added to just one makes the sizes
    // differ.
    if (t.m_assets.size() != t.m_assetCodes.size()) std::abort();

    store.Put(1, t);
    CRiskClient client;
    client.m_riskControl = 1;
    client.m_riskPercent = 100;
    // Ids 41 and 50 are unknown to the lookup above, and the prices include a negative and a zero.
    const CSecurityData securities[] = {Security(12, 1, "SBER", 'E', 25000), Security(40, 4, "RIZ6", 'F', -300),
                                        Security(41, 5, "SIZ6", 'F', 0), Security(50, 7, "AAPL", 'B', 17000)};
    for (const CSecurityData& s : securities) {
        CRiskFlags flags;
        CRiskCoefficients coefficients;
        if (!t.GetInstrumentRisk(&s, &client, flags, coefficients)) std::abort();
        CheckFinite(coefficients);
        if (!store.GetInstrumentRisk(1, s, &client).complete) std::abort();
        // The result is dropped: the call only has to return.
        store.GetInstrumentFlagsOrDefault(1, s, &client);
    }
    store.Remove(kAllTemplates);
    store.RefreshFlagged();
    // With every template removed, id 1 must still answer, under the placeholder name.
    if (store.GetStatus(1).name != "Empty 1") std::abort();
    return 0;
}
